/*
 * Checks, replaces, lower-cases, measures and cuts UTF-8 text. Display text is walked one
 * character at a time through a strict decoder, whose zero result makes the caller replace a
 * single byte and go on. Lower-casing takes an ASCII path where it can and otherwise goes through
 * ICU. Counting and cutting rely on the terminal's own decoder instead.
 */
#include "model/sanitize.hpp"

#include <algorithm>
#include <cstdint>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include "term/width.hpp"

namespace qv {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Tab and line feed stay: the texts lay themselves out with them.
bool unsafe(char32_t c) { return c != 0x09 && c != 0x0A && term::is_refused_char(c); }

}  // namespace

// Needs `i` below s.size(). The lead byte gives the length and top bits, and each following byte
// adds six: E2 82 AC goes 0x2, 0x82, 0x20AC. On a zero return `cp` may hold a partial value, so
// callers must test the length first.
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    // C0 and C1 could only begin overlong forms, and F5 upwards only values past U+10FFFF, so they
    // are refused here with stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2; cp = b0 & 0x1F; min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3; cp = b0 & 0x0F; min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4; cp = b0 & 0x07; min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` is the smallest value that needs this length: E0 80 80 decodes to 0, below 0x800, and
    // is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::string sanitize_display_text(std::string_view text) {
    std::string out;
    // Only a starting size: an invalid byte grows from one byte to three, so the result can
    // outgrow the input.
    out.reserve(text.size() < kDisplayTextLimit * 4 ? text.size() : kDisplayTextLimit * 4);
    std::size_t i = 0;
    std::size_t count = 0;
    while (i < text.size() && count < kDisplayTextLimit) {
        ++count;
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 >= 0x20 && b0 < 0x7F) {
            // Printable ASCII: the common case, copied as a run.
            std::size_t j = i + 1;
            // The run's first character was counted above, so the scan starts one further on and
            // stops at the limit too.
            while (j < text.size() && count < kDisplayTextLimit) {
                const auto b = static_cast<unsigned char>(text[j]);
                if (b < 0x20 || b >= 0x7F) break;
                ++j;
                ++count;
            }
            out.append(text.data() + i, j - i);
            i = j;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = decode_utf8(text, i, cp);
        if (len == 0) {
            out += kReplacement;
            // Moving one byte, not the length the lead promised, keeps valid text that follows: E2
            // 82 41 gives two replacements and then "A".
            ++i;
        } else {
            if (unsafe(cp)) {
                out += kReplacement;
            } else {
                out.append(text.data() + i, len);
            }
            i += len;
        }
    }
    return out;
}

// Bytes equal characters in printable ASCII, so size can be held against the character limit.
// False does not mean the text would change: a tab fails here yet survives sanitizing.
bool displays_as_is(std::string_view text) {
    if (text.size() > kDisplayTextLimit) return false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F) return false;
    }
    return true;
}

std::string unicode_lowercase(std::string_view text) {
    // ASCII, the common case, lowers letter by letter, as full lower-casing does.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return ascii_lowercase(text);
    std::string out;
    out.reserve(text.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: the same text lowers the same way whatever the user's locale is.
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink,
                              nullptr, status);
    // Whatever reached `out` is dropped, and non-ASCII letters then keep their case.
    if (U_FAILURE(status)) return ascii_lowercase(text);
    return out;
}

std::string ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multi-byte characters are all 0x80 or above, so they never match and the UTF-8
        // stays intact.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

// Does not check its input; a surrogate would be encoded as three invalid bytes.
std::string utf8_encode(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::size_t utf8_char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0, len = 0; pos < text.size(); pos += len, ++count) term::decode_char(text, pos, len);
    return count;
}

// Stops at whichever comes first, the end or the count, so a large `chars` returns the whole text
// and zero an empty one.
std::string utf8_prefix(std::string_view text, std::size_t chars) {
    std::size_t pos = 0;
    for (std::size_t len = 0; pos < text.size() && chars > 0; pos += len, --chars) term::decode_char(text, pos, len);
    return std::string(text.substr(0, pos));
}

}  // namespace qv
