/*
 * Walks UTF-8 text one character at a time. decode is the base: it reports a length even when it
 * fails, so the counting, cutting and trimming loops step over an invalid byte and go on, while
 * is_valid stops there. The views returned point into the caller's text and own nothing.
 */
#include "protocol/utf8.hpp"

namespace lw::utf8 {

bool decode(std::string_view text, std::size_t i, char32_t& code_point, std::size_t& length) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    const auto* end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
    // Set before any check, so a failure still moves the caller on by one byte.
    length = 1;
    if (p[0] < 0x80) {
        code_point = p[0];
        return true;
    }
    const std::size_t n = sequence_length(p, end);
    if (n == 0) return false;
    // Indexed by sequence length, this strips the length marker from the lead byte. E2 82 AC
    // starts as 2, becomes 0x82 and ends as 0x20AC.
    static constexpr unsigned char lead_mask[5] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t cp = p[0] & lead_mask[n];
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    code_point = cp;
    length = n;
    return true;
}

std::size_t char_length(std::string_view text, std::size_t i) {
    char32_t cp = 0;
    std::size_t n = 1;
    decode(text, i, cp, n);
    return n;
}

bool is_valid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t n = 1;
        if (!decode(text, i, cp, n)) return false;
        i += n;
    }
    return true;
}

bool is_char_boundary(std::string_view text, std::size_t i) {
    // The end itself is a boundary, and a position past it is not.
    if (i >= text.size()) return i == text.size();
    return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) ++count;
    return count;
}

std::string_view first_chars(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < text.size(); ++k) i += char_length(text, i);
    return text.substr(0, i);
}

bool is_right_to_left(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last character that is not white space
    bool seen = false;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t length = 1;
        // A failed decode counts as not white, so an invalid byte is kept.
        const bool white = decode(text, i, c, length) && is_white_space(c);
        if (!white) {
            if (!seen) begin = i;
            seen = true;
            // Moves on with each non-white character, so inner spaces stay: " a b " gives begin 1
            // and end 4.
            end = i + length;
        }
        i += length;
    }
    return seen ? text.substr(begin, end - begin) : std::string_view();
}

}  // namespace lw::utf8
