#include "core/visible_text.hpp"

#include "protocol/number_text.hpp"
#include "protocol/utf8.hpp"

#include <algorithm>
#include <utility>

namespace lw {
namespace {

void append_hex(std::string& out, std::uint32_t value, int min_digits) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char buf[8];
    int n = 0;
    do {
        buf[n++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0 && n < 8);
    for (int i = n; i < min_digits; ++i) out += '0';
    while (n > 0) out += buf[--n];
}

std::string code_point_name(char32_t cp) {
    std::string out = "U+";
    append_hex(out, static_cast<std::uint32_t>(cp), 4);
    return out;
}

// Calls `visit(at, code_point, length, valid)` for each character of the text that is not
// printable ASCII (those are passed over at once); it answers where the walk goes on.
template <class Visit>
void walk_special(std::string_view text, Visit visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t length = 1;
        const bool valid = utf8::decode(text, i, cp, length);
        i = visit(i, cp, length, valid);
    }
}

std::string marker_for(char32_t cp) { return "⟨" + code_point_name(cp) + "⟩"; }

std::string byte_marker(unsigned char byte) {
    std::string out = "⟨0x";
    append_hex(out, byte, 2);
    out += "⟩";
    return out;
}

}  // namespace

bool is_hidden_character(char32_t c) {
    if (c == U'\t') return false;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;       // C0, DEL, C1
    if (c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 ||
        c == 0x17B5 || c == 0x180E || c == 0x3164 || c == 0xFEFF || c == 0xFFA0)
        return true;                                              // soft hyphen, fillers, ALM, BOM
    if (c >= 0x0600 && c <= 0x0605) return true;                  // Arabic number signs
    if (c == 0x06DD || c == 0x070F || c == 0x08E2) return true;
    if (c >= 0x180B && c <= 0x180F) return true;                  // Mongolian free variation selectors
    if (c >= 0x200B && c <= 0x200F) return true;                  // zero widths, LRM, RLM
    if (c >= 0x2028 && c <= 0x202E) return true;                  // separators, embeddings, overrides
    if (c >= 0x2060 && c <= 0x206F) return true;                  // word joiner, isolates, deprecated formats
    if (c >= 0xFFF9 && c <= 0xFFFB) return true;                  // interlinear annotation
    if (c == 0x110BD || c == 0x110CD) return true;
    if (c >= 0x13430 && c <= 0x1343F) return true;                // Egyptian format controls
    if (c >= 0x1BCA0 && c <= 0x1BCA3) return true;                // shorthand format controls
    if (c >= 0x1D173 && c <= 0x1D17A) return true;                // musical format controls
    if (c >= 0xE0000 && c <= 0xE007F) return true;                // tag characters
    return false;
}

std::vector<TextSegment> visible_segments(std::string_view line) {
    std::vector<TextSegment> out;
    std::size_t plain_start = 0;
    auto flush_plain = [&](std::size_t end) {
        if (end > plain_start) out.push_back({std::string(line.substr(plain_start, end - plain_start)), false});
    };
    walk_special(line, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        if (valid && !is_hidden_character(cp)) return i + length;
        flush_plain(i);
        out.push_back({valid ? marker_for(cp) : byte_marker(static_cast<unsigned char>(line[i])), true});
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

bool has_hidden_characters(std::string_view line) {
    // Asked of every painted row: walks the line once, building nothing.
    bool found = false;
    walk_special(line, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        found = found || !valid || is_hidden_character(cp);
        return found ? line.size() : i + length;
    });
    return found;
}

std::optional<std::string> hidden_character_notice(std::string_view text, std::size_t limit) {
    std::string list;
    std::size_t found = 0;
    std::uint64_t line = 1;
    walk_special(text, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        if (valid && cp == U'\n') {
            ++line;
            return i + length;
        }
        // A carriage return that ends a line is a line ending, not a hidden character.
        const bool line_end_cr = valid && cp == U'\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if ((!valid || is_hidden_character(cp)) && !line_end_cr) {
            if (found < limit) {
                if (found > 0) list += ", ";
                list += valid ? code_point_name(cp) : byte_marker(static_cast<unsigned char>(text[i])).substr(3, 4);
                list += " (line ";
                num::append_uint(list, line);
                list += ')';
            }
            ++found;
        }
        return i + length;
    });
    if (found == 0) return std::nullopt;
    std::string out = "Hidden characters in this text: ";
    out += list;
    if (found > limit) {
        out += " and ";
        num::append_uint(out, found - limit);
        out += " more";
    }
    return out;
}


namespace {

constexpr char32_t left_to_right_isolate = 0x2066;
constexpr char32_t first_strong_isolate = 0x2068;
constexpr char32_t pop_isolate = 0x2069;
constexpr std::size_t deepest_kept_isolate = 16;

bool opens_isolate(char32_t cp) { return cp == left_to_right_isolate || cp == first_strong_isolate; }

// Where the isolates of the line that are kept open and close: a left-to-right or first-strong
// isolate with the pop that closes it on the same line (at most 16 deep). What lies inside goes
// through the display step as the rest of the line does; an isolate left open and a lone pop
// are markers. Sorted.
std::vector<std::size_t> kept_isolate_marks(std::string_view line) {
    std::vector<std::size_t> kept;
    std::vector<std::size_t> open;
    walk_special(line, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        if (valid && opens_isolate(cp) && open.size() < deepest_kept_isolate) {
            open.push_back(i);
        } else if (valid && cp == pop_isolate && !open.empty()) {
            kept.push_back(open.back());
            kept.push_back(i);
            open.pop_back();
        }
        return i + length;
    });
    std::sort(kept.begin(), kept.end());
    return kept;
}

enum class Wrap : std::uint8_t { LeftToRight, FirstStrong };

// One line: no line feed in it unless `shape` is OneLine. Right-to-left text outside the kept
// isolates puts the whole line in one isolate of `wrap`.
void append_display_line(std::string& out, std::string_view line, TextShape shape, Wrap wrap) {
    std::string shown;
    shown.reserve(line.size());
    bool right_to_left = false;
    const std::vector<std::size_t> kept = kept_isolate_marks(line);
    int depth = 0;
    std::size_t copied = 0;  // printable ASCII up to the next special character is copied at once
    walk_special(line, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        shown.append(line.substr(copied, i - copied));
        copied = i + length;
        if (valid && (opens_isolate(cp) || cp == pop_isolate) && std::binary_search(kept.begin(), kept.end(), i)) {
            shown.append(line.substr(i, length));
            depth += cp == pop_isolate ? -1 : 1;
        } else if (!valid) {
            shown += byte_marker(static_cast<unsigned char>(line[i]));
        } else if (shape == TextShape::OneLine && (cp == U'\n' || cp == U'\r')) {
            shown += ' ';
        } else if (is_hidden_character(cp)) {
            shown += marker_for(cp);
        } else {
            shown.append(line.substr(i, length));
            right_to_left = right_to_left || (depth == 0 && is_right_to_left(cp));
        }
        return copied;
    });
    shown.append(line.substr(copied));
    if (!right_to_left) {
        out += shown;
        return;
    }
    utf8::append(out, wrap == Wrap::LeftToRight ? left_to_right_isolate : first_strong_isolate);
    out += shown;
    utf8::append(out, pop_isolate);
}

std::string display(std::string_view text, TextShape shape, Wrap wrap) {
    std::string out;
    out.reserve(text.size());
    if (shape == TextShape::OneLine) {
        append_display_line(out, text, shape, wrap);
        return out;
    }
    // Isolates end with their paragraph, so each line is isolated on its own.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        append_display_line(out, line, shape, wrap);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace

std::size_t shown_width(std::string_view displayed) {
    std::size_t marks = 0;
    walk_special(displayed, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        if (valid && (opens_isolate(cp) || cp == pop_isolate)) ++marks;
        return i + length;
    });
    return utf8::char_count(displayed) - marks;
}

std::string display_text(std::string_view text, TextShape shape) { return display(text, shape, Wrap::LeftToRight); }

std::string display_value(std::string_view value) { return display(value, TextShape::OneLine, Wrap::FirstStrong); }

std::size_t widest_line_index(const std::vector<std::string>& lines) {
    std::size_t best = 0;
    std::size_t best_count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line with no more bytes than the best one's characters cannot have more characters.
        if (i > 0 && lines[i].size() < best_count) continue;
        // Most lines are ASCII: their characters are their bytes, with nothing to decode.
        const bool ascii = std::all_of(lines[i].begin(), lines[i].end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::size_t count = ascii ? lines[i].size() : utf8::char_count(lines[i]);
        if (i == 0 || count >= best_count) {
            best = i;
            best_count = count;
        }
    }
    return best;
}

}  // namespace lw
