// Where the scene canvas puts things: the content bounds of a frame, the metres-to-pixels
// transform, the visible grid lines, and the whole picture as a list of drawing primitives in
// painting order, each naming a palette slot. Plain C++ in 32-bit floats (window pixels); the
// window's paint step only turns the primitives into painter calls.
//
// Nothing is planned from geometry that is not finite, and nothing that lies wholly outside
// the canvas: a point a million kilometres away costs no more than one at the origin.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "protocol/display_text.hpp"
#include "records/records.hpp"
#include "scene/slot.hpp"

namespace lw {

// Content bounds in world metres.
struct WorldBounds {
    float min_x = 0.0f;
    float min_y = 0.0f;
    float max_x = 0.0f;
    float max_y = 0.0f;
    bool operator==(const WorldBounds&) const = default;
};

// A rectangle in window pixels (y downwards).
struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool operator==(const PixelRect&) const = default;
};

struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const ScreenPoint&) const = default;
};

// A palette slot with the alpha that replaces its own.
struct SlotColour {
    Slot slot = Slot::WindowBackground;
    float alpha = 1.0f;
    bool operator==(const SlotColour&) const = default;
};

// The drawing primitives that both canvases use.
struct PlanRect {  // a filled rectangle with equal corner radii
    PixelRect rect;
    float radius = 0.0f;
    SlotColour colour;
    bool operator==(const PlanRect&) const = default;
};
struct PlanLine {  // a straight stroke; dash > 0: dashes and gaps of that many pixels
    ScreenPoint from;
    ScreenPoint to;
    float width = 1.0f;
    float dash = 0.0f;
    SlotColour colour;
    bool operator==(const PlanLine&) const = default;
};
struct PlanCircle {  // a 32-gon, filled first, then stroked at width 2 (dashed 4 on, 3 off)
    ScreenPoint centre;
    float radius = 0.0f;
    std::optional<SlotColour> fill;
    std::optional<SlotColour> stroke;
    bool dashed = false;
    bool operator==(const PlanCircle&) const = default;
};
struct PlanLabel {  // one line of text, top-left at (x, y), line height 1.4 × size
    Shown text;
    ScreenPoint at;
    float size = 11.0f;
    SlotColour colour;
    bool operator==(const PlanLabel&) const = default;
};
using PlanItem = std::variant<PlanRect, PlanLine, PlanCircle, PlanLabel>;

// What one canvas paints: everything clipped to `clip`, items in order (later ones cover
// earlier ones).
struct CanvasPlan {
    PixelRect clip;
    std::vector<PlanItem> items;
};

inline constexpr float circle_stroke_width = 2.0f;
inline constexpr float circle_dash_on = 4.0f;
inline constexpr float circle_dash_off = 3.0f;
inline constexpr std::size_t circle_points = 32;

// The polygon that stands for a circle: points at the angles k × 2π/32.
std::array<ScreenPoint, circle_points> circle_polygon(ScreenPoint centre, float radius);

// The bounds of a frame's scan points and (when there is no scan, or the scan is in the
// pose's frame) its robot position, widened by 0.5 m on every side; none without a point.
std::optional<WorldBounds> fit_bounds(const SceneFrame& frame);

// The zoom the canvas paints with: the stored one held to 1.0..8.0 (not a number gives 1.0).
float effective_zoom(float zoom);

// World metres to window pixels for one canvas.
struct SceneTransform {
    PixelRect canvas;
    float scale = 1.0f;  // pixels per metre
    float centre_x = 0.0f;
    float centre_y = 0.0f;
    ScreenPoint to_screen(float x, float y) const;
};

// Scale limited by the smaller side (at least 1 px/m, times the effective zoom), centred on
// the bounds; none when any of it is not finite.
std::optional<SceneTransform> scene_transform(const WorldBounds& bounds, const PixelRect& canvas, float zoom);

// The screen positions of the one-metre grid lines that show in the canvas: vertical lines
// (x of each 1-px column) and horizontal lines (y of each 1-px row), ascending, without
// repeats. They are the lines of every integer from floor(min − size/scale) to
// ceil(max + size/scale) whose pixels fall inside the canvas; the count is bounded by the
// canvas size, however far the content reaches.
struct GridLines {
    std::vector<float> xs;
    std::vector<float> ys;
};
GridLines grid_lines(const WorldBounds& bounds, const SceneTransform& transform);

// Grid lines as bands to fill: lines whose 1-px bands touch or overlap (1 px per metre or
// float rounding far from the origin) become one band, so that they are filled once.
struct GridBand {
    float start = 0.0f;
    float end = 0.0f;
    bool operator==(const GridBand&) const = default;
};
std::vector<GridBand> grid_bands(const std::vector<float>& lines);

// The segment from `a` to `b` cut to `rect` (Liang–Barsky, in doubles); none when no part of
// it is inside or an end is not finite.
std::optional<std::pair<ScreenPoint, ScreenPoint>> clip_segment(ScreenPoint a, ScreenPoint b, const PixelRect& rect);

// The whole scene picture of one side: grid, rays, dots, robot or sensor-frame marker,
// labels, scale bar. Empty (no items) without a frame or without content bounds. `light`
// picks the ray alpha of the light palette.
CanvasPlan scene_canvas_plan(const std::optional<SceneFrame>& frame, float zoom, bool show_rays, bool light,
                             const PixelRect& canvas);

}  // namespace lw
