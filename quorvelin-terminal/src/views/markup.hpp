#pragma once
// Styling of the plain texts the text builders write: headings, fields, status words,
// bullets, overview labels and playback key rows. Texts are only split into spans.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "term/text.hpp"

namespace qv {

using term::Line;
using term::Span;
using term::Style;

// (is heading, end of the heading part in bytes) of an all-capitals heading.
std::pair<bool, std::size_t> heading_prefix(std::string_view text);

// One line of a text, styled on its own.
Line markup_line(std::string_view line);
void markup_fields(std::string_view text, bool labels, const Style& base, Line& out);
void markup_value(std::string_view text, Line& out);
// Bracketed status words ("[pass]") in their status colour, bold; the rest in `base`.
void markup_brackets(std::string_view text, const Style& base, Line& out);

// Line `index` of `lines`: a short title introducing a more deeply indented block is a
// muted bold sub-heading; every other line goes through markup_line.
Line text_block_line(std::string_view line, std::size_t index, const std::vector<std::string_view>& lines);

// Lines split at line feeds (a carriage return before a line feed dropped, no line after a
// final line feed, none for an empty text), as views into the text; at most `max_lines`.
std::vector<std::string_view> split_text_lines(std::string_view text, std::size_t max_lines = SIZE_MAX);
// The pieces between "·" characters, empty ones included.
std::vector<std::string_view> split_at_middle_dots(std::string_view text);

// Every line of a text through text_block_line; only the first `max_lines` are made (a pane
// that shows a few dozen rows of a long text styles only those).
std::vector<Line> markup_text(std::string_view text, std::size_t max_lines = SIZE_MAX);
// Every line of a text as one span in `style` (raw views); at most `max_lines`.
std::vector<Line> styled_lines(std::string_view text, const Style& style, std::size_t max_lines = SIZE_MAX);

}  // namespace qv
