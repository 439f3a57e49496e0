#include "texts/text_util.hpp"

#include "model/number_text.hpp"
#include "model/value_text.hpp"
#include "term/width.hpp"

namespace qv {

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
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

struct CharSpan {
    std::size_t pos;
    std::size_t len;
    unsigned width;
};

std::vector<CharSpan> chars_of(std::string_view text) {
    std::vector<CharSpan> out;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t len = 0;
        char32_t c = term::decode_char(text, pos, len);
        out.push_back({pos, len, term::char_width(c)});
        pos += len;
    }
    return out;
}

}  // namespace

std::string fit_to_width(std::string_view text, std::size_t max_width) {
    if (term::display_width(text) <= max_width) return std::string(text);
    if (max_width <= 1) return "…";
    const std::size_t tail_budget = std::min<std::size_t>(max_width - 1, 24);
    const std::size_t head_budget = max_width - tail_budget - 1;
    const auto chars = chars_of(text);
    std::size_t tail_start = text.size(), w = 0;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        if (w + it->width > tail_budget) break;
        w += it->width;
        tail_start = it->pos;
    }
    std::size_t head_end = 0;
    w = 0;
    for (const auto& c : chars) {
        if (w + c.width > head_budget) break;
        w += c.width;
        head_end = c.pos + c.len;
    }
    if (head_end + (text.size() - tail_start) < text.size()) {
        std::string out(text.substr(0, head_end));
        out += "…";
        out += text.substr(tail_start);
        return out;
    }
    return std::string(text);
}

std::string truncate_end(std::string_view text, std::size_t max_width) {
    if (term::display_width(text) <= max_width) return std::string(text);
    std::size_t kept = 0, end = 0;
    for (const auto& c : chars_of(text)) {
        if (kept + c.width + 1 > max_width) break;
        kept += c.width;
        end = c.pos + c.len;
    }
    std::string out(text.substr(0, end));
    out += "…";
    return out;
}

std::string run_retained_id(const json& run, std::size_t index) {
    if (const std::string* s = json_string_member(run, "retained_id")) return *s;
    return uint_text(index);
}

}  // namespace qv
