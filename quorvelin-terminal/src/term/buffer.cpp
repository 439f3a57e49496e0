/*
 * Keeps a grid of styled grapheme clusters and writes text into it. set_line passes each span to
 * set_string, which splits it into clusters, clips them to the row and stores each through
 * Cell::set_symbol, where unprintable content is replaced. The column returned by one set_string
 * call is where the next span starts.
 */
#include "term/buffer.hpp"

#include <algorithm>

#include "term/width.hpp"

namespace qv::term {

namespace {
constexpr std::string_view kReplacement = kReplacementChar;
}

void Cell::set_symbol(std::string_view cluster) {
    // An empty symbol marks a continuation cell, so an empty cluster must not be stored as it is.
    if (cluster.empty()) {
        symbol_ = kReplacement;
        return;
    }
    // Cut before the checks, so they run on exactly the bytes that will be stored.
    cluster = cluster.substr(0, bounded_cluster_length(cluster));
    for (std::size_t pos = 0; pos < cluster.size();) {
        auto b = static_cast<unsigned char>(cluster[pos]);
        if (b < 0x80) {
            // A tab is a cluster of its own, shown as a blank.
            if (b == kTab && cluster.size() == 1) {
                symbol_ = " ";
                return;
            }
            if (b < 0x20 || b == 0x7F) {
                symbol_ = kReplacement;
                return;
            }
            ++pos;
            continue;
        }
        std::size_t len = 0;
        char32_t c = decode_char(cluster, pos, len);
        // A real U+FFFD takes three bytes in UTF-8 and is kept; one reported with length 1 stands
        // for a byte that did not decode.
        if (is_refused_char(c) || (c == 0xFFFD && len == 1)) {
            symbol_ = kReplacement;
            return;
        }
        pos += len;
    }
    symbol_.assign(cluster);
}

void Cell::reset() {
    symbol_ = " ";
    style = Style{};
}

std::size_t Line::width() const {
    std::size_t w = 0;
    // Spans are measured one by one, as set_line draws them, so no cluster is joined across two
    // spans.
    for (const auto& s : spans) w += display_width(s.text);
    return w;
}

std::string Line::plain() const {
    std::string out;
    for (const auto& s : spans) out += s.text;
    return out;
}

Buffer::Buffer(Rect area) { resize(area); }

void Buffer::resize(Rect area) {
    area_ = area;
    // Old contents are discarded, not moved to their new positions.
    cells_.assign(area.area(), Cell{});
}

void Buffer::reset() {
    for (auto& c : cells_) c.reset();
}

Cell* Buffer::cell(std::uint16_t x, std::uint16_t y) {
    if (!area_.contains(x, y)) return nullptr;
    // Rows are stored one after another from the area's origin. With the area at (2, 1) and width
    // 10, cell (4, 3) has index 2 * 10 + 2 = 22.
    return &cells_[std::size_t{static_cast<std::uint16_t>(y - area_.y)} * area_.width + (x - area_.x)];
}

const Cell* Buffer::cell(std::uint16_t x, std::uint16_t y) const {
    return const_cast<Buffer*>(this)->cell(x, y);
}

void Buffer::set_style(Rect rect, const Style& style) {
    // Clipping first keeps the row pointer non-null and row[i] within its row; an empty
    // intersection has height 0, so the loop does not run.
    Rect r = rect.intersection(area_);
    for (std::uint16_t y = r.y; y < r.bottom(); ++y) {
        Cell* row = cell(r.x, y);
        for (std::uint16_t i = 0; i < r.width; ++i) row[i].set_style(style);
    }
}

std::uint16_t Buffer::set_string(std::uint16_t x, std::uint16_t y, std::string_view text, const Style& style,
                                 std::size_t max_width) {
    if (!area_.contains(x, y)) return x;
    // The subtraction needs the check above: x is inside the area, so it lies left of the right
    // edge.
    std::size_t room = std::min<std::size_t>(max_width, area_.right() - x);
    std::uint16_t col = x;
    for_each_grapheme(text, [&](std::string_view cluster, unsigned w) {
        if (w == 0) {
            // A lone control still takes a visible cell, so it cannot vanish unnoticed.
            std::size_t len = 0;
            if (!is_refused_char(decode_char(cluster, 0, len))) return true;
            w = 1;
        }
        // Returning false ends the walk, so nothing after a cluster that does not fit is drawn
        // either.
        if (w > room) return false;
        Cell& c = at(col, y);
        c.set_symbol(cluster);
        c.set_style(style);
        // The remaining columns of a wide cluster are emptied but styled alike, so its background
        // covers its full width.
        for (unsigned k = 1; k < w; ++k) {
            Cell& cont = at(static_cast<std::uint16_t>(col + k), y);
            cont.set_continuation();
            cont.set_style(style);
        }
        col = static_cast<std::uint16_t>(col + w);
        room -= w;
        return room > 0;
    });
    return col;
}

std::uint16_t Buffer::set_line(std::uint16_t x, std::uint16_t y, const Line& line, std::size_t max_width) {
    std::uint16_t col = x;
    std::size_t left = max_width;
    for (const auto& span : line.spans) {
        if (left == 0) break;
        std::uint16_t end = set_string(col, y, span.text, line.style.patch(span.style), left);
        left -= std::min<std::size_t>(left, end - col);
        col = end;
        if (end >= area_.right()) break;
    }
    return col;
}

}  // namespace qv::term
