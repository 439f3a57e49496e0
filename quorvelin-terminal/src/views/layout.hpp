#pragma once
// The screen's rectangles and the narrow tab strip.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.hpp"
#include "term/geometry.hpp"

namespace qv {

using term::Rect;

// Terminals narrower than this show one pane and a tab strip instead of the view rail.
inline constexpr std::uint16_t kWideLayoutColumns = 100;

struct ScreenLayout {
    std::optional<Rect> tab_strip_area;
    std::optional<Rect> rail_area;
    std::optional<Rect> list_area;
    Rect header_area;
    Rect inspector_area;
    Rect status_area;
    Rect footer_area;
};

ScreenLayout compute_layout(Rect area, ViewId view, bool inspector_focus);

struct TabStripHit {
    std::size_t view = 0;
    std::uint16_t start = 0;  // columns from the strip's left edge
    std::uint16_t end = 0;    // exclusive
    friend bool operator==(const TabStripHit&, const TabStripHit&) = default;
};

struct TabStripHits {
    std::vector<TabStripHit> hits;
    bool left_more = false;
    bool right_more = false;
};

TabStripHits tab_strip_hits(std::size_t selected, std::uint16_t strip_width);

// " {digit} {name} " of every view, in view order.
std::vector<std::string> tab_labels();

}  // namespace qv
