// Invisible characters made visible for review, over the display step of
// protocol/display_text.hpp: the muted pieces of a review row, the editor's notice, the widths
// of displayed texts. Display only: the text itself (proposed, hashed and approved) is never
// changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/display_text.hpp"
#include "protocol/utf8.hpp"

namespace lw {

// A piece of a display line: plain text, or one marker such as "⟨U+202E⟩" that stands for
// one invisible character (or "⟨0xFF⟩" for a byte that is no UTF-8) and is drawn muted.
struct TextSegment {
    std::string text;
    bool marker = false;
    bool operator==(const TextSegment&) const = default;
};

// The line as segments; a line without hidden characters is one plain segment (none when
// the line is empty).
std::vector<TextSegment> visible_segments(std::string_view line);

// The segments joined, markers included: what the row shows, as one text.
std::string visible_text(std::string_view line);

// How many cells a displayed text takes in a row of fixed-width cells, as a painted row
// places its pieces: its code points without the isolate marks that the display step puts
// around right-to-left text and without the combining marks that stack on the character before.
std::size_t shown_width(std::string_view displayed);

// Whether a code point is wide in a monospace row (East Asian Wide or Fullwidth: CJK, kana,
// Hangul, full-width forms, most emoji): its glyph, from a fallback font, takes about two cells.
bool is_wide_character(char32_t code_point);

// A displayed text's width in cells as it paints: shown_width, a wide character counted twice.
// What a list compares its rows by before it measures the widest few in pixels.
std::size_t shown_cells(std::string_view displayed);

using utf8::is_right_to_left;

// For a multi-line text (the editor): one line naming the hidden characters and the lines
// they stand on, at most `limit` of them, or nothing when there is none.
std::optional<Shown> hidden_character_notice(std::string_view text, std::size_t limit = 8);

// The index of the line with the most cells (shown_cells); the last one on a tie; 0 for no
// lines.
std::size_t widest_line_index(const std::vector<std::string>& lines);
std::size_t widest_line_index(const std::vector<Shown>& lines);
// The indices of the (at most) `count` lines with the most cells, widest first: the rows a list
// measures in pixels for its content width.
std::vector<std::size_t> widest_line_indices(const std::vector<Shown>& lines, std::size_t count);

}  // namespace lw
