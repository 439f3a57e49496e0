/*
 * Measures, pads, joins and shortens text for display. Two measures are in use: padding counts
 * code points, while shortening counts terminal columns through the term functions. Shortening
 * walks forward for the head and backward for the tail, one code point at a time, so that a cut
 * falls between whole sequences. Two further helpers word a topic's declared rate and pick a run's
 * id.
 */
#include "texts/text_util.hpp"

#include "model/number_text.hpp"
#include "model/value_text.hpp"
#include "term/width.hpp"

namespace qv {

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a sequence and are skipped: "é" is the two bytes C3
        // A9 and counts as 1.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string pad_right(std::string_view text, std::size_t width) {
    std::string out(text);
    const std::size_t n = char_count(text);
    if (n < width) out.append(width - n, ' ');
    return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
    const std::size_t n = char_count(text);
    std::string out;
    if (n < width) out.append(width - n, ' ');
    out += text;
    return out;
}

std::string expected_rate_text(const json& rates, std::string_view topic, const ExpectedRateWords& words) {
    const json& expected = json_at(json_at(rates, "expected"), topic);
    const auto min = json_number(json_member(expected, "min_hz"));
    const auto max = json_number(json_member(expected, "max_hz"));
    std::string out;
    if (min && max) {
        out.append(words.both).append(float_text(*min)).append("–").append(float_text(*max));
    } else if (max) {
        out.append(words.at_most).append(float_text(*max));
    } else if (min) {
        out.append(words.at_least).append(float_text(*min));
    } else {
        // Returns before the unit is added, so a caller can append the result without checking for
        // bounds.
        return out;
    }
    return out + " Hz";
}

std::string join_texts(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

namespace {

// The code points of a text one by one, from the start or back from the end, with their
// widths: the fitting below reads only as many as the width it keeps, however long the text.
struct CharSpan {
    std::size_t pos;
    std::size_t len;
    unsigned width;
};

CharSpan char_at(std::string_view text, std::size_t pos) {
    std::size_t len = 0;
    const char32_t c = term::decode_char(text, pos, len);
    return {pos, len, term::char_width(c)};
}

// The code point that ends at `end`; a byte that ends no whole sequence is one of its own.
CharSpan char_before(std::string_view text, std::size_t end) {
    // Needs `end` above 0. Steps back over at most three continuation bytes, since a UTF-8
    // sequence has at most four bytes.
    std::size_t start = end - 1;
    for (std::size_t back = 0; back < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++back)
        --start;
    const CharSpan c = char_at(text, start);
    if (c.pos + c.len == end) return c;
    // The sequence found does not stop at `end`, as with "a" followed by a lone 0x80: take the
    // last byte by itself, so the backward walk still moves on.
    return char_at(text.substr(0, end), end - 1);
}

// The end of the longest head of at most `budget` columns.
std::size_t head_end(std::string_view text, std::size_t budget) {
    std::size_t w = 0, end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const CharSpan c = char_at(text, pos);
        // A code point of width 0 still fits when the budget is used up.
        if (w + c.width > budget) break;
        w += c.width;
        pos = end = c.pos + c.len;
    }
    return end;
}

}  // namespace

std::string fit_to_width(std::string_view text, std::size_t max_width) {
    if (!term::wider_than(text, max_width)) return std::string(text);
    if (max_width <= 1) return "…";
    // The tail is served first and one column is kept for the mark: width 40 gives 24 to the tail
    // and 15 to the head, while width 10 gives 9 and 0, which leaves only the end of the text.
    const std::size_t tail_budget = std::min<std::size_t>(max_width - 1, 24);
    const std::size_t head_budget = max_width - tail_budget - 1;
    std::size_t tail_start = text.size(), w = 0;
    while (tail_start > 0) {
        const CharSpan c = char_before(text, tail_start);
        if (w + c.width > tail_budget) break;
        w += c.width;
        tail_start = c.pos;
    }
    const std::size_t head = head_end(text, head_budget);
    // Cut only if bytes remain between head and tail; otherwise the two would meet or overlap and
    // repeat text.
    if (head + (text.size() - tail_start) < text.size()) {
        std::string out(text.substr(0, head));
        out += "…";
        out += text.substr(tail_start);
        return out;
    }
    return std::string(text);
}

std::string truncate_end(std::string_view text, std::size_t max_width) {
    if (!term::wider_than(text, max_width)) return std::string(text);
    // Handled here because `max_width - 1` below would wrap around at 0.
    if (max_width == 0) return "…";
    std::string out(text.substr(0, head_end(text, max_width - 1)));
    out += "…";
    return out;
}

std::string run_retained_id(const json& run, std::size_t index) {
    // The Results rows build their ids from this value, so a run without the member is named by
    // its position, counted from 0.
    if (const std::string* s = json_string_member(run, "retained_id")) return *s;
    return uint_text(index);
}

}  // namespace qv
