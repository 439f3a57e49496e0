// Shown lines as their bytes, for comparing them with the expected texts of a test.
#pragma once

#include <string>
#include <vector>

#include "protocol/display_text.hpp"

namespace lw::test {

inline std::vector<std::string> texts(const std::vector<Shown>& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const Shown& line : lines) out.push_back(line.str());
    return out;
}

}  // namespace lw::test
