/*
 * Divides the terminal into the screen's rectangles and decides which tabs fit the narrow strip.
 * Both depend only on their arguments and the fixed view list, so equal input gives equal
 * positions. An optional rectangle left empty means that its pane is not drawn.
 */
#include "views/layout.hpp"

#include <algorithm>

#include "term/width.hpp"

namespace qv {

using term::Length;
using term::Min;

ScreenLayout compute_layout(Rect area, ViewId view, bool inspector_focus) {
    const bool narrow = area.width < kWideLayoutColumns;
    // The five rows are used by index below. In the wide layout the tab row stays in the list with
    // height 0 so that the indexes hold.
    auto rows = term::split(area, term::Direction::Vertical,
                            {Length(1), Length(narrow ? 1 : 0), Min(3), Length(1), Length(1)});
    ScreenLayout out;
    out.header_area = rows[0];
    out.status_area = rows[3];
    out.footer_area = rows[4];
    const Rect body = rows[2];
    Rect content = body;
    if (narrow) {
        out.tab_strip_area = rows[1];
    } else {
        auto cols = term::split(body, term::Direction::Horizontal, {Length(20), Min(10)});
        out.rail_area = cols[0];
        content = cols[1];
    }
    if (view == ViewId::Playback || view == ViewId::Capture) {
        out.inspector_area = content;
        return out;
    }
    if (!narrow) {
        const std::uint32_t w = content.width;
        std::uint32_t list = w * 42 / 100;
        const std::uint32_t upper = std::max<std::uint32_t>(w > 30 ? w - 30 : 0, 1);
        // The list gets 42 % but at least 30 columns, and leaves 30 for the inspector: 100 columns
        // give 42. The upper bound is applied last and wins if both cannot hold: 50 columns give
        // 20.
        list = std::min(std::max<std::uint32_t>(list, 30), upper);
        auto cols = term::split(content, term::Direction::Horizontal,
                                {Length(static_cast<std::uint16_t>(list)), Min(10)});
        out.list_area = cols[0];
        out.inspector_area = cols[1];
        return out;
    }
    if (inspector_focus) {
        out.inspector_area = body;
    } else {
        out.list_area = body;
        out.inspector_area = Rect{body.x, body.y, 0, body.height};
    }
    return out;
}

std::vector<std::string> tab_labels() {
    std::vector<std::string> out;
    for (const ViewId v : kViewIds) {
        std::string l = " ";
        l += view_key_digit(v);
        l += ' ';
        l += view_name(v);
        l += ' ';
        out.push_back(std::move(l));
    }
    return out;
}

TabStripHits tab_strip_hits(std::size_t selected, std::uint16_t strip_width) {
    static const std::vector<std::string> labels = tab_labels();
    std::size_t start = selected < 2 ? 0 : selected - 2;
    for (;;) {
        TabStripHits out;
        // Column 0 is kept for the left arrow when earlier tabs are hidden.
        std::uint32_t col = start > 0 ? 1 : 0;
        std::size_t i = start;
        for (; i < kViewCount; ++i) {
            std::uint32_t end = col + static_cast<std::uint32_t>(term::display_width(labels[i]));
            // One column stays free behind each accepted tab, so the right arrow always has room.
            if (end + 1 > strip_width) break;
            out.hits.push_back({i, static_cast<std::uint16_t>(col), static_cast<std::uint16_t>(end)});
            col = end;
        }
        out.right_more = !out.hits.empty() && out.hits.back().view + 1 < kViewCount;
        bool shown = std::any_of(out.hits.begin(), out.hits.end(), [&](const auto& h) { return h.view == selected; });
        if (shown || start == 0) {
            out.left_more = start > 0;
            return out;
        }
        --start;
    }
}

}  // namespace qv
