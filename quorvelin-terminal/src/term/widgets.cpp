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

namespace {

// The wrap of one line, fed one cluster at a time: words and white-space runs are told apart
// as they come, and a word wider than any row is broken as it comes, so that the wrap stops
// once it has made the rows asked for, however long the line.
class LineWrapper {
public:
    LineWrapper(const Line& line, std::uint16_t width, std::size_t max_rows)
        : line_(line), width_(width), max_rows_(max_rows), row_(fresh()) {}

    // False once the rows asked for are made.
    bool add(std::string_view cluster, const Style& style, unsigned w) {
        const bool space = cluster == " " || cluster == "\t";
        if ((!token_.empty() || breaking_) && token_space_ != space) end_token();
        if (full()) return false;
        token_space_ = space;
        Piece p{std::string(cluster), style, w, space};
        if (breaking_) {
            break_into_rows(p);
            return !full();
        }
        token_width_ += w;
        token_.push_back(std::move(p));
        if (!space && token_width_ > width_) {
            // No row holds this word whole: it is broken, from its first cluster on.
            if (row_has_word_ || used_ > 0) flush_row();
            for (const Piece& q : token_) break_into_rows(q);
            token_.clear();
            breaking_ = true;
        }
        return !full();
    }

    std::vector<Line> finish() && {
        end_token();
        if (!full() && (!row_.spans.empty() || out_.empty())) out_.push_back(std::move(row_));
        if (out_.size() > max_rows_) out_.resize(max_rows_);
        return std::move(out_);
    }

private:
    Line fresh() const {
        Line l;
        l.style = line_.style;
        l.alignment = line_.alignment;
        return l;
    }
    bool full() const { return out_.size() >= max_rows_; }
    void flush_row() {
        out_.push_back(std::move(row_));
        row_ = fresh();
        used_ = 0;
        row_has_word_ = false;
    }
    // One cluster of a word being broken: on the next row when this one is full.
    void break_into_rows(const Piece& p) {
        if (used_ + p.width > width_) flush_row();
        if (p.width > width_) return;  // a cluster wider than the row cannot show
        append_piece(row_, p);
        used_ += p.width;
    }
    void end_token() {
        if (token_.empty() && !breaking_) return;
        if (token_space_) {
            if (!row_has_word_ && out_.empty()) {
                // Leading white space of the line is kept as it stands, up to the row width.
                for (const Piece& p : token_) {
                    if (used_ + p.width > width_) break;
                    append_piece(row_, p);
                    used_ += p.width;
                }
            } else {
                pending_space_ = std::move(token_);
                pending_width_ = token_width_;
            }
        } else {
            if (breaking_) {
                // Placed cluster by cluster already; the white space before it went at the break.
            } else if (used_ + pending_width_ + token_width_ <= width_) {
                for (const Piece& p : pending_space_) append_piece(row_, p);
                for (const Piece& p : token_) append_piece(row_, p);
                used_ += pending_width_ + token_width_;
            } else {
                if (row_has_word_ || used_ > 0) flush_row();
                for (const Piece& p : token_) break_into_rows(p);
            }
            row_has_word_ = true;
            pending_space_.clear();
            pending_width_ = 0;
        }
        token_.clear();
        token_width_ = 0;
        breaking_ = false;
    }

    const Line& line_;
    const std::uint16_t width_;
    const std::size_t max_rows_;
    std::vector<Line> out_;
    Line row_;
    unsigned used_ = 0;
    bool row_has_word_ = false;
    std::vector<Piece> pending_space_;  // white space waiting for the next word
    unsigned pending_width_ = 0;
    std::vector<Piece> token_;  // the word or white-space run being read
    unsigned token_width_ = 0;
    bool token_space_ = false;
    bool breaking_ = false;  // the word being read is placed cluster by cluster
};

}  // namespace

std::vector<Line> wrap_line(const Line& line, std::uint16_t width, std::size_t max_rows) {
    if (width == 0 || max_rows == 0) return {};
    LineWrapper wrapper(line, width, max_rows);
    for (const auto& span : line.spans) {
        bool more = true;
        for_each_grapheme(span.text, [&](std::string_view cluster, unsigned w) {
            more = wrapper.add(cluster, span.style, w);
            return more;
        });
        if (!more) break;
    }
    return std::move(wrapper).finish();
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
            // Only the rows still to skip or to show are wrapped.
            const std::size_t wanted = skip + static_cast<std::size_t>(area.bottom() - y);
            for (const auto& row : wrap_line(l, area.width, wanted))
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
