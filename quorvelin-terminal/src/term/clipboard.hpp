#pragma once
// The terminal's clipboard through OSC 52.
#include <string>
#include <string_view>

namespace qv::term {

// Standard Base64 with "=" padding.
std::string base64_encode(std::string_view bytes);
// ESC "]52;c;" base64 BEL: sets the terminal's clipboard.
std::string osc52_sequence(std::string_view text);

}  // namespace qv::term
