// What the reviewed-change and simulation launchers share besides the guards of launchers.hpp.
#pragma once

#include <string>
#include <string_view>

namespace lw {

// The text with Unicode White_Space removed at both ends; bytes that are no valid UTF-8 are
// kept as they are.
std::string trim_white_space(std::string_view text);

}  // namespace lw
