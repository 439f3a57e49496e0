// Invisible characters made visible for review. A reviewer approves the exact bytes of a
// patch; bidirectional controls, zero-width and other format or control characters would
// make the displayed lines read differently from what the bytes do. Display only: the
// text itself (proposed, hashed and approved) is never changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/utf8.hpp"

namespace lw {

// A piece of a display line: plain text, or one marker such as "⟨U+202E⟩" that stands for
// one invisible character (or "⟨0xFF⟩" for a byte that is no UTF-8) and is drawn muted.
struct TextSegment {
    std::string text;
    bool marker = false;
    bool operator==(const TextSegment&) const = default;
};

// Whether a code point is drawn as a marker: C0 and C1 controls (except the tab), DEL,
// the bidirectional embeddings, overrides, isolates and marks, zero-width and other format
// characters, the line and paragraph separators and the interlinear annotation controls.
bool is_hidden_character(char32_t code_point);

// The line as segments; a line without hidden characters is one plain segment (none when
// the line is empty).
std::vector<TextSegment> visible_segments(std::string_view line);

// The segments joined, markers included: what the row shows, as one text.
std::string visible_text(std::string_view line);

// How a shown text treats its line breaks. A one-line text (a label, chip, title or list row
// that is cut with an ellipsis) shows each line feed and carriage return as one space, as the
// status lines do; a paragraph keeps its line feeds, drops a carriage return just before
// one, and each of its lines is displayed (and isolated) on its own.
enum class TextShape : std::uint8_t { OneLine, Paragraph };

// The one display step for any text that came from the service or a cache file, before a
// widget shows it. Hidden characters and invalid bytes become their markers, so that no
// control, override or embedding reaches a widget; a tab stays, as in the diff panes. A
// left-to-right or first-strong isolate closed by its pop on the same line (U+2066 or U+2068
// ... U+2069) is kept, its inside displayed as the rest, so the step may run twice; any other
// isolate is a marker. When right-to-left text is left outside such a pair, the whole line is
// put in a left-to-right isolate: a line keeps a left-to-right base direction (an excerpt line
// starts at the left with its time stamp) and cannot reorder the program's own text around
// the value. Display only: the bytes kept, compared and sent back are never these.
std::string display_text(std::string_view text, TextShape shape = TextShape::OneLine);

// The same step for one value placed inside a line the program composes (a table cell): put
// in a first-strong isolate when it holds right-to-left text, so that it reads in its own
// direction and moves nothing around it.
std::string display_value(std::string_view value);

// How many characters a displayed text takes in a row of fixed-width cells: its code points
// without the isolate marks that display_text and display_value put around right-to-left text.
std::size_t shown_width(std::string_view displayed);

using utf8::is_right_to_left;

// Whether the line holds any hidden character or invalid byte.
bool has_hidden_characters(std::string_view line);

// For a multi-line text (the editor): one line naming the hidden characters and the lines
// they stand on, at most `limit` of them, or nothing when there is none.
std::optional<std::string> hidden_character_notice(std::string_view text, std::size_t limit = 8);

// The index of the line with the most characters (code points); the last one on a tie; 0 for
// no lines. The list measures its content width on this one line only.
std::size_t widest_line_index(const std::vector<std::string>& lines);

}  // namespace lw
