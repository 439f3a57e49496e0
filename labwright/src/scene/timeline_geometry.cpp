/*
 * Maps seconds to pixels and back, then builds the timeline strip as a list of primitives. The
 * plan fixes one span, one row layout and one rate scale for all lanes, paints each lane's
 * separator, marks and label, and puts tick labels and the cursor on top. The axis keeps 8 px free
 * on both sides, and the drawing and scrub mappings must agree on that. Many tests are written as
 * a negated comparison so that a value that is not a number takes the early exit.
 */
#include "scene/timeline_geometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>


namespace lw {
namespace {

// Serves both as the smallest bin width and as the smallest rate scale, so neither division can be
// by zero.
constexpr float rate_floor = 0.000001f;

bool usable_bin(double bin_s) { return std::isfinite(bin_s) && bin_s > 0.0; }

void add_rect(CanvasPlan& plan, PixelRect r, float radius, Slot slot) {
    // Drops what cannot be drawn, so callers need no checks of their own: a cursor time that is
    // not a number, or a first-seen time past the right end, which gives a negative width.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) return;
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    plan.items.emplace_back(PlanRect{r, radius, SlotColour{slot}});
}

}  // namespace

float timeline_span(double span_s) {
    const float s = static_cast<float>(span_s);
    // fmax returns the other operand when one is not a number, which std::max would not guarantee.
    return std::fmax(s, 0.001f);
}

float tick_step(float span) {
    static constexpr auto steps = std::to_array<float>({1, 2, 5, 10, 30, 60, 120, 300, 600});
    for (float step : steps) {
        // A span of 45 s gives 45 and 22.5 intervals for steps 1 and 2, then 9 for step 5, so 5 is
        // chosen.
        if (span / step <= 10.0f) return step;
    }
    return 600.0f;
}

std::vector<float> tick_times(float span) {
    std::vector<float> out;
    const float step = tick_step(span);
    for (std::size_t k = 0; k < max_timeline_ticks; ++k) {
        // Multiplied rather than summed, so rounding does not build up and a huge span cannot
        // stall the loop.
        const float t = static_cast<float>(k) * step;
        if (!(t <= span)) break;
        out.push_back(t);
    }
    return out;
}

// With left 0, width 116 and span 10, t = 5 lands at 8 + 0.5 × 100 = 58.
float timeline_x(const PixelRect& b, float span, float t) { return b.x + 8.0f + (t / span) * (b.width - 16.0f); }

std::optional<double> timeline_time(const TimelineBounds& b, double span, float pointer_x) {
    const float usable = b.width - 16.0f;
    if (!(usable > 0.0f)) return std::nullopt;
    const float fraction = (pointer_x - b.x - 8.0f) / usable;
    const double t = static_cast<double>(fraction) * span;
    // Must come before the clamp, which would pass a value that is not a number straight through.
    if (!std::isfinite(t) || !std::isfinite(span)) return std::nullopt;
    // A negative span (from a negative duration) leaves only the start.
    return std::clamp(t, 0.0, std::max(span, 0.0));
}

LaneRows lane_rows(const PixelRect& b, std::size_t lanes) {
    const float n = static_cast<float>(std::max<std::size_t>(lanes, 1));
    // Keeps 6 px above the lanes and 16 px below for the tick labels: a height of 142 with 3 lanes
    // gives 40 px each. Counting at least one lane avoids dividing by zero.
    return {b.y + 6.0f, std::fmax((b.height - 6.0f - 16.0f) / n, 0.0f)};
}

// One scale for all lanes makes their bars comparable: 20 messages in a 2 s bin stand as high as
// 10 in a 1 s bin.
float lane_rate_scale(const std::vector<SceneLane>& lanes) {
    float best = rate_floor;
    for (const SceneLane& lane : lanes) {
        const auto* bins = std::get_if<SceneLane::Bins>(&lane.marks);
        if (!bins || bins->counts.empty() || !usable_bin(lane.bin_s)) continue;
        const float per = std::fmax(static_cast<float>(lane.bin_s), rate_floor);
        for (std::uint64_t c : bins->counts) best = std::fmax(best, static_cast<float>(c) / per);
    }
    return best;
}

std::vector<PixelRect> lane_bars(const SceneLane& lane, const PixelRect& b, float span, float rate_scale,
                                 float lane_top, float lane_height) {
    std::vector<PixelRect> out;
    const auto* bins = std::get_if<SceneLane::Bins>(&lane.marks);
    if (!bins || !usable_bin(lane.bin_s)) return out;
    const float bin = static_cast<float>(lane.bin_s);
    const float x0 = b.x + 8.0f;
    const float w = std::fmax(b.width - 16.0f, 0.0f);
    // The 1.5 px taken off leaves a gap between bars: a 1 s bin of a 10 s span over 100 px is 8.5
    // px wide. Narrow bins still get 1 px.
    const float bar_width = std::fmax((bin / span) * w - 1.5f, 1.0f);
    const float per = std::fmax(bin, rate_floor);
    // Leaves 17 px of the row free, which keeps the tallest bar below the lane's label.
    const float room = std::fmax(lane_height - 17.0f, 0.0f);
    for (std::size_t j = 0; j < bins->counts.size(); ++j) {
        const std::uint64_t c = bins->counts[j];
        const float x = x0 + (bin * static_cast<float>(j) / span) * w + 0.5f;
        // Tested before the empty-bin check, so a long run of zero counts past the edge ends the
        // loop too.
        if (!(x < b.right())) break;  // bins only move right from here
        if (c == 0) continue;
        const float height = (static_cast<float>(c) / per / rate_scale) * room;
        out.push_back({x, lane_top + lane_height - 2.0f - height, bar_width, height});
    }
    return out;
}

Slot lane_bar_slot(std::uint8_t side) {
    return side == 1 ? Slot::SideA : side == 2 ? Slot::SideB : Slot::Recorded;
}

Slot lane_first_seen_slot(std::uint8_t side) {
    return side == 1 ? Slot::SideA : side == 2 ? Slot::SideB : Slot::Accent;
}

Slot lane_label_slot(const SceneLane& lane) {
    // A warning outranks the side's colour.
    if (lane.warn) return Slot::Warning;
    return lane.side == 1 ? Slot::SideA : lane.side == 2 ? Slot::SideB : Slot::SecondaryText;
}

CanvasPlan timeline_canvas_plan(const std::vector<SceneLane>& lanes, double span_s, double cursor_s,
                                const PixelRect& b) {
    CanvasPlan plan;
    plan.clip = b;
    if (!(b.width > 0.0f) || !(b.height > 0.0f)) return plan;
    const float span = timeline_span(span_s);
    const LaneRows rows = lane_rows(b, lanes.size());
    const float x0 = b.x + 8.0f;
    const float w = std::fmax(b.width - 16.0f, 0.0f);
    const float h = rows.height;
    const float rate = lane_rate_scale(lanes);

    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const SceneLane& lane = lanes[i];
        const float top = rows.top + static_cast<float>(i) * h;
        add_rect(plan, {x0, top + h - 1.0f, w, 1.0f}, 0.0f, Slot::Border);
        if (std::holds_alternative<SceneLane::Bins>(lane.marks)) {
            const Slot slot = lane_bar_slot(lane.side);
            for (const PixelRect& bar : lane_bars(lane, b, span, rate, top, h)) add_rect(plan, bar, 0.0f, slot);
        } else if (const auto* seen = std::get_if<SceneLane::FirstSeen>(&lane.marks)) {
            const float x = timeline_x(b, span, static_cast<float>(seen->t_s));
            // Runs from the first sighting to the right end of the axis.
            add_rect(plan, {x, top + h / 2.0f, x0 + w - x, 7.0f}, 3.0f, lane_first_seen_slot(lane.side));
        } else {
            const float y = top + h / 2.0f + 4.0f;
            if (auto cut = clip_segment({x0, y}, {b.right() - 8.0f, y}, b)) {
                plan.items.emplace_back(PlanLine{cut->first, cut->second, 2.0f, 6.0f, SlotColour{Slot::Warning}});
            }
        }
        // Added after the marks so the text lies over them.
        plan.items.emplace_back(PlanLabel{lane.label, {x0 + 4.0f, top + 1.0f}, 11.0f, SlotColour{lane_label_slot(lane)}});
    }

    // A tick's label is left out where it would reach the one before: ticks of a span past
    // the step table's (a recording of 1e300 s) lie closer than their labels are wide.
    constexpr float label_px = 10.0f, digit_px = 0.6f * label_px, label_gap_px = 1.0f;
    float free_from = -std::numeric_limits<float>::infinity();
    for (float t : tick_times(span)) {
        const Shown label = shown_fixed(t, 0) + "s";
        const float x = timeline_x(b, span, t) - 4.0f;
        if (!(x >= free_from)) continue;
        // Estimates 6 px per character plus a 1 px gap, so "30s" blocks the next 19 px.
        free_from = x + digit_px * static_cast<float>(label.str().size()) + label_gap_px;
        plan.items.emplace_back(PlanLabel{label, {x, b.bottom() - 14.0f}, label_px, SlotColour{Slot::SecondaryText}});
    }
    // Last, so it lies over everything; 2 px wide, centred on its time, and ending where the tick
    // labels begin.
    add_rect(plan, {timeline_x(b, span, static_cast<float>(cursor_s)) - 1.0f, b.y + 2.0f, 2.0f,
                    std::fmax(b.height - 16.0f, 0.0f)},
             0.0f, Slot::Warning);
    return plan;
}

}  // namespace lw
