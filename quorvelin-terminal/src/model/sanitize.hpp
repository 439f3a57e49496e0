#pragma once
// The one guard every session text passes before it reaches the terminal.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::size_t kDisplayTextLimit = 200000;

// Copies at most the first 200,000 characters, replacing C0 controls other than tab and
// line feed, DEL and the C1 controls, U+202A..U+202E and U+2066..U+2069, and the hidden
// characters (term::is_hidden_char: the format characters, joiners and variation selectors
// among them) with U+FFFD, one for each.
// A byte that does not start a valid UTF-8 sequence counts as one character and becomes U+FFFD.
std::string sanitize_display_text(std::string_view text);
// Whether a text passes sanitize_display_text (and the one-line value text) unchanged:
// printable ASCII within the limit. Callers use the text itself rather than a copy.
bool displays_as_is(std::string_view text);

// The length of the valid UTF-8 sequence at byte `i` with its code point in `cp`, or 0 when
// the byte starts none (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp);

// The UTF-8 form of one code point (a valid one: keys and table entries carry no other).
std::string utf8_encode(char32_t c);

// Number of UTF-8 characters (an invalid byte counts as one).
std::size_t utf8_char_count(std::string_view text);
// The first `chars` characters of a text.
std::string utf8_prefix(std::string_view text, std::size_t chars);

// Full Unicode lower-casing of a UTF-8 text, context rules included (a final capital sigma
// lowers to "ς", "İ" to "i" and a combining dot above), the same in every locale.
std::string unicode_lowercase(std::string_view text);
// Lower-cases the ASCII letters A to Z only.
std::string ascii_lowercase(std::string_view text);

}  // namespace qv
