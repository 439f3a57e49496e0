#include "protocol/display_text.hpp"

#include "protocol/number_text.hpp"

#include <algorithm>
#include <climits>
#include <memory>
#include <ostream>
#include <vector>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include "protocol/utf8.hpp"

namespace lw {
namespace {

constexpr char32_t left_to_right_isolate = 0x2066;
constexpr char32_t right_to_left_isolate = 0x2067;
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

// The program opens a first-strong isolate around a value, and a left-to-right or right-to-left
// one where a row break cuts a value and the next row takes up its direction.
bool opens_isolate(char32_t cp) { return cp >= left_to_right_isolate && cp <= first_strong_isolate; }

// Whether a code point is a digit, or a separator that stands between two digits of a number
// ("0.40", "1,024", "12:30").
bool is_digit(char32_t cp) { return u_isdigit(static_cast<UChar32>(cp)) != 0; }
bool is_number_separator(char32_t cp) { return cp == U'.' || cp == U',' || cp == U':'; }

// The code point that ends just before `at`, and where it starts.
std::size_t previous_start(std::string_view text, std::size_t at) {
    std::size_t i = at;
    while (i > 0 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80 && at - i < 3) --i;
    return i > 0 ? i - 1 : 0;
}
char32_t code_point_at(std::string_view text, std::size_t at) {
    char32_t cp = 0;
    std::size_t length = 1;
    return utf8::decode(text, at, cp, length) ? cp : 0;
}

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

std::size_t whole_cut(std::string_view shown, std::size_t at) {
    if (at == 0 || at >= shown.size()) return at;
    // A marker the cut lies inside ("⟨U+10FFFF⟩" takes 16 bytes up to its "⟩").
    for (std::size_t back = 1; back <= 16 && back <= at; ++back) {
        const std::size_t open = at - back;
        if (const std::size_t length = marker_length(shown, open); length != 0) {
            if (open + length > at) at = open;
            break;
        }
    }
    // A number the cut lies inside: a digit or a separator between digits on either side.
    const auto digit_at = [&](std::size_t i) { return i < shown.size() && is_digit(code_point_at(shown, i)); };
    const auto after = [&](std::size_t i) { return i + utf8::char_length(shown, i); };
    const auto number_at = [&](std::size_t i) {
        if (digit_at(i)) return true;
        return i < shown.size() && is_number_separator(code_point_at(shown, i)) && i > 0 &&
               digit_at(previous_start(shown, i)) && digit_at(after(i));
    };
    if (at == 0 || !number_at(previous_start(shown, at)) || !number_at(at)) return at;
    while (at > 0 && number_at(previous_start(shown, at))) at = previous_start(shown, at);
    return at;
}

namespace {

struct CloseBreaks {
    void operator()(UBreakIterator* breaks) const { ubrk_close(breaks); }
};

// The last boundary of `type` (UBRK_LINE, UBRK_CHARACTER) in `text` at or before `at` that
// `take` takes, or 0. One iterator of each type per thread: opening one loads its rules.
template <class Take>
std::size_t last_boundary(UBreakIteratorType type, std::string_view text, std::size_t at, Take take) {
    thread_local std::unique_ptr<UBreakIterator, CloseBreaks> lines, characters;
    auto& breaks = type == UBRK_LINE ? lines : characters;
    UErrorCode status = U_ZERO_ERROR;
    if (!breaks) breaks.reset(ubrk_open(type, "", nullptr, 0, &status));
    if (!breaks || U_FAILURE(status) || text.size() > INT32_MAX) return 0;
    UText utext = UTEXT_INITIALIZER;
    utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
    ubrk_setUText(breaks.get(), &utext, &status);
    std::size_t found = 0;
    if (U_SUCCESS(status)) {
        const auto from = static_cast<int32_t>(std::min(at, text.size()));
        for (int32_t b = ubrk_isBoundary(breaks.get(), from) ? from : ubrk_preceding(breaks.get(), from); b > 0;
             b = ubrk_preceding(breaks.get(), b)) {
            if (take(static_cast<std::size_t>(b))) {
                found = static_cast<std::size_t>(b);
                break;
            }
        }
    }
    // The iterator keeps no hold on the text past this call.
    UText empty = UTEXT_INITIALIZER;
    UErrorCode ignored = U_ZERO_ERROR;
    utext_openUTF8(&empty, "", 0, &ignored);
    ubrk_setUText(breaks.get(), &empty, &ignored);
    utext_close(&empty);
    utext_close(&utext);
    return found;
}

// `at` moved back over the spaces and " · " separators before it.
std::size_t before_gap(std::string_view text, std::size_t at) {
    constexpr std::string_view dot = "·";
    while (at > 0) {
        if (text[at - 1] == ' ') --at;
        else if (at >= dot.size() && text.substr(at - dot.size(), dot.size()) == dot) at -= dot.size();
        else break;
    }
    return at;
}

}  // namespace

namespace {

// Where a cut at `at` falls so that it splits no marker: the marker's start where it lies in one.
std::size_t marker_cut(std::string_view shown, std::size_t at) {
    for (std::size_t back = 1; back <= 16 && back <= at; ++back) {
        const std::size_t open = at - back;
        if (const std::size_t length = marker_length(shown, open); length != 0) return open + length > at ? open : at;
    }
    return at;
}

// `at` moved on over the marks that open isolates.
std::size_t past_openings(std::string_view text, std::size_t at) {
    while (at < text.size() && opens_isolate(code_point_at(text, at))) at += utf8::char_length(text, at);
    return at;
}

// Whether the word at `at` starts a value: the text's first, the first inside an isolate the
// display step opened, or the first after a label's ": " or a " · " that parts two values.
bool starts_value(std::string_view shown, std::size_t at, std::size_t first) {
    if (at <= first || past_openings(shown, at) > at) return true;
    const std::size_t end = before_gap(shown, at);
    if (shown.substr(end, at - end).find("·") != std::string_view::npos) return true;
    return end < at && end > 0 && shown[end - 1] == ':';
}

// Whether the word at `at` is a quantity: a number with a fraction or grouping ("0.40",
// "1,024", "12:30"), an exponent ("1.7976931348623157e+308") or a unit written on to it ("12ms",
// "45%"), which a cut shows whole or not at all. A number alone ("20240611093000", a name or an
// id) and a word that only starts with digits (a hash "9f86d0…") are no quantity.
bool is_quantity(std::string_view shown, std::size_t at) {
    std::size_t i = past_openings(shown, at);
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < shown.size() && is_digit(code_point_at(shown, i))) i += utf8::char_length(shown, i);
        return i > from;
    };
    const auto ascii = [&](std::size_t k) { return k < shown.size() ? shown[k] : '\0'; };
    if (ascii(i) == '+' || ascii(i) == '-') ++i;
    if (!digits()) return false;
    bool written = false;  // a fraction, a grouping, an exponent or a unit
    while (is_number_separator(static_cast<unsigned char>(ascii(i))) && i + 1 < shown.size() && is_digit(code_point_at(shown, i + 1))) {
        ++i;
        digits();
        written = true;
    }
    if ((ascii(i) == 'e' || ascii(i) == 'E')) {
        std::size_t k = i + 1;
        if (ascii(k) == '+' || ascii(k) == '-') ++k;
        if (k < shown.size() && is_digit(code_point_at(shown, k))) {
            i = k;
            digits();
            written = true;
        }
    }
    // A unit: letters (and "%", "°", "µ") to the word's end.
    while (i < shown.size()) {
        const char32_t cp = code_point_at(shown, i);
        if (!(u_isalpha(static_cast<UChar32>(cp)) || cp == U'%' || cp == U'°' || cp == U'µ')) break;
        i += utf8::char_length(shown, i);
        written = true;
    }
    // Punctuation after it ends the word as a space does.
    while (i < shown.size() && std::string_view(",.;:)").find(shown[i]) != std::string_view::npos) ++i;
    const bool ends = i >= shown.size() || shown[i] == ' ' || code_point_at(shown, i) == pop_isolate ||
                      shown.substr(i, std::string_view("·").size()) == "·";
    return written && ends;
}

// Whether a cut at `at` splits a quantity written inside a word ("a1.5", "x0.40s").
bool inside_quantity(std::string_view shown, std::size_t at) {
    const std::size_t number = whole_cut(shown, at);
    return number < at && is_quantity(shown, number);
}

}  // namespace

std::size_t word_cut(std::string_view shown, std::size_t at) {
    if (at == 0 || at >= shown.size()) return at;
    // A head shows something: a character that is no space, separator or isolate mark.
    std::size_t first = 0;
    while (first < shown.size()) {
        char32_t cp = 0;
        std::size_t length = 1;
        const bool valid = utf8::decode(shown, first, cp, length);
        if (valid && (cp == U' ' || cp == U'·' || is_isolate_mark(cp))) first += length;
        else break;
    }
    const auto shows = [&](std::size_t end) { return before_gap(shown, end) > first; };
    // A cut just before a gap keeps the word before it: the break lies after the gap.
    std::size_t ahead = at;
    while (ahead < shown.size() && (shown[ahead] == ' ' || shown.substr(ahead, 2) == "·")) ahead += shown[ahead] == ' ' ? 1 : 2;
    const bool at_break = ahead == shown.size() && shows(at);
    std::size_t cut = at_break ? at
                               : last_boundary(UBRK_LINE, shown, ahead, [&](std::size_t b) { return shows(b) && whole_cut(shown, b) == b; });
    // Around a marker a line may break as well.
    walk_marker_pieces(shown, [&, start = std::size_t{0}](std::string_view piece, bool marker) mutable {
        const std::size_t end = start + piece.size();
        if (marker && start <= at && start > cut && shows(start)) cut = start;
        if (marker && end <= at && end > cut && shows(end) && whole_cut(shown, end) == end) cut = end;
        start = end;
    });
    // The word the cut lies in, where it starts a value and is no quantity, is cut inside,
    // between two characters as drawn and never inside a marker, so the value keeps its head (a
    // hash's first digits, a name's start): dropped whole, it would leave the value nothing.
    const std::size_t word = std::max(cut, first);
    if (!at_break && word < at && ahead == at && starts_value(shown, word, first) && !is_quantity(shown, word)) {
        const std::size_t head = past_openings(shown, word);
        const std::size_t inside =
            last_boundary(UBRK_CHARACTER, shown, at, [&](std::size_t b) { return b > head && marker_cut(shown, b) == b && !inside_quantity(shown, b); });
        if (inside > head) return inside;
    }
    if (cut > 0) return before_gap(shown, cut);
    // Not even the first word fits, and it is a quantity or its first character does not fit:
    // it goes whole.
    return 0;
}

std::string close_cut(std::string_view head) { return close_cut(head, head.size()); }

std::string close_cut(std::string_view text, std::size_t at) {
    const std::string_view head = text.substr(0, at);
    std::vector<std::size_t> open;  // where each isolate the head leaves open starts
    for (std::size_t i = 0; i < head.size();) {
        char32_t cp = 0;
        std::size_t length = 1;
        if (utf8::decode(head, i, cp, length) && is_isolate_mark(cp)) {
            if (cp != pop_isolate) open.push_back(i);
            else if (!open.empty()) open.pop_back();
        }
        i += length;
    }
    // The "…" ends the value it cuts: inside its isolate, at that value's own end in its own
    // direction (the left of a right-to-left value). A first-strong isolate the cut leaves open
    // takes the direction of its whole value, not of the head kept: "123…" of "123 שלום" reads
    // right to left.
    std::string out(head);
    for (const std::size_t o : open) {
        if (code_point_at(out, o) != first_strong_isolate) continue;
        const std::size_t length = utf8::char_length(out, o);
        std::string mark;
        utf8::append(mark, reads_right_to_left(text.substr(o + length)) ? right_to_left_isolate : left_to_right_isolate);
        out.replace(o, length, mark);
    }
    out += "…";
    for (std::size_t k = 0; k < open.size(); ++k) utf8::append(out, pop_isolate);
    return out;
}

std::string cut_shown(std::string_view shown, std::size_t max_chars) {
    std::size_t count = 0;
    std::size_t cut = shown.size();  // where the text is cut, once it is known
    for (std::size_t i = 0; i < shown.size() && cut == shown.size();) {
        char32_t cp = 0;
        std::size_t length = 1;
        const bool valid = utf8::decode(shown, i, cp, length);
        if (valid && is_isolate_mark(cp)) {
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
            break;
        }
        count += chars;
        i += piece;
    }
    if (cut == shown.size()) return std::string(shown);
    return close_cut(shown, word_cut(shown, cut));
}

bool reads_right_to_left(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t length = 1;
        const bool valid = utf8::decode(text, i, cp, length);
        i += length;
        if (!valid) continue;
        if (is_isolate_mark(cp)) {
            // What a nested isolate holds does not decide the direction of the text around it.
            if (cp != pop_isolate) ++depth;
            else if (depth-- == 0) return false;
            continue;
        }
        if (depth > 0) continue;
        const auto direction = u_charDirection(static_cast<UChar32>(cp));
        if (direction == U_LEFT_TO_RIGHT) return false;
        if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC) return true;
    }
    return false;
}

void close_isolates_per_row(std::vector<std::string>& rows) {
    std::string joined;
    std::vector<std::size_t> row_starts;
    for (const std::string& row : rows) {
        row_starts.push_back(joined.size());
        joined += row;
    }
    // Each isolate the rows cut is opened again on every row it reaches in the direction of the
    // whole value, decided once: a first-strong isolate opened anew would take the direction of
    // that row's own first letter and reorder the value's words. Where it opens, too, it takes
    // that direction: its first row may end before the value's first strong character.
    struct Open {
        std::size_t at = 0;  // in joined
        std::string mark;    // left-to-right or right-to-left
        std::size_t row = 0;
    };
    std::vector<Open> open;
    std::vector<std::string> out(rows.size());
    std::size_t prefix = 0;  // the bytes that open the isolates carried into the current row
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::string_view text = std::string_view(joined).substr(row_starts[row], rows[row].size());
        std::string& shown = out[row];
        for (const Open& o : open) shown += o.mark;
        prefix = shown.size();
        shown += text;
        for (std::size_t i = 0; i < text.size();) {
            char32_t cp = 0;
            std::size_t length = 1;
            if (utf8::decode(text, i, cp, length) && is_isolate_mark(cp)) {
                if (cp == pop_isolate) {
                    if (!open.empty()) open.pop_back();
                } else {
                    const std::size_t at = row_starts[row] + i;
                    std::string mark(text.substr(i, length));
                    if (cp == first_strong_isolate) {
                        mark.clear();
                        utf8::append(mark, reads_right_to_left(std::string_view(joined).substr(at + length)) ? right_to_left_isolate
                                                                                                            : left_to_right_isolate);
                    }
                    open.push_back({at, std::move(mark), row});
                }
            }
            i += length;
        }
        if (row + 1 == rows.size()) break;
        for (const Open& o : open) {
            if (o.row == row) shown.replace(prefix + (o.at - row_starts[row]), o.mark.size(), o.mark);
            utf8::append(shown, pop_isolate);
        }
    }
    if (!out.empty()) {
        for (std::size_t k = 0; k < open.size(); ++k) utf8::append(out.back(), pop_isolate);
    }
    rows = std::move(out);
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
