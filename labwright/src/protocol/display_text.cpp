#include "protocol/display_text.hpp"

#include "protocol/number_text.hpp"

#include <algorithm>
#include <ostream>
#include <vector>

#include <unicode/uchar.h>

#include "protocol/utf8.hpp"

namespace lw {
namespace {

constexpr char32_t left_to_right_isolate = 0x2066;
constexpr char32_t first_strong_isolate = 0x2068;
constexpr char32_t pop_isolate = 0x2069;
constexpr std::size_t deepest_kept_isolate = 16;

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

bool opens_isolate(char32_t cp) { return cp == left_to_right_isolate || cp == first_strong_isolate; }

// Where the isolates of a composed line open and close: a left-to-right or first-strong
// isolate with the pop that closes it on the same line (at most 16 deep). Sorted.
std::vector<std::size_t> balanced_isolate_marks(std::string_view line) {
    std::vector<std::size_t> kept;
    std::vector<std::size_t> open;
    walk_special_characters(line, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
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
enum class Isolates : std::uint8_t { Marked, BalancedKept };

// One line, with no line feed in it unless it is one-line. Right-to-left text outside the kept
// isolates puts the whole line in one isolate of `wrap`.
void append_display_line(std::string& out, std::string_view line, Wrap wrap, Isolates isolates, bool mark_tab) {
    std::string shown;
    shown.reserve(line.size());
    bool right_to_left = false;
    const std::vector<std::size_t> kept =
        isolates == Isolates::BalancedKept ? balanced_isolate_marks(line) : std::vector<std::size_t>();
    int depth = 0;
    std::size_t marks = 0;    // combining marks stacked on the character before them
    std::size_t copied = 0;   // printable ASCII up to the next special character is copied at once
    walk_special_characters(line, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        if (i > copied) marks = 0;
        shown.append(line.substr(copied, i - copied));
        copied = i + length;
        const bool stacking = valid && is_stacking_mark(cp);
        if (stacking) ++marks;
        else marks = 0;
        if (valid && (opens_isolate(cp) || cp == pop_isolate) && std::binary_search(kept.begin(), kept.end(), i)) {
            shown.append(line.substr(i, length));
            depth += cp == pop_isolate ? -1 : 1;
        } else if (!valid) {
            shown += byte_marker(static_cast<unsigned char>(line[i]));
        } else if (is_hidden_character(cp) || (mark_tab && cp == U'\t') || (stacking && marks > max_stacked_marks)) {
            shown += code_point_marker(cp);
        } else {
            shown.append(line.substr(i, length));
            right_to_left = right_to_left || (depth == 0 && utf8::is_right_to_left(cp));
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

std::string display(std::string_view text, TextShape shape, Wrap wrap, Isolates isolates, bool mark_tab) {
    std::string out;
    out.reserve(text.size());
    if (shape == TextShape::OneLine) {
        append_display_line(out, text, wrap, isolates, mark_tab);
        return out;
    }
    // Isolates end with their paragraph, so each line is isolated on its own.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        append_display_line(out, line, wrap, isolates, mark_tab);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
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

bool is_stacking_mark(char32_t c) {
    if (c < 0x300) return false;
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

std::string code_point_marker(char32_t cp) {
    std::string out = "⟨U+";
    append_hex(out, static_cast<std::uint32_t>(cp), 4);
    out += "⟩";
    return out;
}

std::string byte_marker(unsigned char byte) {
    std::string out = "⟨0x";
    append_hex(out, byte, 2);
    out += "⟩";
    return out;
}

std::size_t marker_length(std::string_view shown, std::size_t at) {
    constexpr std::string_view open = "⟨", close = "⟩";
    if (shown.substr(at, open.size()) != open) return 0;
    const std::size_t end = shown.find(close, at);
    // The longest marker, "⟨U+10FFFF⟩", takes 16 bytes up to its "⟩".
    if (end == std::string_view::npos || end - at > 16) return 0;
    return end + close.size() - at;
}

std::string cut_shown(std::string_view shown, std::size_t max_chars) {
    std::size_t count = 0;
    std::size_t cut = shown.size();  // where the text is cut, once it is known
    int depth_at_cut = 0;
    int depth = 0;
    for (std::size_t i = 0; i < shown.size() && cut == shown.size();) {
        char32_t cp = 0;
        std::size_t length = 1;
        const bool valid = utf8::decode(shown, i, cp, length);
        if (valid && is_isolate_mark(cp)) {
            depth += cp == pop_isolate ? -1 : 1;
            i += length;
            continue;
        }
        // A marker is one piece: "⟨U+2066⟩" whole or not at all.
        std::size_t piece = length;
        std::size_t chars = 1;
        if (const std::size_t marker = valid ? marker_length(shown, i) : 0) {
            piece = marker;
            chars = utf8::char_count(shown.substr(i, piece));
        }
        if (count + chars > max_chars) {
            cut = i;
            depth_at_cut = depth;
            break;
        }
        count += chars;
        i += piece;
    }
    if (cut == shown.size()) return std::string(shown);
    std::string out(shown.substr(0, cut));
    for (int k = 0; k < std::max(depth_at_cut, 0); ++k) utf8::append(out, pop_isolate);
    out += "…";
    return out;
}

void close_isolates_per_row(std::vector<std::string>& rows) {
    std::string open;  // the isolate marks open at the end of the row before, outermost first
    for (std::string& row : rows) {
        std::string shown = open + row;
        std::vector<std::string_view> marks;
        for (std::size_t i = 0; i < shown.size();) {
            char32_t cp = 0;
            std::size_t length = 1;
            if (utf8::decode(shown, i, cp, length) && is_isolate_mark(cp)) {
                if (cp != pop_isolate) marks.push_back(std::string_view(shown).substr(i, length));
                else if (!marks.empty()) marks.pop_back();
            }
            i += length;
        }
        open.clear();
        for (std::string_view mark : marks) open += mark;
        for (std::size_t k = 0; k < marks.size(); ++k) utf8::append(shown, pop_isolate);
        row = std::move(shown);
    }
}

Shown shown_from_step(std::string text) { return Shown(std::move(text), 0); }

std::ostream& operator<<(std::ostream& out, const Shown& text) { return out << text.str(); }

Shown shown_uint(std::uint64_t value) { return shown_from_step(num::uint_text(value)); }
Shown shown_fixed(double value, int decimals) { return shown_from_step(num::fixed_text(value, decimals)); }

Shown code_point_name(char32_t code_point) {
    const std::string marker = code_point_marker(code_point);
    return shown_from_step(marker.substr(3, marker.size() - 6));
}
Shown byte_name(unsigned char byte) {
    const std::string marker = byte_marker(byte);
    return shown_from_step(marker.substr(3, marker.size() - 6));
}

Shown cut_shown(const Shown& shown, std::size_t max_chars) { return shown_from_step(cut_shown(shown.str(), max_chars)); }

void close_isolates_per_row(std::vector<Shown>& rows) {
    std::vector<std::string> texts;
    texts.reserve(rows.size());
    for (const Shown& row : rows) texts.push_back(row.str());
    close_isolates_per_row(texts);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = shown_from_step(std::move(texts[i]));
}

Shown display_value(std::string_view value) {
    return shown_from_step(display(value, TextShape::OneLine, Wrap::FirstStrong, Isolates::Marked, true));
}

Shown display_text(std::string_view text, TextShape shape) {
    return shown_from_step(display(text, shape, Wrap::LeftToRight, Isolates::Marked, true));
}

Shown display_json(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    std::size_t piece = 0;  // where the text not yet shown starts
    bool in_string = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (in_string && json[i] == '\\') {
            ++i;
            continue;
        }
        if (json[i] != '"') continue;
        // The quotes are the writer's; what lies between them is the service's.
        out += display_value(json.substr(piece, i - piece)).str();
        out += '"';
        piece = i + 1;
        in_string = !in_string;
    }
    out += display_value(json.substr(piece)).str();
    return shown_from_step(std::move(out));
}

Shown display_file_line(std::string_view line) {
    constexpr char32_t marker_bracket = 0x27E8;  // "⟨"
    std::string out;
    out.reserve(line.size());
    std::size_t copied = 0;  // the file's text up to the next marked character is copied at once
    walk_special_characters(line, [&](std::size_t i, char32_t cp, std::size_t length, bool valid) {
        if (valid && !is_hidden_character(cp) && cp != marker_bracket) return i + length;
        out.append(line.substr(copied, i - copied));
        out += valid ? code_point_marker(cp) : byte_marker(static_cast<unsigned char>(line[i]));
        copied = i + length;
        return copied;
    });
    out.append(line.substr(copied));
    return shown_from_step(std::move(out));
}

std::string screen_text(std::string_view text, TextShape shape) {
    return display(text, shape, Wrap::LeftToRight, Isolates::BalancedKept, false);
}

}  // namespace lw
