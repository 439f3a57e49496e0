#pragma once
// The screen's rectangles, the narrow tab strip, and fitting texts to widths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.hpp"
#include "model/json_util.hpp"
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

// Shortens in the middle: a head, "…" and a tail of at most 24 columns.
std::string fit_to_width(std::string_view text, std::size_t max_width);
// Shortens at the end: the longest head that leaves room for "…", then "…".
std::string truncate_end(std::string_view text, std::size_t max_width);

// A run's "retained_id" string, or its index in decimal.
std::string run_retained_id(const json& run, std::size_t index);

}  // namespace qv
