#include "core/visible_text.hpp"

#include "protocol/number_text.hpp"
#include "protocol/utf8.hpp"

#include <algorithm>
#include <utility>

namespace lw {

std::vector<TextSegment> visible_segments(std::string_view line) {
    std::vector<TextSegment> out;
    std::size_t plain_start = 0;
    auto flush_plain = [&](std::size_t end) {
        if (end > plain_start) out.push_back({std::string(line.substr(plain_start, end - plain_start)), false});
    };
    walk_special_characters(line, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        if (valid && !is_hidden_character(cp)) return i + length;
        flush_plain(i);
        out.push_back({valid ? code_point_marker(cp) : byte_marker(static_cast<unsigned char>(line[i])), true});
        plain_start = i + length;
        return plain_start;
    });
    flush_plain(line.size());
    return out;
}

std::string visible_text(std::string_view line) {
    std::string out;
    for (const TextSegment& s : visible_segments(line)) out += s.text;
    return out;
}

std::optional<Shown> hidden_character_notice(std::string_view text, std::size_t limit) {
    Shown list;
    std::size_t found = 0;
    std::uint64_t line = 1;
    walk_special_characters(text, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        if (valid && cp == U'\n') {
            ++line;
            return i + length;
        }
        // A carriage return that ends a line is a line ending, not a hidden character.
        const bool line_end_cr = valid && cp == U'\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if ((!valid || is_hidden_character(cp)) && !line_end_cr) {
            if (found < limit) {
                if (found > 0) list += ", ";
                list += valid ? code_point_name(cp) : byte_name(static_cast<unsigned char>(text[i]));
                list += " (line " + shown_uint(line) + ")";
            }
            ++found;
        }
        return i + length;
    });
    if (found == 0) return std::nullopt;
    Shown out = "Hidden characters in this text: " + list;
    if (found > limit) out += " and " + shown_uint(found - limit) + " more";
    return out;
}

namespace {

// The cells of a displayed text, a wide character counted as `wide` cells.
std::size_t cells(std::string_view displayed, std::size_t wide) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < displayed.size();) {
        const auto byte = static_cast<unsigned char>(displayed[i]);
        if (byte < 0x80) {  // most rows are ASCII: nothing to decode
            ++count;
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t length = 1;
        if (!utf8::decode(displayed, i, cp, length)) cp = 0xFFFD;
        i += length;
        if (is_isolate_mark(cp) || is_stacking_mark(cp)) continue;
        count += is_wide_character(cp) ? wide : 1;
    }
    return count;
}

}  // namespace

std::size_t shown_width(std::string_view displayed) { return cells(displayed, 1); }

std::size_t shown_cells(std::string_view displayed) { return cells(displayed, 2); }

bool is_wide_character(char32_t cp) {
    // The East Asian Wide and Fullwidth blocks, as a monospace row's fallback fonts draw them.
    struct Range {
        char32_t first, last;
    };
    static constexpr Range wide[] = {
        {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x25FD, 0x25FE},
        {0x2614, 0x2615},   {0x2648, 0x2653},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x2E80, 0x303E},
        {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
        {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6},   {0x16FE0, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
        {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB},
        {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD},
    };
    for (const Range& r : wide)
        if (cp >= r.first && cp <= r.last) return true;
    return false;
}

namespace {
const std::string& line_bytes(const std::string& line) { return line; }
const std::string& line_bytes(const Shown& line) { return line.str(); }

// The lines by their cells, widest first, at most `count` of them; on a tie the later first.
template <class Line>
std::vector<std::size_t> widest_indices(const std::vector<Line>& lines, std::size_t count) {
    std::vector<std::pair<std::size_t, std::size_t>> best;  // (cells, index), widest first
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line of no more bytes than the narrowest kept line's cells has no more cells: a
        // cell takes a byte at least, a wide character's two cells three.
        if (best.size() == count && line_bytes(lines[i]).size() < best.back().first) continue;
        const std::size_t c = shown_cells(line_bytes(lines[i]));
        if (best.size() == count && c < best.back().first) continue;
        const auto at = std::find_if(best.begin(), best.end(), [c](const auto& b) { return c >= b.first; });
        best.insert(at, {c, i});
        if (best.size() > count) best.pop_back();
    }
    std::vector<std::size_t> out;
    out.reserve(best.size());
    for (const auto& b : best) out.push_back(b.second);
    return out;
}
}  // namespace

std::size_t widest_line_index(const std::vector<std::string>& lines) {
    const std::vector<std::size_t> w = widest_indices(lines, 1);
    return w.empty() ? 0 : w.front();
}
std::size_t widest_line_index(const std::vector<Shown>& lines) {
    const std::vector<std::size_t> w = widest_indices(lines, 1);
    return w.empty() ? 0 : w.front();
}
std::vector<std::size_t> widest_line_indices(const std::vector<Shown>& lines, std::size_t count) {
    return widest_indices(lines, count);
}

}  // namespace lw
