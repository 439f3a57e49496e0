/*
 * Turns one scene frame into an ordered list of drawing primitives for a canvas. scene_canvas_plan
 * drives it: fit_bounds finds the content in metres, scene_transform derives the scale and centre,
 * and each shape is then mapped to pixels and handed to a Planner. The Planner holds the plan by
 * reference and drops or cuts whatever misses the plan's clip, so the clip must be set before the
 * first shape. Paint order is call order: grid, rays, dots, robot or sensor marker, scale bar.
 * Missing content or a non-finite transform ends the work early with an empty plan.
 */
#include "scene/scene_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>


namespace lw {
namespace {

// Grid lines are checked one by one, so the candidate range may be wider than the canvas;
// this bounds how much wider (the float rounding of huge coordinates is the only reason).
constexpr double grid_slack_limit = 4096.0;

bool finite(float v) { return std::isfinite(v); }
bool finite(ScreenPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A float to a 32-bit integer as a saturating cast does: out of range gives the nearest end,
// not a number gives 0.
std::int64_t saturate_i32(float v) {
    // Not a number fails both range tests below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(v)) return 0;
    // As a float this limit rounds up to 2147483648, so the test must be >=; the next smaller
    // float, 2147483520, fits the cast.
    if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int64_t>(v);
}

// A double to int64 without overflow (callers pass finite values).
std::int64_t clamp_i64(double v) {
    // The bounds stay a little inside the int64 range, which leaves the cast no value it cannot
    // hold.
    if (!(v > -9.0e18)) return static_cast<std::int64_t>(-9.0e18);
    if (!(v < 9.0e18)) return static_cast<std::int64_t>(9.0e18);
    return static_cast<std::int64_t>(v);
}

PixelRect widened(const PixelRect& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// Strict comparisons: rectangles that only share an edge do not overlap, and neither does one with
// a NaN side.
bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x < b.right() && a.right() > b.x && a.y < b.bottom() && a.bottom() > b.y;
}

// The integers whose grid line (a 1-px band starting at `origin + (i − centre) × step`)
// overlaps [lo, hi), within the full range [first, last]; `step` may be negative (rows).
std::vector<float> visible_lines(std::int64_t first, std::int64_t last, float origin, float centre, float step, float lo,
                                 float hi) {
    // The index range is first solved in doubles and widened, then every candidate is tested in
    // floats. With origin 400, centre 0, step 50 and the span 0 to 800, the solution is -8.02 to 8
    // and the candidates are -11 to 11. Index -8 lands on 0 and is kept, while 8 lands on 800 and
    // is dropped, which leaves 16 lines if first and last allow them.
    std::vector<float> out;
    if (first > last) return out;
    const double s = std::abs(static_cast<double>(step));
    // i such that lo − 1 < origin + (i − centre) × step < hi, solved in doubles.
    const double a = static_cast<double>(centre) + (static_cast<double>(lo) - 1.0 - origin) / step;
    const double b = static_cast<double>(centre) + (static_cast<double>(hi) - origin) / step;
    const double magnitude = std::max(std::abs(a), std::abs(b));
    // The gap between neighbouring floats at the largest index: how far the float conversion in
    // the loop can move a line away from the double solution.
    const double ulp = std::nextafter(static_cast<float>(magnitude), std::numeric_limits<float>::infinity()) -
                       static_cast<float>(magnitude);
    // The slack is counted in indices, so 2.0 / s stands for two pixels: at 50 px per metre that
    // is 0.04 of an index.
    const double slack = std::min(2.0 + 2.0 * ulp + 2.0 / s, grid_slack_limit);
    // A negative step swaps the two solutions, hence min here and max below.
    const std::int64_t from = std::max(first, clamp_i64(std::floor(std::min(a, b) - slack)));
    const std::int64_t to = std::min(last, clamp_i64(std::ceil(std::max(a, b) + slack)));
    for (std::int64_t i = from; i <= to; ++i) {
        const float p = origin + (static_cast<float>(i) - centre) * step;
        // Tests the same float position that will be painted, so rounding cannot let a line in
        // that lies outside the span.
        if (p + 1.0f > lo && p < hi) out.push_back(p);
    }
    // A negative step produces descending positions, and grid_bands needs them ascending. Far from
    // the origin several integers round to one float (16777217 becomes 16777216) and give equal
    // positions, which unique removes only when they are neighbours.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Appends primitives to the plan it refers to, which must outlive it. Each method filters its own
// shape, so callers can pass any position without checking it.
class Planner {
public:
    explicit Planner(CanvasPlan& plan) : plan_(plan) {}

    void rect(PixelRect r, float radius, SlotColour colour) {
        // An infinite width or height would pass the size and overlap tests below, so finiteness
        // is checked first.
        if (!finite(r.x) || !finite(r.y) || !finite(r.width) || !finite(r.height)) return;
        if (r.width <= 0.0f || r.height <= 0.0f || !overlaps(r, plan_.clip)) return;
        plan_.items.emplace_back(PlanRect{r, radius, colour});
    }

    void line(ScreenPoint a, ScreenPoint b, float width, float dash, SlotColour colour) {
        // Flat caps: nothing reaches further than the width beyond the clip, so cutting the
        // segment there keeps every pixel inside it.
        auto cut = clip_segment(a, b, widened(plan_.clip, width + 1.0f));
        if (!cut) return;
        plan_.items.emplace_back(PlanLine{cut->first, cut->second, width, dash, colour});
    }

    void circle(ScreenPoint centre, float radius, std::optional<SlotColour> fill, std::optional<SlotColour> stroke,
                bool dashed) {
        // A radius of 0 is allowed; the stroke still gives such a circle a visible size.
        if (!finite(centre) || !finite(radius) || radius < 0.0f) return;
        // Counts the full stroke width outside the radius, so a circle whose outline alone reaches
        // into the clip is kept.
        const float reach = radius + circle_stroke_width;
        if (!overlaps({centre.x - reach, centre.y - reach, 2 * reach, 2 * reach}, plan_.clip)) return;
        plan_.items.emplace_back(PlanCircle{centre, radius, fill, stroke, dashed});
    }

    void label(Shown text, ScreenPoint at, float size, SlotColour colour) {
        if (!finite(at)) return;
        // No glyph is wider than its size, and no character takes less than one byte.
        const float reach = static_cast<float>(text.size()) * size;
        // Text runs right and down from `at`, so the right and bottom edges need only that corner,
        // while the left and top edges need the extent. "1 m" at size 11 reaches at most 33 px
        // across and 15.4 px down.
        if (at.x >= plan_.clip.right() || at.y >= plan_.clip.bottom()) return;
        if (at.x + reach <= plan_.clip.x || at.y + 1.4f * size <= plan_.clip.y) return;
        plan_.items.emplace_back(PlanLabel{std::move(text), at, size, colour});
    }

private:
    CanvasPlan& plan_;
};

}  // namespace

std::array<ScreenPoint, circle_points> circle_polygon(ScreenPoint centre, float radius) {
    std::array<ScreenPoint, circle_points> out{};
    for (std::size_t k = 0; k < circle_points; ++k) {
        // Point 0 lies to the right of the centre. As y grows downwards, the points run clockwise
        // on screen: k = 8 is directly below the centre. The first point is not repeated at the
        // end.
        const float angle = static_cast<float>(k) * (2.0f * std::numbers::pi_v<float> / static_cast<float>(circle_points));
        out[k] = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    }
    return out;
}

std::optional<WorldBounds> fit_bounds(const SceneFrame& frame) {
    std::optional<WorldBounds> b;
    auto take = [&b](double xd, double yd) {
        const float x = static_cast<float>(xd);
        const float y = static_cast<float>(yd);
        if (!b) {
            b = WorldBounds{x, y, x, y};
            return;
        }
        // fmin and fmax return the other operand when one is NaN, so a NaN coordinate gives way to
        // any real one. An infinite coordinate stays in the bounds and makes scene_transform
        // return none.
        b->min_x = std::fmin(b->min_x, x);
        b->min_y = std::fmin(b->min_y, y);
        b->max_x = std::fmax(b->max_x, x);
        b->max_y = std::fmax(b->max_y, y);
    };
    if (frame.scan) {
        for (const Point& p : frame.scan->points) take(p.x, p.y);
    }
    // A pose in another frame than the scan has coordinates that cannot be compared with the
    // scan's, so it must not stretch the bounds.
    if (frame.robot_pose && (!frame.scan || frame.scan->frame == frame.robot_pose->frame)) {
        take(frame.robot_pose->x, frame.robot_pose->y);
    }
    if (!b) return std::nullopt;
    // Gives a single point an area: one at (2, 3) becomes 1.5..2.5 by 2.5..3.5.
    b->min_x -= 0.5f;
    b->min_y -= 0.5f;
    b->max_x += 0.5f;
    b->max_y += 0.5f;
    return b;
}

float effective_zoom(float zoom) {
    // std::clamp would hand NaN back unchanged, as both of its comparisons are false.
    if (std::isnan(zoom)) return 1.0f;
    return std::clamp(zoom, 1.0f, 8.0f);
}

// The bounds' centre lands in the middle of the canvas and y is flipped, since world y grows
// upwards. On an 800 × 600 canvas at the window origin, with centre (0, 0) and scale 100, the
// point (1, 1) goes to (500, 200).
ScreenPoint SceneTransform::to_screen(float x, float y) const {
    return {canvas.x + canvas.width * 0.5f + (x - centre_x) * scale,
            canvas.y + canvas.height * 0.5f - (y - centre_y) * scale};
}

std::optional<SceneTransform> scene_transform(const WorldBounds& bounds, const PixelRect& canvas, float zoom) {
    const float z = effective_zoom(zoom);
    // Leaves 56 px free in total, 28 on each side as the content is centred. An 856 × 656 canvas
    // and bounds of 4 × 4 m give 200 and 150 px per metre; the smaller wins, and zoom 2 makes it
    // 300. The divisor of at least 1 also prevents a division by zero where rounding swallows the
    // 0.5 m margins.
    const float per_x = (canvas.width - 56.0f) / std::fmax(bounds.max_x - bounds.min_x, 1.0f);
    const float per_y = (canvas.height - 56.0f) / std::fmax(bounds.max_y - bounds.min_y, 1.0f);
    SceneTransform t;
    t.canvas = canvas;
    // The floor of 1 also covers a canvas smaller than 56 px, whose quotient is negative.
    t.scale = std::fmax(std::fmin(per_x, per_y), 1.0f) * z;
    t.centre_x = (bounds.min_x + bounds.max_x) / 2.0f;
    t.centre_y = (bounds.min_y + bounds.max_y) / 2.0f;
    // The inputs are checked as well as the results, because fmax and fmin above can hide a NaN
    // bound behind a finite scale.
    for (float v : {bounds.min_x, bounds.min_y, bounds.max_x, bounds.max_y, canvas.x, canvas.y, canvas.width,
                    canvas.height, t.scale, t.centre_x, t.centre_y}) {
        if (!finite(v)) return std::nullopt;
    }
    return t;
}

GridLines grid_lines(const WorldBounds& bounds, const SceneTransform& t) {
    const PixelRect& c = t.canvas;
    GridLines out;
    // The canvas spans width / scale metres around a centre inside the bounds, so this range
    // reaches past both canvas edges.
    out.xs = visible_lines(saturate_i32(std::floor(bounds.min_x - c.width / t.scale)),
                           saturate_i32(std::ceil(bounds.max_x + c.width / t.scale)), c.x + c.width * 0.5f,
                           t.centre_x, t.scale, c.x, c.right());
    // The negative step makes rows climb the screen as world y grows, matching to_screen.
    out.ys = visible_lines(saturate_i32(std::floor(bounds.min_y - c.height / t.scale)),
                           saturate_i32(std::ceil(bounds.max_y + c.height / t.scale)), c.y + c.height * 0.5f,
                           t.centre_y, -t.scale, c.y, c.bottom());
    return out;
}

// Needs ascending input. Lines at 10, 11 and 13 become the bands 10 to 12 and 13 to 14, as a line
// starting exactly at the end of a band still joins it.
std::vector<GridBand> grid_bands(const std::vector<float>& lines) {
    std::vector<GridBand> out;
    for (float p : lines) {
        if (!out.empty() && p <= out.back().end) {
            out.back().end = std::max(out.back().end, p + 1.0f);
        } else {
            out.push_back({p, p + 1.0f});
        }
    }
    return out;
}

std::optional<std::pair<ScreenPoint, ScreenPoint>> clip_segment(ScreenPoint a, ScreenPoint b, const PixelRect& r) {
    if (!finite(a) || !finite(b)) return std::nullopt;
    const double x0 = a.x, y0 = a.y;
    const double dx = static_cast<double>(b.x) - x0, dy = static_cast<double>(b.y) - y0;
    double t0 = 0.0, t1 = 1.0;
    // Sides in the order left, right, top, bottom: the point at parameter t is inside side k when
    // t × p[k] <= q[k]. From (0, 0) to (10, 0) with a rectangle spanning x 2 to 6 and y -1 to 1,
    // the left side raises t0 to 0.2 and the right lowers t1 to 0.6, which gives (2, 0) to (6, 0).
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.x, static_cast<double>(r.right()) - x0, y0 - r.y, static_cast<double>(r.bottom()) - y0};
    for (int k = 0; k < 4; ++k) {
        // Parallel to this side: the segment is wholly inside or outside it, and dividing by zero
        // must be avoided. A zero-length segment takes this path for all four sides.
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return std::nullopt;
            continue;
        }
        const double u = q[k] / p[k];
        // A negative p means the segment enters through this side, a positive one that it leaves.
        if (p[k] < 0.0) {
            t0 = std::max(t0, u);
        } else {
            t1 = std::min(t1, u);
        }
        if (t0 > t1) return std::nullopt;
    }
    // An end that was not cut is returned exactly as given, without a rounding trip through
    // doubles.
    const ScreenPoint from = t0 == 0.0 ? a : ScreenPoint{static_cast<float>(x0 + t0 * dx), static_cast<float>(y0 + t0 * dy)};
    const ScreenPoint to = t1 == 1.0 ? b : ScreenPoint{static_cast<float>(x0 + t1 * dx), static_cast<float>(y0 + t1 * dy)};
    return std::pair{from, to};
}

CanvasPlan scene_canvas_plan(const std::optional<SceneFrame>& frame, float zoom, bool show_rays, bool light,
                             const PixelRect& canvas) {
    CanvasPlan plan;
    plan.clip = canvas;
    if (!frame || canvas.width <= 0.0f || canvas.height <= 0.0f) return plan;
    const std::optional<WorldBounds> bounds = fit_bounds(*frame);
    if (!bounds) return plan;
    const std::optional<SceneTransform> t = scene_transform(*bounds, canvas, zoom);
    if (!t) return plan;
    Planner draw(plan);

    const GridLines grid = grid_lines(*bounds, *t);
    for (GridBand b : grid_bands(grid.xs)) draw.rect({b.start, canvas.y, b.end - b.start, canvas.height}, 0.0f, {Slot::Grid});
    for (GridBand b : grid_bands(grid.ys)) draw.rect({canvas.x, b.start, canvas.width, b.end - b.start}, 0.0f, {Slot::Grid});

    const std::optional<RobotPose>& pose = frame->robot_pose;
    const std::optional<ScanFrame>& scan = frame->scan;
    const bool same_frame = pose && scan && scan->frame == pose->frame;
    auto screen = [&t](double x, double y) { return t->to_screen(static_cast<float>(x), static_cast<float>(y)); };

    auto dots = [&] {
        for (const Point& p : scan->points) {
            const ScreenPoint s = screen(p.x, p.y);
            // A 3.2 px square with a corner radius of half its side, which paints as a round dot.
            draw.rect({s.x - 1.6f, s.y - 1.6f, 3.2f, 3.2f}, 1.6f, {Slot::Recorded});
        }
    };
    // Positions that are not finite need no test here: the Planner drops the shapes built from
    // them. With only the yaw not finite, the circle and labels remain and both axis lines vanish.
    auto robot = [&] {
        const ScreenPoint r = screen(pose->x, pose->y);
        // Below about 67 px per metre the 7 px minimum takes over and keeps the robot visible.
        const float radius = std::fmax(0.105f * t->scale, 7.0f);
        const bool on_map = pose->on_map();
        if (on_map) {
            draw.circle(r, radius, SlotColour{Slot::Accent, 0.25f}, SlotColour{Slot::Accent}, false);
        } else {
            draw.circle(r, radius, std::nullopt, SlotColour{Slot::Warning}, true);
        }
        const float length = 0.35f * t->scale;
        const float yaw = static_cast<float>(pose->yaw);
        const float c = std::cos(yaw), s = std::sin(yaw);
        // The robot's forward axis, then its left axis. At yaw 0 the first points right and the
        // second up; the minus signs on y account for the downward screen axis.
        draw.line(r, {r.x + c * length, r.y - s * length}, 2.0f, 0.0f, {Slot::Error});
        draw.line(r, {r.x - s * length, r.y - c * length}, 2.0f, 0.0f, {Slot::Success});
        // Each frame name is a value of its own, so that two right-to-left names keep their order.
        draw.label(display_value(pose->base_frame) + " · " + display_value(pose->frame) + " frame",
                   {r.x + radius + 8.0f, r.y - 18.0f}, 12.0f, {on_map ? Slot::Text : Slot::Warning});
        Shown second = on_map ? "pose " + shown_fixed(pose->x, 2) + ", " + shown_fixed(pose->y, 2) + " m"
                              : Shown("map pose unknown: no map → odom");
        draw.label(std::move(second), {r.x + radius + 8.0f, r.y - 2.0f}, 11.0f, {Slot::SecondaryText});
    };

    if (same_frame) {
        if (show_rays) {
            const ScreenPoint r = screen(pose->x, pose->y);
            const SlotColour ray{Slot::Recorded, light ? 0.30f : 0.16f};
            // Rays go in before the dots and the robot, so that these cover them.
            for (const Point& p : scan->points) draw.line(r, screen(p.x, p.y), 1.0f, 0.0f, ray);
        }
        dots();
        robot();
    } else if (pose && !scan) {
        robot();
    } else if (scan) {
        // Also reached with a pose in another frame: the robot is then left out, as fit_bounds
        // left it out, and the origin of the scan's own coordinates is marked instead.
        dots();
        const ScreenPoint o = screen(0.0, 0.0);
        draw.circle(o, 5.0f, std::nullopt, SlotColour{Slot::SecondaryText}, true);
        draw.label(display_value(scan->sensor_frame) + " (sensor frame)", {o.x + 9.0f, o.y - 8.0f}, 11.0f,
                   {Slot::SecondaryText});
    }

    const float bar_y = canvas.bottom() - 14.0f;
    // The bar is `scale` pixels long, exactly one metre. When zoomed in so far that it leaves the
    // canvas, the line is cut at the edge and its label is dropped.
    draw.line({canvas.x + 14.0f, bar_y}, {canvas.x + 14.0f + t->scale, bar_y}, 2.0f, 0.0f, {Slot::SecondaryText});
    draw.label("1 m", {canvas.x + 14.0f + t->scale + 6.0f, canvas.bottom() - 23.0f}, 11.0f, {Slot::SecondaryText});
    return plan;
}

}  // namespace lw
