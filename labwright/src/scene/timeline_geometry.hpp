// Where the timeline lanes canvas puts things: the time axis and its inverse (the scrub
// mapping), the second ticks, the lane rows, the histogram bars, and the whole strip as a
// list of drawing primitives in painting order. Plain C++ in 32-bit floats.
//
// The tick count is bounded and computed (tick k is k × step), the strip is clipped to its
// bounds, lanes whose bin width is not a positive finite number draw no bars, and no height
// goes below zero, so neither a huge span nor a tiny canvas can hold up a paint.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "scene/scene_geometry.hpp"
#include "scene/scene_state.hpp"
#include "scene/scene_texts.hpp"

namespace lw {

// At most this many tick labels, whatever the span (the step table aims at ten).
inline constexpr std::size_t max_timeline_ticks = 100;

// The span the axis uses: at least 0.001 s (not a number gives 0.001).
float timeline_span(double span_s);

// The tick step: the first of 1, 2, 5, 10, 30, 60, 120, 300, 600 s that leaves at most ten
// intervals, else 600.
float tick_step(float span);

// The tick times 0, step, 2 × step, … up to the span, at most max_timeline_ticks of them.
std::vector<float> tick_times(float span);

// x(t) = left + 8 + (t / span) × (width − 16).
float timeline_x(const PixelRect& bounds, float span, float t);

// The inverse for the scrub: t = (x − left − 8) / (width − 16) × span, held to 0..span; none
// when the inner width is 16 px or less, or the result is not finite.
std::optional<double> timeline_time(const TimelineBounds& bounds, double span, float pointer_x);

// The vertical layout of n lanes: each h high from top + 6, never negative.
struct LaneRows {
    float top = 0.0f;
    float height = 0.0f;  // per lane
};
LaneRows lane_rows(const PixelRect& bounds, std::size_t lanes);

// The largest message rate over the lanes' bins (count / max(bin_s, 0.000001)), at least
// 0.000001; lanes whose bin width is not finite and positive do not count.
float lane_rate_scale(const std::vector<SceneLane>& lanes);

// The histogram bars of one lane whose row starts at `lane_top`, `lane_height` high (none
// when its bin width is not finite and positive); bars that start right of the strip are
// left out.
std::vector<PixelRect> lane_bars(const SceneLane& lane, const PixelRect& bounds, float span, float rate_scale,
                                 float lane_top, float lane_height);

// The palette slots of a lane by side (0 single, 1 A, 2 B; anything else as 0).
Slot lane_bar_slot(std::uint8_t side);
Slot lane_first_seen_slot(std::uint8_t side);
Slot lane_label_slot(const SceneLane& lane);

// The whole strip: separators, bars or first-seen bar or dashed line, labels, then the tick
// labels and the cursor, clipped to `bounds`.
CanvasPlan timeline_canvas_plan(const std::vector<SceneLane>& lanes, double span_s, double cursor_s,
                                const PixelRect& bounds);

}  // namespace lw
