// The bytes of shown lines, to compare them with the lines a test writes out.
#pragma once

#include <string>
#include <vector>

#include "protocol/display_text.hpp"

namespace lw::test {

inline std::vector<std::string> texts(const std::vector<Shown>& lines) {
    return std::vector<std::string>(lines.begin(), lines.end());
}

}  // namespace lw::test
