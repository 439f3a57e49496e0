/*
 * Turns plain text into styled lines by recognising layout conventions in the text itself.
 * `markup_text` cuts the text into line views and passes each to `text_block_line`, which handles
 * sub-headings and leaves the rest to `markup_line`. That tries its patterns in a fixed order and
 * falls through to `markup_fields`, which hands field values to `markup_value` and loose text to
 * `markup_brackets`. Each step appends to the same `Line` from left to right, and the spans of a
 * line joined together give back the input bytes, so styling never changes what is shown. No state
 * is kept between lines.
 */
#include "views/markup.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <utf8proc.h>

#include "term/width.hpp"
#include "texts/key_bindings.hpp"
#include "views/colours.hpp"

namespace qv {

using namespace ScreenColours;
using term::fg;
using term::fg_bold;

namespace {

// Two bytes in UTF-8, so code that steps over it must use `size()` and not 1.
constexpr std::string_view kDot = "·";
// ASCII white space only: a no-break space counts as text in trimming, indents and word counts.
constexpr std::string_view kWhite = " \t\n\r\v\f";

std::string_view trim(std::string_view s) {
    auto b = s.find_first_not_of(kWhite);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(kWhite) - b + 1);
}

std::string_view trim_start(std::string_view s) {
    auto b = s.find_first_not_of(kWhite);
    return b == std::string_view::npos ? std::string_view{} : s.substr(b);
}

bool is_upper_ascii(char c) { return c >= 'A' && c <= 'Z'; }

// ASCII is tested directly and other characters by Unicode category, so "é" counts as lower case
// too. One such letter is enough to end an all-capitals heading in `heading_prefix`.
bool has_lower(std::string_view word) {
    for (std::size_t pos = 0; pos < word.size();) {
        std::size_t len = 0;
        char32_t c = term::decode_char(word, pos, len);
        if (c < 0x80 ? (c >= 'a' && c <= 'z')
                     : utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_LL)
            return true;
        pos += len;
    }
    return false;
}

// Skips empty pieces, so callers can push a slice without first checking that it holds anything.
// The text is copied, so the finished line does not depend on the views it was cut from.
void push(Line& out, std::string_view text, const Style& style) {
    if (!text.empty()) out.spans.emplace_back(std::string(text), style);
}

constexpr auto kOverviewLabels = std::to_array<std::string_view>({
    "Mode", "Backend", "ROS distribution", "ROS domain", "Launch", "Readiness", "Updated", "Revision", "Nodes",
    "Topics", "Frames", "Structural changes", "Evidence runs", "State", "Recording", "Owned", "Available"});

}  // namespace

// Walks word by word until one holds a lower-case letter, counting ASCII capitals and moving `end`
// past each word that has some. More than five capitals make a heading, so a short acronym alone
// does not. For "DECLARED READINESS CHECKS (observations)" the count is 23 and the end is 25,
// leaving " (observations)" outside the heading.
std::pair<bool, std::size_t> heading_prefix(std::string_view text) {
    if (text.empty() || !is_upper_ascii(text[0])) return {false, 0};
    std::size_t capitals = 0, end = 0, pos = 0;
    bool first = true;
    while (pos <= text.size()) {
        std::size_t sp = text.find(' ', pos);
        if (sp == std::string_view::npos) sp = text.size();
        std::string_view word = text.substr(pos, sp - pos);
        if (has_lower(word)) return {capitals > 5, end};
        // A first word such as "SHA-256:" is a field label, so the line is left for
        // `markup_fields`.
        if (first && !word.empty() && word.back() == ':') return {false, 0};
        first = false;
        std::size_t caps = 0;
        for (char c : word) caps += is_upper_ascii(c);
        // Words without capitals, such as "·" or a number, do not move `end`; they join the
        // heading only when a later capitalised word does.
        if (caps > 0) {
            capitals += caps;
            end = sp;
        }
        pos = sp + 1;
    }
    return {capitals > 5, end};
}

// Each "[" is paired with the next "]", and the tag is looked up with its brackets on. In "ok
// [pass] done" the tag runs from byte 3 to 8, giving the spans "ok ", "[pass]" and " done". A tag
// without a status colour is pushed in `base` together with the text before it, and an unclosed
// "[" ends the search, leaving the tail plain.
void markup_brackets(std::string_view text, const Style& base, Line& out) {
    std::size_t pos = 0;
    for (;;) {
        std::size_t open = text.find('[', pos);
        if (open == std::string_view::npos) break;
        std::size_t close = text.find(']', open);
        if (close == std::string_view::npos) break;
        std::string_view tag = text.substr(open, close - open + 1);
        if (auto c = status_colour(tag)) {
            push(out, text.substr(pos, open - pos), base);
            push(out, tag, fg_bold(*c));
        } else {
            push(out, text.substr(pos, close + 1 - pos), base);
        }
        pos = close + 1;
    }
    push(out, text.substr(pos), base);
}

// The lookups use the trimmed word, but the untrimmed text is pushed, so the blank after a label's
// colon survives. Only a value without inner spaces can be coloured as a whole; a longer one gets
// colour just for its bracketed words.
void markup_value(std::string_view text, Line& out) {
    std::string_view t = trim(text);
    if (t.find(' ') == std::string_view::npos) {
        if (auto c = status_colour(t)) {
            push(out, text, fg_bold(*c));
            return;
        }
    }
    if (t == "none" || t == "unknown") {
        push(out, text, fg(MutedColour));
        return;
    }
    markup_brackets(text, fg(BrightColour), out);
}

namespace {

// Keeps prose and paths that happen to contain ": " from being styled as fields: a label has at
// most 40 bytes and five words, does not start with "/" and holds no ";", "," or ".".
bool is_label(std::string_view l) {
    if (l.empty() || l.size() > 40 || l[0] == '/') return false;
    if (l.find_first_of(";,.") != std::string_view::npos) return false;
    std::size_t words = 0;
    bool in_word = false;
    for (char c : l) {
        bool space = kWhite.find(c) != std::string_view::npos;
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words <= 5;
}

}  // namespace

// For "State: ready · checks: ok" the segments are "State: ready " and " checks: ok"; the blanks
// around the dot stay in the segments, so only the dot itself is pushed between them. With
// `labels` false, fields are not split and all but the dots takes `base`, as for the tail of a
// heading.
void markup_fields(std::string_view text, bool labels, const Style& base, Line& out) {
    const auto segments = split_at_middle_dots(text);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        std::string_view seg = segments[i];
        if (i > 0) push(out, kDot, fg(FaintColour));
        std::size_t colon = seg.find(": ");
        if (colon != std::string_view::npos && is_label(trim(seg.substr(0, colon)))) {
            if (labels) {
                std::string label(seg.substr(0, colon));
                label += ':';
                push(out, label, fg(MutedColour));
                markup_value(seg.substr(colon + 1), out);
            } else {
                markup_brackets(seg, base, out);
            }
            continue;
        }
        // A line that is one segment and no field is judged as a whole: a trailing colon makes it
        // a muted label, several words make it prose, and a single word is treated as a value.
        if (segments.size() == 1 && labels) {
            if (!seg.empty() && seg.back() == ':' && colon == std::string_view::npos) {
                push(out, seg, fg(MutedColour));
            } else if (trim(seg).find(' ') != std::string_view::npos) {
                markup_brackets(seg, base, out);
            } else {
                markup_value(seg, out);
            }
        } else {
            markup_brackets(seg, base, out);
        }
    }
}

// The order of the tests matters, since the first match returns. Headings come before the label,
// key and status rows, and those three apply only to lines without an indent.
Line markup_line(std::string_view line) {
    Line out;
    std::size_t indent_len = line.size() - trim_start(line).size();
    if (trim_start(line).empty()) indent_len = line.size();
    push(out, line.substr(0, indent_len), Style{});
    std::string_view rest = line.substr(indent_len);
    if (rest.empty()) return out;
    // "›" takes three bytes in UTF-8, so with its blank the marker is four bytes long.
    if (rest.size() > 3 && rest.substr(0, 4) == "› ") {
        push(out, rest, fg_bold(AccentColour));
        return out;
    }
    if (auto [heading, end] = heading_prefix(rest); heading) {
        push(out, rest.substr(0, end), fg_bold(AccentColour));
        markup_fields(rest.substr(end), false, fg(MutedColour), out);
        return out;
    }
    if (indent_len == 0) {
        for (std::string_view label : kOverviewLabels) {
            if (rest.size() > label.size() && rest.substr(0, label.size()) == label && rest[label.size()] == ' ') {
                std::size_t value_at = rest.find_first_not_of(kWhite, label.size());
                if (value_at == std::string_view::npos) value_at = rest.size();
                // The value must start at byte 11 or later, which tells an aligned column from a
                // sentence: "Nodes are ready" has its second word at byte 6 and is passed over.
                // Labels longer than nine bytes meet this with a single blank.
                if (value_at > 10) {
                    push(out, rest.substr(0, value_at), fg(MutedColour));
                    markup_value(rest.substr(value_at), out);
                    return out;
                }
            }
        }
        for (std::string_view keyword : inspector_row_keys()) {
            if (rest.size() >= keyword.size() + 2 && rest.substr(0, keyword.size()) == keyword &&
                rest.substr(keyword.size(), 2) == "  ") {
                push(out, keyword, term::fg_bg(BrightColour, KeyCapBg).bold_());
                push(out, rest.substr(keyword.size()), fg(TextColour));
                return out;
            }
        }
        // A status word followed by two blanks is a result row. A single blank inside the word
        // means the gap belongs to ordinary text.
        std::size_t dbl = rest.find("  ");
        if (dbl != std::string_view::npos) {
            std::string_view word = rest.substr(0, dbl);
            if (word.find(' ') == std::string_view::npos) {
                if (auto c = status_colour(word)) {
                    push(out, word, fg_bold(*c));
                    push(out, "  ", Style{});
                    markup_brackets(rest.substr(dbl + 2), fg(BrightColour), out);
                    return out;
                }
            }
        }
    }
    // Also three bytes long. The bullet is taken off before `markup_fields` so that it does not
    // become part of a label.
    if (rest.substr(0, 3) == "•") {
        push(out, "•", fg(FaintColour));
        rest.remove_prefix(3);
    }
    markup_fields(rest, true, fg(TextColour), out);
    return out;
}

namespace {

bool starts_with_letter(std::string_view t) {
    std::size_t len = 0;
    char32_t c = term::decode_char(t, 0, len);
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // U+00AA is the first letter beyond ASCII, so lower code points need no category lookup.
    if (c < 0xAA) return false;
    auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    // Alphabetic: letters, letter numbers and the other alphabetic marks.
    return (cat >= UTF8PROC_CATEGORY_LU && cat <= UTF8PROC_CATEGORY_LO) || cat == UTF8PROC_CATEGORY_NL ||
           cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_MC;
}

std::size_t indent_of(std::string_view s) {
    std::size_t n = s.find_first_not_of(kWhite);
    return n == std::string_view::npos ? s.size() : n;
}

}  // namespace

// The title must be followed at once by a non-blank line with a larger indent: "Frames" above "
// map" has indents 0 and 2 and qualifies. The bounds test has to stay ahead of the uses of
// `lines[index + 1]`, and `t` must be known to be non-empty before its first and last characters
// are read.
Line text_block_line(std::string_view line, std::size_t index, const std::vector<std::string_view>& lines) {
    const std::size_t k = indent_of(line);
    const std::string_view t = line.substr(k);
    const bool sub_heading = !t.empty() && t.size() <= 40 && starts_with_letter(t) &&
                             t.find(": ") == std::string_view::npos && t.back() != '.' && t.back() != ':' &&
                             !heading_prefix(t).first && index + 1 < lines.size() &&
                             !trim(lines[index + 1]).empty() && indent_of(lines[index + 1]) > k;
    if (!sub_heading) return markup_line(line);
    Line out;
    push(out, line.substr(0, k), Style{});
    push(out, t, fg_bold(MutedColour));
    return out;
}

std::vector<std::string_view> split_text_lines(std::string_view text, std::size_t max_lines) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    // Stopping once `pos` reaches the end is what leaves out an empty line after a final line
    // feed; "a\n\nb" still keeps its blank middle line.
    while (pos < text.size() && out.size() < max_lines) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view l = text.substr(pos, end - pos);
        if (nl != std::string_view::npos && !l.empty() && l.back() == '\r') l.remove_suffix(1);
        out.push_back(l);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return out;
}

// Returns at least one piece, even for an empty text, so `markup_fields` can read a size of 1 as
// "no dot found".
std::vector<std::string_view> split_at_middle_dots(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t d = text.find(kDot, pos);
        if (d == std::string_view::npos) {
            out.push_back(text.substr(pos));
            return out;
        }
        out.push_back(text.substr(pos, d - pos));
        pos = d + kDot.size();
    }
}

// `SIZE_MAX` is passed on as it is because adding 1 would wrap to 0 and yield no lines. With a
// limit of 2 and a longer text, three lines are split and two styled, the second still seeing its
// successor.
std::vector<Line> markup_text(std::string_view text, std::size_t max_lines) {
    // One line past the last made: a sub-heading is told by the line after it.
    const auto lines = split_text_lines(text, max_lines == SIZE_MAX ? max_lines : max_lines + 1);
    const std::size_t n = std::min(lines.size(), max_lines);
    std::vector<Line> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(text_block_line(lines[i], i, lines));
    return out;
}

// No pattern is looked for, so brackets, colons and dots in raw text keep the one given style.
std::vector<Line> styled_lines(std::string_view text, const Style& style, std::size_t max_lines) {
    std::vector<Line> out;
    for (auto l : split_text_lines(text, max_lines)) out.push_back(Line(std::vector<Span>{Span(std::string(l), style)}));
    return out;
}

}  // namespace qv
