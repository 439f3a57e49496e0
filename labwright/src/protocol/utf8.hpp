// UTF-8 for every layer. Validation is strict (no overlong forms, no encoded surrogates,
// nothing above U+10FFFF). Service texts are valid UTF-8 (the JSON reader checks them), but
// environment values and anything else taken as raw bytes may not be, so every step here
// treats a byte that starts no valid sequence as one character of its own.
// Case mapping needs Unicode tables and lives above, in core/case_mapping.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lw::utf8 {

// Length of the valid UTF-8 sequence that starts at p with a lead byte of 0x80 or more
// (2 to 4), or 0 when the bytes up to end do not form one. Inline: the JSON reader's and
// writers' string loops call it for every non-ASCII character.
inline std::size_t sequence_length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    const std::size_t avail = static_cast<std::size_t>(end - p);
    auto cont = [&](std::size_t i) { return (p[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return (avail >= 2 && cont(1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (avail < 3 || !cont(1) || !cont(2)) return 0;
        if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F)) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (avail < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
        if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)) return 0;
        return 4;
    }
    return 0;
}

// Appends the UTF-8 form of a code point (at most U+10FFFF, not a surrogate).
inline void append(std::string& out, char32_t code_point) {
    const auto cp = static_cast<std::uint32_t>(code_point);
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point at `i` (i < text.size()), or false for a byte that starts no valid
// sequence; `length` receives char_length either way.
bool decode(std::string_view text, std::size_t i, char32_t& code_point, std::size_t& length);

// The length in bytes of the character at `i` (1 for an invalid byte), at least 1.
std::size_t char_length(std::string_view text, std::size_t i);

bool is_valid(std::string_view text);

// Whether a character starts at byte `i` (the end of the text counts as a start).
bool is_char_boundary(std::string_view text, std::size_t i);

// The number of characters of the text.
std::size_t char_count(std::string_view text);

// The first `n` characters of the text (the whole text when it has fewer).
std::string_view first_chars(std::string_view text, std::size_t n);

// Whether a code point belongs to a right-to-left script (Hebrew, Arabic, Syriac, Thaana,
// N'Ko and the others of the right-to-left blocks).
bool is_right_to_left(char32_t code_point);

// Unicode's White_Space property.
bool is_white_space(char32_t code_point);

// The text without White_Space characters at either end; an invalid byte is never white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace lw::utf8
