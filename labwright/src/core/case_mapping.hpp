// Full Unicode case mapping (ICU, root locale): a character may map to several ("ß" gives
// "SS", "ŉ" gives "ʼN"), and lower-casing knows the final sigma. Bytes that start no valid
// UTF-8 sequence are kept as they are.
#pragma once

#include <string>
#include <string_view>

namespace lw {

std::string upper_case_full(std::string_view text);
std::string lower_case_full(std::string_view text);

namespace utf8 {

// The text with its first character in upper case (full mapping); the rest as it is.
std::string upper_first(std::string_view text);

}  // namespace utf8

}  // namespace lw
