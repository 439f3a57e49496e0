// The one display step for text from the service or a cache file, and the check a widget makes
// of the lines the program composed from it. A reviewer approves exact bytes: bidirectional
// controls, zero-width and other format or control characters would make a shown line read
// differently from what the bytes do, so each shows as a marker such as "⟨U+202E⟩" of its own
// code point, at its own place. Display only: the bytes kept, compared and sent back are never
// these. It lives this low because the scene's own status lines are composed below the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/utf8.hpp"

namespace lw {

// Calls `visit(at, code_point, length, valid)` for each character of the text that is not
// printable ASCII (those are passed over at once); it answers where the walk goes on.
template <class Visit>
void walk_special_characters(std::string_view text, Visit visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t length = 1;
        const bool valid = utf8::decode(text, i, cp, length);
        i = visit(i, cp, length, valid);
    }
}

// Whether a code point opens (U+2066 to U+2068) or closes (U+2069) an isolate.
inline bool is_isolate_mark(char32_t cp) { return cp >= 0x2066 && cp <= 0x2069; }

// Whether a code point is drawn as a marker wherever it is: C0 and C1 controls (except the
// tab), DEL, the bidirectional embeddings, overrides, isolates and marks, zero-width and other
// format characters, the line and paragraph separators and the interlinear annotation controls.
// Service text marks the tab too (display_value, display_text).
bool is_hidden_character(char32_t code_point);

// Whether a code point is a combining mark that stacks on the character before it (general
// category Mn or Me).
bool is_stacking_mark(char32_t code_point);

// The most combining marks one character carries; each mark past them shows as its marker, so
// a stack cannot reach the rows around its own.
inline constexpr std::size_t max_stacked_marks = 8;

// "⟨U+202E⟩" for a code point, "⟨0xFF⟩" for a byte that is no UTF-8.
std::string code_point_marker(char32_t code_point);
std::string byte_marker(unsigned char byte);

// Where a text is shown. A one-line place (a label, chip, title, status line, table cell or
// list row) shows a line feed, a carriage return and a tab as their markers; a multi-line body
// breaks its lines at each line feed (a carriage return just before one belongs to the break),
// shows a lone carriage return and a tab as their markers, and each line is isolated on its own.
enum class TextShape : std::uint8_t { OneLine, Paragraph };

// The step for a value the program places inside a line of its own words (a status line, a
// table cell): every hidden character, tab, line break and isolate of the value shows as its
// marker, and a value that holds right-to-left text is put in a first-strong isolate (U+2068
// ... U+2069), so it reads in its own direction and moves nothing around it. Applied once, to
// the service's text alone; the program's words go around what it returns.
std::string display_value(std::string_view value);

// The same step for a text shown on its own (a row of an excerpt, a label that is nothing but
// the value): the markers as above, and a line that holds right-to-left text is put in a
// left-to-right isolate (U+2066 ... U+2069), so it keeps a left-to-right base direction (an
// excerpt line starts at the left with its time stamp).
std::string display_text(std::string_view text, TextShape shape = TextShape::OneLine);

// What a widget draws of a text a view model gave it, which is composed of the program's words
// and values that went through the step above: the isolates the step made (a left-to-right or
// first-strong isolate with its pop on the same line) are kept and nothing else changes. Any
// other hidden character, invalid byte or isolate becomes its marker, a stack of marks is
// bounded, and right-to-left text outside an isolate puts the line in a left-to-right one, so
// that no control reaches a widget whatever a caller forgot. A tab is kept: the editor and the
// diff panes show a file's text, whose tabs are its indentation.
std::string screen_text(std::string_view text, TextShape shape = TextShape::OneLine);

// A shown text (the program's words around values that went through the step) cut to at most
// `max_chars` characters, the isolate marks not counted, and "…": never inside a marker, and
// each isolate still open where it is cut is closed before the "…", so that a cut makes no
// marker appear and leaves no isolate open. A text that fits is returned whole.
std::string cut_shown(std::string_view shown, std::size_t max_chars);

// Rows that a shown line was wrapped into: each row closes the isolates still open at its end
// and opens them again at the start of the next, so a value wrapped across rows stays isolated
// in each and no row leaves an isolate open.
void close_isolates_per_row(std::vector<std::string>& rows);

}  // namespace lw
