#include "texts/text_util.hpp"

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

std::string join_texts(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace qv
