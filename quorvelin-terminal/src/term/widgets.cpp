#include "term/widgets.hpp"

#include <string>

#include "term/width.hpp"

namespace qv::term {

void Block::render(Buffer& buf, Rect area) const {
    area = area.intersection(buf.area());
    if (area.empty()) return;
    if (style != Style{}) buf.set_style(area, style);
    const std::uint16_t l = area.x, t = area.y;
    const std::uint16_t r = static_cast<std::uint16_t>(area.right() - 1);
    const std::uint16_t b = static_cast<std::uint16_t>(area.bottom() - 1);
    auto put = [&](std::uint16_t x, std::uint16_t y, std::string_view sym) {
        Cell& c = buf.at(x, y);
        c.set_symbol(sym);
        c.set_style(border_style);
    };
    for (std::uint16_t x = l; x <= r; ++x) {
        put(x, t, "─");
        put(x, b, "─");
    }
    for (std::uint16_t y = t; y <= b; ++y) {
        put(l, y, "│");
        put(r, y, "│");
    }
    put(l, t, "╭");
    put(r, t, "╮");
    put(l, b, "╰");
    put(r, b, "╯");
    if (title && area.width > 2) buf.set_line(static_cast<std::uint16_t>(l + 1), t, *title, area.width - 2u);
}

namespace {

struct Piece {
    std::string text;
    Style style;
    unsigned width;
    bool space;
};

void append_piece(Line& row, const Piece& p) {
    if (!row.spans.empty() && row.spans.back().style == p.style) {
        row.spans.back().text += p.text;
    } else {
        row.spans.emplace_back(p.text, p.style);
    }
}

}  // namespace

std::vector<Line> wrap_line(const Line& line, std::uint16_t width) {
    std::vector<Line> out;
    auto fresh = [&] {
        Line l;
        l.style = line.style;
        l.alignment = line.alignment;
        return l;
    };
    if (width == 0) return out;
    // Words and white-space runs, each a list of clusters with their span style.
    std::vector<std::vector<Piece>> tokens;
    for (const auto& span : line.spans) {
        for_each_grapheme(span.text, [&](std::string_view cluster, unsigned w) {
            bool space = cluster == " " || cluster == "\t";
            if (tokens.empty() || tokens.back().back().space != space) tokens.emplace_back();
            tokens.back().push_back(Piece{std::string(cluster), span.style, w, space});
            return true;
        });
    }
    Line row = fresh();
    unsigned used = 0;
    bool row_has_word = false;
    std::vector<Piece> pending_space;  // white space waiting for the next word
    unsigned pending_width = 0;
    auto flush_row = [&] {
        out.push_back(std::move(row));
        row = fresh();
        used = 0;
        row_has_word = false;
    };
    for (std::size_t ti = 0; ti < tokens.size(); ++ti) {
        auto& tok = tokens[ti];
        unsigned tw = 0;
        for (const auto& p : tok) tw += p.width;
        if (tok.front().space) {
            if (!row_has_word && out.empty()) {
                // Leading white space of the line is kept as it stands, up to the row width.
                for (const auto& p : tok) {
                    if (used + p.width > width) break;
                    append_piece(row, p);
                    used += p.width;
                }
            } else {
                pending_space = tok;
                pending_width = tw;
            }
            continue;
        }
        if (used + pending_width + tw <= width) {
            for (const auto& p : pending_space) append_piece(row, p);
            for (const auto& p : tok) append_piece(row, p);
            used += pending_width + tw;
        } else {
            if (row_has_word || used > 0) flush_row();
            for (const auto& p : tok) {
                if (used + p.width > width) flush_row();
                if (p.width > width) continue;  // a cluster wider than the row cannot show
                append_piece(row, p);
                used += p.width;
            }
        }
        row_has_word = true;
        pending_space.clear();
        pending_width = 0;
    }
    if (!row.spans.empty() || out.empty()) out.push_back(std::move(row));
    return out;
}

void Paragraph::render(Buffer& buf, Rect area) const {
    area = area.intersection(buf.area());
    if (area.empty()) return;
    if (style != Style{}) buf.set_style(area, style);
    std::size_t skip = scroll_y;
    std::uint16_t y = area.y;
    auto draw = [&](const Line& l) {
        if (skip > 0) {
            --skip;
            return true;
        }
        if (y >= area.bottom()) return false;
        Alignment align = l.alignment == Alignment::Right ? Alignment::Right : alignment;
        std::uint16_t x = area.x;
        if (align == Alignment::Right) {
            std::size_t w = l.width();
            if (w < area.width) x = static_cast<std::uint16_t>(area.x + (area.width - w));
        }
        if (scroll_x == 0 || wrap) {
            buf.set_line(x, y, l, area.right() - x);
        } else {
            // Horizontal scroll: drop the first scroll_x columns of the line.
            Line shifted;
            shifted.style = l.style;
            std::size_t drop = scroll_x;
            for (const auto& span : l.spans) {
                std::string kept;
                for_each_grapheme(span.text, [&](std::string_view c, unsigned w) {
                    if (drop > 0) {
                        drop = drop > w ? drop - w : 0;
                    } else {
                        kept += c;
                    }
                    return true;
                });
                if (!kept.empty()) shifted.spans.emplace_back(std::move(kept), span.style);
            }
            buf.set_line(x, y, shifted, area.right() - x);
        }
        ++y;
        return true;
    };
    for (const auto& l : lines) {
        if (wrap) {
            for (const auto& row : wrap_line(l, area.width))
                if (!draw(row)) return;
        } else if (!draw(l)) {
            return;
        }
    }
}

void clear_area(Buffer& buf, Rect area) {
    area = area.intersection(buf.area());
    if (area.empty()) return;
    for (std::uint16_t y = area.y; y < area.bottom(); ++y) {
        // A wide character that the edge cuts loses its outer half too: a half left behind
        // would make the terminal shift the rest of the row by a column.
        if (buf.at(area.x, y).is_continuation()) {
            for (std::uint16_t x = area.x; x > buf.area().x;) {
                Cell& c = buf.at(--x, y);
                const bool lead = !c.is_continuation();
                c.set_symbol(" ");
                if (lead) break;
            }
        }
        for (std::uint16_t x = area.right(); x < buf.area().right() && buf.at(x, y).is_continuation(); ++x)
            buf.at(x, y).set_symbol(" ");
        for (std::uint16_t x = area.x; x < area.right(); ++x) buf.at(x, y).reset();
    }
}

}  // namespace qv::term
