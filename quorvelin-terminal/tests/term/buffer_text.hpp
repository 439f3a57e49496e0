#pragma once
// Reading a drawn buffer back as text, for assertions on what the screen shows.
#include <algorithm>
#include <cstdint>
#include <string>

#include "term/buffer.hpp"

namespace qv::testing {

// The row's symbols from column `from` on, joined (the second cell of a wide character adds
// nothing).
inline std::string row_text(const term::Buffer& buf, std::uint16_t y, std::uint16_t from = 0) {
    std::string out;
    for (std::uint16_t x = std::max(buf.area().x, from); x < buf.area().right(); ++x)
        if (const term::Cell* c = buf.cell(x, y)) out += c->symbol();
    return out;
}

}  // namespace qv::testing
