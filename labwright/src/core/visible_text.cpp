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

std::size_t shown_width(std::string_view displayed) {
    std::size_t marks = 0;
    walk_special_characters(displayed, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        if (valid && is_isolate_mark(cp)) ++marks;
        return i + length;
    });
    return utf8::char_count(displayed) - marks;
}

namespace {
const std::string& line_bytes(const std::string& line) { return line; }
const std::string& line_bytes(const Shown& line) { return line.str(); }

template <class Line>
std::size_t widest_index(const std::vector<Line>& lines) {
    std::size_t best = 0;
    std::size_t best_count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line with no more bytes than the best one's characters cannot have more characters.
        if (i > 0 && line_bytes(lines[i]).size() < best_count) continue;
        // Most lines are ASCII: their characters are their bytes, with nothing to decode.
        const bool ascii = std::all_of(line_bytes(lines[i]).begin(), line_bytes(lines[i]).end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::size_t count = ascii ? line_bytes(lines[i]).size() : utf8::char_count(line_bytes(lines[i]));
        if (i == 0 || count >= best_count) {
            best = i;
            best_count = count;
        }
    }
    return best;
}
}  // namespace

std::size_t widest_line_index(const std::vector<std::string>& lines) { return widest_index(lines); }
std::size_t widest_line_index(const std::vector<Shown>& lines) { return widest_index(lines); }

}  // namespace lw
