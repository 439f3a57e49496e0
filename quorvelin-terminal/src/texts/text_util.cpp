#include "texts/text_util.hpp"

#include "model/number_text.hpp"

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

}  // namespace qv
