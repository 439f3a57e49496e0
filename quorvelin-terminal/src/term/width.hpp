#pragma once
// Display widths in terminal columns, from utf8proc's Unicode tables.
#include <cstddef>
#include <string_view>

namespace qv::term {

// Width of one character: 1 for the tab, which is drawn as one blank cell; 0 for the other
// controls (below U+0020, U+007F to U+009F), 1 for the rest below U+00A0, else the East Asian
// width (0 for combining marks, 2 for wide ones).
unsigned char_width(char32_t c);

// A tab in a text: one blank cell wherever text is drawn.
inline constexpr char32_t kTab = U'\t';
// C0 and C1 controls and DEL.
constexpr bool is_control_char(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
// The bidirectional embedding, override and isolate controls, which reorder what follows them.
constexpr bool is_bidi_control(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }
// Characters that show nothing, or a blank, where a name is read, so that they can hide or
// fake text, or that join or change the character before them: every format character
// (general category Cf: the soft hyphen, the zero-width spaces and joiners, the direction
// marks, the tags, ...), the line and paragraph separators, the combining grapheme joiner,
// the variation selectors, the Hangul fillers and the noncharacters (U+FDD0..U+FDEF and the
// last two code points of every plane).
bool is_hidden_char(char32_t c);
// The one rule for code points that must never reach the terminal as they are: the
// controls, the bidirectional embedding, override and isolate controls that reorder
// what follows them, and the hidden characters. Each is drawn as one U+FFFD of its own.
inline bool is_refused_char(char32_t c) {
    if (c < 0xA0) return is_control_char(c);
    return is_bidi_control(c) || is_hidden_char(c);
}

// The most combining marks one cell holds after its base character; the rest of the run is
// drawn as one U+FFFD.
inline constexpr std::size_t kCellMarkLimit = 8;

// Decodes one character at `pos`; invalid bytes read as U+FFFD of length 1.
char32_t decode_char(std::string_view text, std::size_t pos, std::size_t& length);

// Width of one grapheme cluster: the sum of its characters' widths, at most 2; 1 for a
// cluster that holds a refused character other than a control (it is drawn as one U+FFFD).
unsigned cluster_width(std::string_view cluster);
// The bytes of a cluster's base character and its first kCellMarkLimit marks (all of it
// when it holds no more).
std::size_t bounded_cluster_length(std::string_view cluster);

// Display width of a whole text, summed over its grapheme clusters.
std::size_t display_width(std::string_view text);
// Whether the text is wider than `width`: measured only as far as that takes, so that a long
// text costs the width, not its length.
bool wider_than(std::string_view text, std::size_t width);

// Calls fn(cluster, width) for every grapheme cluster of the text, in order; stops when fn
// returns false. A refused character is a cluster of its own; a cluster with more marks than
// a cell holds is passed bounded, followed by one U+FFFD (width 1) for the rest.
template <class Fn>
void for_each_grapheme(std::string_view text, Fn&& fn);

// Length in bytes of the grapheme cluster that starts at `pos`; a refused character is
// never joined to what stands before or after it.
std::size_t next_grapheme_length(std::string_view text, std::size_t pos);

inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD

template <class Fn>
void for_each_grapheme(std::string_view text, Fn&& fn) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t len = next_grapheme_length(text, pos);
        std::string_view cluster = text.substr(pos, len);
        pos += len;
        const std::size_t kept = bounded_cluster_length(cluster);
        if (kept == cluster.size()) {
            if (!fn(cluster, cluster_width(cluster))) return;
            continue;
        }
        cluster = cluster.substr(0, kept);
        if (!fn(cluster, cluster_width(cluster)) || !fn(kReplacementChar, 1u)) return;
    }
}

}  // namespace qv::term
