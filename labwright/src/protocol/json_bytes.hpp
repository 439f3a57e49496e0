// Byte rules shared by the JSON reader and writers: which string bytes need attention, strict
// UTF-8 validation (no overlong forms, no encoded surrogates, nothing above U+10FFFF) and the
// encoding of one code point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lw {

// Bytes of a JSON string that are not copied as they are: control characters, the quotation
// mark, the backslash, and the lead and continuation bytes of non-ASCII characters (checked).
struct JsonStringBytes {
    unsigned char special[256];
    constexpr JsonStringBytes() : special() {
        for (int c = 0; c < 256; ++c) special[c] = (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) ? 1 : 0;
    }
};
inline constexpr JsonStringBytes json_string_bytes;

// Length of the valid UTF-8 sequence that starts at p with a lead byte of 0x80 or more
// (2 to 4), or 0 when the bytes up to end do not form one.
inline std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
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
inline void append_utf8(std::string& out, std::uint32_t cp) {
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

}  // namespace lw
