/*
 * Builds the escape sequences and text that bring a screen up to date with a buffer. Both entry
 * points walk the cells row by row and hand them to a Writer, which remembers where the cursor is
 * and which style is on, so that moves and style changes are written only where needed. Nothing is
 * sent from here: the bytes are appended to the caller's string.
 */
#include "term/output.hpp"

#include <charconv>

namespace qv::term {

namespace {

// The largest values passed are positions up to 65,536, so eight characters are enough; to_chars
// adds no terminating zero.
void append_num(std::string& out, unsigned v) {
    char tmp[8];
    auto res = std::to_chars(tmp, tmp + sizeof tmp, v);
    out.append(tmp, res.ptr);
}

void append_colour(std::string& out, const Color& c, bool foreground) {
    if (c.is_rgb()) {
        out += foreground ? ";38;2;" : ";48;2;";
        append_num(out, c.r);
        out += ';';
        append_num(out, c.g);
        out += ';';
        append_num(out, c.b);
    } else {
        out += foreground ? ";38;5;" : ";48;5;";
        append_num(out, c.index());
    }
}

struct Writer {
    explicit Writer(std::string& o) : out(o) {}
    std::string& out;
    bool have_pos = false;
    std::uint16_t cx = 0, cy = 0;
    bool have_style = false;
    Style current;

    void write_cell(std::uint16_t x, std::uint16_t y, const Cell& cell) {
        if (!have_pos || cx != x || cy != y) {
            out += "\x1b[";
            append_num(out, y + 1u);
            out += ';';
            append_num(out, x + 1u);
            out += 'H';
        }
        // Compares the three fields that reach the terminal; a difference in not_bold alone would
        // give the same bytes.
        if (!have_style || !(current.fg == cell.style.fg && current.bg == cell.style.bg &&
                             current.bold == cell.style.bold)) {
            // Starting from a reset means an unset colour or bold falls back to the default. Bold
            // with foreground index 1 gives ESC [0;1;38;5;1m.
            out += "\x1b[0";
            if (cell.style.bold) out += ";1";
            if (cell.style.fg) append_colour(out, *cell.style.fg, true);
            if (cell.style.bg) append_colour(out, *cell.style.bg, false);
            out += 'm';
            current = cell.style;
            have_style = true;
        }
        out += cell.symbol();  // cells hold no control characters (Cell::set_symbol)
        have_pos = true;
        cx = x;
        cy = y;
    }
};

// The row-end test comes first, so that the first cell of the next row is not taken for this
// cell's second half.
bool is_wide(const Buffer& buf, std::size_t i) {
    const auto& cells = buf.cells();
    std::uint16_t w = buf.area().width;
    return (i + 1) % w != 0 && i + 1 < cells.size() && cells[i + 1].is_continuation();
}

void finish(Writer& w) {
    if (w.have_style) w.out += "\x1b[0m";
}

}  // namespace

void write_diff(const Buffer& prev, const Buffer& next, std::string& out) {
    if (prev.area() != next.area()) {
        write_full(next, out);
        return;
    }
    Writer w(out);
    const auto& a = prev.cells();
    const auto& b = next.cells();
    const Rect area = next.area();
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (a[i] == b[i] || b[i].is_continuation()) continue;
        auto x = static_cast<std::uint16_t>(area.x + i % area.width);
        auto y = static_cast<std::uint16_t>(area.y + i / area.width);
        w.write_cell(x, y, b[i]);
        // write_cell() leaves cx on the cell itself, so the advance is made here: after a wide
        // symbol at column 4 it is 6, and a changed cell there needs no cursor move.
        w.cx = static_cast<std::uint16_t>(x + (is_wide(next, i) ? 2 : 1));
    }
    finish(w);
}

void write_full(const Buffer& next, std::string& out) {
    Writer w(out);
    out += "\x1b[0m\x1b[2J";
    const auto& b = next.cells();
    const Rect area = next.area();
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (b[i].is_continuation()) continue;
        auto x = static_cast<std::uint16_t>(area.x + i % area.width);
        auto y = static_cast<std::uint16_t>(area.y + i / area.width);
        w.write_cell(x, y, b[i]);
        w.cx = static_cast<std::uint16_t>(x + (is_wide(next, i) ? 2 : 1));
    }
    finish(w);
}

}  // namespace qv::term
