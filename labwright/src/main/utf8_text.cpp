/*
 * Steps through UTF-8 text one character at a time. The counting and checking functions advance by
 * the length decode reports, which is 1 for a bad byte, so their loops keep moving. upper_first
 * decodes the first character, maps it through two sorted tables and copies the rest unchanged.
 */
#include "main/utf8_text.hpp"

#include <algorithm>
#include <iterator>

#include "main/upper_case_table.hpp"
#include "protocol/json_bytes.hpp"

namespace lw::utf8 {

bool decode(std::string_view text, std::size_t i, char32_t& code_point, std::size_t& length) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    const auto* end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
    // Set before any check, so a failed decode still gives a usable step; code_point is then left
    // untouched. The caller must keep i below text.size(), as p[0] is read unchecked.
    length = 1;
    if (p[0] < 0x80) {
        code_point = p[0];
        return true;
    }
    const std::size_t n = utf8_sequence_length(p, end);
    if (n == 0) return false;
    static constexpr unsigned char lead_mask[5] = {0, 0, 0x1F, 0x0F, 0x07};
    // For C3 A9, n is 2: 0xC3 & 0x1F gives 3, then (3 << 6) | 0x29 gives 0xE9.
    char32_t cp = p[0] & lead_mask[n];
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    code_point = cp;
    length = n;
    return true;
}

std::size_t char_length(std::string_view text, std::size_t i) {
    char32_t cp = 0;
    std::size_t n = 1;
    decode(text, i, cp, n);
    return n;
}

void append(std::string& out, char32_t cp) { append_utf8(out, cp); }

bool is_valid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t n = 1;
        if (!decode(text, i, cp, n)) return false;
        i += n;
    }
    return true;
}

bool is_char_boundary(std::string_view text, std::size_t i) {
    if (i >= text.size()) return i == text.size();
    return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) ++count;
    return count;
}

std::string_view first_chars(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < text.size(); ++k) i += char_length(text, i);
    // The view shares the caller's storage, so it must not outlive it.
    return text.substr(0, i);
}

namespace {

void append_upper(std::string& out, char32_t cp) {
    using namespace upper_table;
    // Expansions come first because they can yield several code points; zero slots are skipped.
    const auto* e = std::lower_bound(std::begin(expansions), std::end(expansions), cp,
                                     [](const Expansion& x, char32_t c) { return x.from < c; });
    if (e != std::end(expansions) && e->from == cp) {
        for (char32_t to : e->to)
            if (to != 0) append(out, to);
        return;
    }
    // Finds the first run starting after cp, so the run before it is the only candidate.
    const auto* r = std::upper_bound(std::begin(runs), std::end(runs), cp,
                                     [](char32_t c, const Run& x) { return c < x.first; });
    if (r != std::begin(runs)) {
        --r;
        // With stride 2, only every second code point from first is mapped; the others stay
        // unchanged.
        if (cp <= r->last && (cp - r->first) % r->stride == 0) {
            append(out, static_cast<char32_t>(static_cast<std::int32_t>(cp) + r->delta));
            return;
        }
    }
    append(out, cp);
}

}  // namespace

std::string upper_first(std::string_view text) {
    std::string out;
    if (text.empty()) return out;
    char32_t cp = 0;
    std::size_t n = 1;
    if (decode(text, 0, cp, n)) {
        append_upper(out, cp);
    } else {
        out += text[0];
    }
    out.append(text.substr(n));
    return out;
}

}  // namespace lw::utf8
