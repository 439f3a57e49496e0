/*
 * Measures UTF-8 text in terminal columns. decode_char turns bytes into code points,
 * next_grapheme_length groups them into clusters and cluster_width gives each cluster its columns;
 * display_width and wider_than add those up through for_each_grapheme. Nothing is kept between
 * calls, so a position handed in has to be the start of a cluster.
 */
#include "term/width.hpp"

#include <utf8proc.h>

namespace qv::term {

unsigned char_width(char32_t c) {
    if (c == kTab) return 1;
    if (is_control_char(c)) return 0;
    if (c < 0xA0) return 1;
    int w = utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
    return w < 0 ? 0 : static_cast<unsigned>(w);
}

bool is_hidden_char(char32_t c) {
    if (c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2028 || c == 0x2029) return true;
    if ((c >= 0x180B && c <= 0x180F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
    // The last mask drops the plane and the lowest bit, so U+1FFFE and U+1FFFF both match.
    if ((c >= 0xE0000 && c <= 0xE007F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return true;
    return c <= 0x10FFFF && utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_CF;
}

char32_t decode_char(std::string_view text, std::size_t pos, std::size_t& length) {
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                              static_cast<utf8proc_ssize_t>(text.size() - pos), &cp);
    if (n <= 0) {
        // A length of 1 on failure keeps the loops that add it to their position moving forward.
        length = 1;
        return 0xFFFD;
    }
    length = static_cast<std::size_t>(n);
    return static_cast<char32_t>(cp);
}

unsigned cluster_width(std::string_view cluster) {
    unsigned w = 0;
    for (std::size_t pos = 0; pos < cluster.size();) {
        std::size_t len = 0;
        char32_t c = decode_char(cluster, pos, len);
        if (is_refused_char(c) && !is_control_char(c)) return 1;
        w += char_width(c);
        pos += len;
    }
    return w > 2 ? 2 : w;
}

std::size_t bounded_cluster_length(std::string_view cluster) {
    std::size_t pos = 0;
    // n counts decoded characters, so the <= lets nine through: the base and eight marks.
    for (std::size_t n = 0; pos < cluster.size() && n <= kCellMarkLimit; ++n) {
        std::size_t len = 0;
        decode_char(cluster, pos, len);
        pos += len;
    }
    return pos;
}

std::size_t next_grapheme_length(std::string_view text, std::size_t pos) {
    std::size_t len = 0;
    char32_t first = decode_char(text, pos, len);
    std::size_t end = pos + len;
    // Plain ASCII followed by ASCII never joins (the common case, kept fast).
    if (first < 0x80 && (end >= text.size() || static_cast<unsigned char>(text[end]) < 0x80)) return len;
    if (is_refused_char(first)) return len;
    // Carries what a pair of characters alone cannot tell, such as whether a regional indicator
    // already has its partner, so it must live across the whole loop.
    utf8proc_int32_t state = 0;
    char32_t prev = first;
    while (end < text.size()) {
        std::size_t next_len = 0;
        char32_t c = decode_char(text, end, next_len);
        if (is_refused_char(c)) break;
        if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(prev),
                                             static_cast<utf8proc_int32_t>(c), &state))
            break;
        end += next_len;
        prev = c;
    }
    return end - pos;
}

std::size_t display_width(std::string_view text) {
    std::size_t w = 0;
    bool ascii = true;
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80) { ascii = false; break; }
        // Same widths as char_width, counted by byte; a byte from 0x80 up voids the count and the
        // text is measured again by cluster.
        if ((b >= 0x20 && b != 0x7F) || b == kTab) ++w;
    }
    if (ascii) return w;
    w = 0;
    for_each_grapheme(text, [&](std::string_view, unsigned cw) { w += cw; return true; });
    return w;
}

bool wider_than(std::string_view text, std::size_t width) {
    std::size_t w = 0;
    for_each_grapheme(text, [&](std::string_view, unsigned cw) {
        w += cw;
        // Ends the walk at the first cluster past the limit: with width 3, "abcdef" stops at "d",
        // where w is 4.
        return w <= width;
    });
    return w > width;
}

}  // namespace qv::term
