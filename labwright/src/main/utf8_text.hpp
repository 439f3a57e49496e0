// UTF-8 stepping for the workbench's texts: service texts are valid UTF-8 (the JSON reader
// checks them), but environment values and anything else taken as raw bytes may not be, so
// every step here treats a byte that starts no valid sequence as one character of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lw::utf8 {

// The length in bytes of the character at `i` (1 for an invalid byte), at least 1.
std::size_t char_length(std::string_view text, std::size_t i);

// The code point at `i`, or nothing for an invalid byte; `length` receives char_length.
bool decode(std::string_view text, std::size_t i, char32_t& code_point, std::size_t& length);

void append(std::string& out, char32_t code_point);

bool is_valid(std::string_view text);

// Whether a character starts at byte `i` (the end of the text counts as a start).
bool is_char_boundary(std::string_view text, std::size_t i);

// The number of characters of the text.
std::size_t char_count(std::string_view text);

// The first `n` characters of the text (the whole text when it has fewer).
std::string_view first_chars(std::string_view text, std::size_t n);

// The text with its first character in upper case (full Unicode mapping: "ß" gives "SS").
std::string upper_first(std::string_view text);

}  // namespace lw::utf8
