/*
 * Checks the geometry that turns a scene frame or a set of timeline lanes into an ordered list of
 * drawing items. For the scene, fit_bounds gives world bounds, scene_transform maps them onto a
 * canvas, and the grid and the picture are placed with that transform. For the timeline, a span
 * gives ticks and an x mapping, and lanes give rows and bars. Most expected values are worked out
 * by hand, while the grid is compared with a slow full loop. The tests share builders but no
 * state, and several index the plan directly, so the order of items matters.
 */
#include "scene/scene_geometry.hpp"
#include "scene/timeline_geometry.hpp"
#include "scene/scene_test_util.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace lw {
namespace {

using test::pose_at;

// The second argument is the frame the points are given in. The sensor frame stays "laser", so
// passing "laser" makes a scan that has not been placed in the map or odom frame.
ScanFrame scan_of(std::vector<Point> points, std::string frame = "map") {
    ScanFrame s;
    s.frame = std::move(frame);
    s.sensor_frame = "laser";
    s.points = std::move(points);
    return s;
}

// Either part may be left out with nullopt, which differs from a scan that is present but has no
// points.
SceneFrame frame_with(std::optional<RobotPose> pose, std::optional<ScanFrame> scan) {
    SceneFrame f;
    f.scene_id = "sc1";
    f.robot_pose = std::move(pose);
    f.scan = std::move(scan);
    return f;
}

// 360 points on a circle of radius 3 m around the origin.
std::vector<Point> ring(double radius = 3.0) {
    std::vector<Point> pts;
    for (int k = 0; k < 360; ++k) {
        const double a = k * 3.14159265358979 / 180.0;
        pts.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return pts;
}

// Returns copies in plan order, so it can be called on a temporary plan and its results can be
// indexed in painting order.
template <class T>
std::vector<T> items_of(const CanvasPlan& plan) {
    std::vector<T> out;
    for (const PlanItem& item : plan.items) {
        if (const T* x = std::get_if<T>(&item)) out.push_back(*x);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Bounds, scale and zoom.

TEST(FitBounds, TakesThePoseOnlyWithoutAScanOrInTheScansFrame) {
    struct Case {
        const char* name;
        SceneFrame frame;
        std::optional<WorldBounds> want;
    };
    // The bounds get 0.5 m on each side: x from 0 to 4 becomes -0.5 to 4.5. In the last case the
    // empty scan still decides the frame, so the odom pose is left out and no bounds remain.
    const std::vector<Case> cases = {
        {"nothing", frame_with(std::nullopt, std::nullopt), std::nullopt},
        {"pose alone", frame_with(pose_at(2.0, -1.0), std::nullopt), WorldBounds{1.5f, -1.5f, 2.5f, -0.5f}},
        {"scan alone", frame_with(std::nullopt, scan_of({{0, 0}, {4, 2}})), WorldBounds{-0.5f, -0.5f, 4.5f, 2.5f}},
        {"pose in the scan's frame", frame_with(pose_at(-3.0, 5.0), scan_of({{0, 0}, {4, 2}})),
         WorldBounds{-3.5f, -0.5f, 4.5f, 5.5f}},
        {"pose in another frame", frame_with(pose_at(-3.0, 5.0, "odom"), scan_of({{0, 0}, {4, 2}}, "map")),
         WorldBounds{-0.5f, -0.5f, 4.5f, 2.5f}},
        {"empty scan, pose in another frame", frame_with(pose_at(1.0, 1.0, "odom"), scan_of({}, "map")), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fit_bounds(c.frame), c.want) << c.name;
}

TEST(SceneTransform, ScaleIsLimitedByTheSmallerSideAndTheZoomIsClamped) {
    // A pose alone fits 1 m × 1 m; a 400 × 300 canvas leaves 344 and 244 px of room.
    const WorldBounds one_metre{1.5f, -1.5f, 2.5f, -0.5f};
    const PixelRect canvas{10, 20, 400, 300};
    struct Case {
        float zoom;
        float scale;
    };
    // The 56 px taken off each canvas dimension leave the height as the limit, 244 px for 1 m.
    // Zoom multiplies that only between 1 and 8: 0.5 counts as 1, 12 gives 8 × 244 = 1952, and NaN
    // counts as 1.
    for (const Case c : {Case{1.0f, 244.0f}, Case{0.5f, 244.0f}, Case{2.0f, 488.0f}, Case{12.0f, 1952.0f},
                         Case{std::numeric_limits<float>::quiet_NaN(), 244.0f}}) {
        const auto t = scene_transform(one_metre, canvas, c.zoom);
        ASSERT_TRUE(t);
        EXPECT_FLOAT_EQ(t->scale, c.scale) << c.zoom;
        EXPECT_FLOAT_EQ(t->centre_x, 2.0f);
        EXPECT_FLOAT_EQ(t->centre_y, -1.0f);
        // The centre of the bounds lands on the canvas centre at every zoom: 10 + 400 / 2 = 210
        // and 20 + 300 / 2 = 170.
        EXPECT_EQ(t->to_screen(2.0f, -1.0f), (ScreenPoint{210.0f, 170.0f}));
    }
    EXPECT_FLOAT_EQ(effective_zoom(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(effective_zoom(12.0f), 8.0f);
    EXPECT_FLOAT_EQ(effective_zoom(3.5f), 3.5f);

    // y grows upwards on screen; a canvas smaller than its margins still gets 1 px/m.
    const auto t = scene_transform(one_metre, canvas, 1.0f);
    // The point lies 1 m right of and 1 m above the centre, so x grows by 244 px and screen y
    // shrinks by 244 px.
    EXPECT_EQ(t->to_screen(3.0f, 0.0f), (ScreenPoint{210.0f + 244.0f, 170.0f - 244.0f}));
    EXPECT_FLOAT_EQ(scene_transform(one_metre, {0, 0, 40, 40}, 1.0f)->scale, 1.0f);
    // Wide content: 20 m across 544 px of room.
    EXPECT_FLOAT_EQ(scene_transform({-10, -1, 10, 1}, {0, 0, 600, 600}, 1.0f)->scale, 544.0f / 20.0f);
}

TEST(SceneTransform, NothingFromBoundsThatAreNotFinite) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(scene_transform({0, 0, inf, 1}, {0, 0, 400, 300}, 1.0f));
    // A width beyond the float range gives 1 px/m around a finite centre.
    const auto wide = scene_transform({-3e38f, 0, 3e38f, 1}, {0, 0, 400, 300}, 1.0f);
    ASSERT_TRUE(wide);
    EXPECT_FLOAT_EQ(wide->scale, 1.0f);
    // Both ends huge and the same sign: the centre overflows.
    EXPECT_FALSE(scene_transform({3e38f, 0, 3.4e38f, 1}, {0, 0, 400, 300}, 1.0f));
}

// ---------------------------------------------------------------------------------------------
// Grid.

// The grid loop as written for the picture: every integer of the widened bounds, kept when
// its 1-px band shows in the canvas.
GridLines brute_grid(const WorldBounds& b, const SceneTransform& t) {
    GridLines out;
    const PixelRect& c = t.canvas;
    // The clamp comes before the cast because converting an out-of-range float to an integer is
    // undefined. The 64-bit result also lets the loops below step past the 32-bit limit without
    // overflow.
    const auto sat = [](float v) -> std::int64_t {
        if (std::isnan(v)) return 0;
        return static_cast<std::int64_t>(std::clamp(v, -2147483648.0f, 2147483647.0f));
    };
    // The bounds are widened by a whole canvas width, converted to metres, on both sides. The grid
    // thus also covers the canvas outside the content.
    for (std::int64_t i = sat(std::floor(b.min_x - c.width / t.scale)); i <= sat(std::ceil(b.max_x + c.width / t.scale)); ++i) {
        // The test compares these floats exactly, so a reordering of this arithmetic that rounds
        // differently can make it fail.
        const float x = c.x + c.width * 0.5f + (static_cast<float>(i) - t.centre_x) * t.scale;
        if (x + 1.0f > c.x && x < c.right()) out.xs.push_back(x);
    }
    for (std::int64_t j = sat(std::floor(b.min_y - c.height / t.scale)); j <= sat(std::ceil(b.max_y + c.height / t.scale)); ++j) {
        const float y = c.y + c.height * 0.5f + (static_cast<float>(j) - t.centre_y) * -t.scale;
        if (y + 1.0f > c.y && y < c.bottom()) out.ys.push_back(y);
    }
    // The y values come out falling, because screen y is flipped, and far from the origin several
    // integers round to the same pixel position. Sorting must come first, as unique removes only
    // neighbours that are equal.
    for (auto* v : {&out.xs, &out.ys}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    return out;
}

TEST(GridLines, SameLinesAsTheFullLoopButOnlyThoseInTheCanvas) {
    const std::vector<SceneFrame> frames = {
        frame_with(pose_at(0.3, 0.2), scan_of(ring())),
        frame_with(pose_at(-250.0, 40.0), scan_of({{-250.0, 40.0}, {-240.0, 45.0}})),
        frame_with(std::nullopt, scan_of({{0, 0}, {1500.0, -900.0}})),
        // Where floats are 2 m apart, many integers share a line.
        frame_with(std::nullopt, scan_of({{3.0e7, -3.0e7}, {3.0e7 + 10.0, -3.0e7 + 4.0}})),
    };
    for (const SceneFrame& f : frames) {
        for (float zoom : {1.0f, 3.0f, 8.0f}) {
            // Every frame in the list has scan points, so there are bounds to dereference here.
            const auto b = fit_bounds(f);
            const auto t = scene_transform(*b, {12, 7, 640, 400}, zoom);
            ASSERT_TRUE(t);
            const GridLines got = grid_lines(*b, *t);
            const GridLines want = brute_grid(*b, *t);
            EXPECT_EQ(got.xs, want.xs) << "zoom " << zoom << " min x " << b->min_x;
            EXPECT_EQ(got.ys, want.ys) << "zoom " << zoom << " min x " << b->min_x;
            // Without this, two empty lists would count as equal and the comparison would prove
            // nothing.
            EXPECT_FALSE(got.xs.empty());
        }
    }
}

TEST(GridLines, OneMetreApartOnWholePixels) {
    // Content 4 m × 4 m on a 456 × 456 canvas: 100 px per metre, centre (0, 0) at (228, 228).
    const WorldBounds b{-2, -2, 2, 2};
    const auto t = scene_transform(b, {0, 0, 456, 456}, 1.0f);
    ASSERT_FLOAT_EQ(t->scale, 100.0f);
    const GridLines g = grid_lines(b, *t);
    // The lines for -2 to 2 m fall at 228 - 200 = 28 up to 428. Those for -3 and 3 m would be at
    // -72 and 528, outside the canvas.
    EXPECT_EQ(g.xs, (std::vector<float>{28, 128, 228, 328, 428}));
    EXPECT_EQ(g.ys, (std::vector<float>{28, 128, 228, 328, 428}));
}

TEST(GridLines, TouchingLinesBecomeOneBand) {
    EXPECT_EQ(grid_bands({}), std::vector<GridBand>{});
    EXPECT_EQ(grid_bands({28, 128, 228}), (std::vector<GridBand>{{28, 29}, {128, 129}, {228, 229}}));
    // Each line covers 1 px. Lines at 3, 4 and 5 touch and give 3 to 6, while 9 and 9.5 overlap
    // and give 9 to 10.5. The gap before 20 starts a new band.
    EXPECT_EQ(grid_bands({3, 4, 5, 9, 9.5f, 20}), (std::vector<GridBand>{{3, 6}, {9, 10.5f}, {20, 21}}));
}

TEST(GridLines, AFarPointCostsNoMoreThanTheCanvasHasPixels) {
    // Content this wide is held at 1 px/m, so a loop over its whole metres would run for a million
    // steps or far more. The line count must follow the canvas size instead.
    for (double far : {1.0e6, 1.0e9, -1.0e9, 1.0e12, 3.0e38}) {
        std::vector<Point> pts = ring();
        pts.push_back({far, far / 2});
        const SceneFrame f = frame_with(pose_at(0, 0), scan_of(pts));
        const auto b = fit_bounds(f);
        const auto t = scene_transform(*b, {0, 0, 1280, 800}, 1.0f);
        if (!t) continue;  // not finite: nothing is planned at all
        const GridLines g = grid_lines(*b, *t);
        EXPECT_LE(g.xs.size(), 1282u) << far;
        EXPECT_LE(g.ys.size(), 802u) << far;
        const CanvasPlan plan = scene_canvas_plan(f, 1.0f, true, false, {0, 0, 1280, 800});
        // At 1 px/m the grid lines touch and merge into one band per direction, which accounts for
        // the 2. The 361 points give at most a ray and a dot each, and the last 8 leave room for
        // robot, labels and scale bar.
        EXPECT_LE(plan.items.size(), 2u + 2 * 362u + 8u) << far;
    }
}

TEST(ScenePlan, NothingFromAPointBeyondTheFloatRange) {
    std::vector<Point> pts = ring();
    pts.push_back({1.0e39, 0.0});  // infinity as a 32-bit float
    const CanvasPlan plan = scene_canvas_plan(frame_with(pose_at(0, 0), scan_of(pts)), 1.0f, true, false, {0, 0, 800, 600});
    // One point out of range empties the whole plan, although the other 360 points could be drawn.
    EXPECT_TRUE(plan.items.empty());
    EXPECT_TRUE(scene_canvas_plan(std::nullopt, 1.0f, true, false, {0, 0, 800, 600}).items.empty());
}

TEST(ClipSegment, CutsToTheRectangleAndKeepsInsideEndsExact) {
    const PixelRect r{0, 0, 100, 50};
    EXPECT_EQ(clip_segment({10, 10}, {20, 30}, r), (std::pair{ScreenPoint{10, 10}, ScreenPoint{20, 30}}));
    // The far end lies a billion pixels to the left. The inside end must come back unchanged and
    // the cut end must sit exactly on the edge, at x = 0.
    const auto cut = clip_segment({50, 25}, {-1.0e9f, 25}, r);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->first, (ScreenPoint{50, 25}));
    EXPECT_EQ(cut->second, (ScreenPoint{0, 25}));
    // This segment is long enough to pass the full height, but its x stays between -10 and -5, so
    // no part of it enters the rectangle.
    EXPECT_FALSE(clip_segment({-10, -10}, {-5, 60}, r));
    EXPECT_FALSE(clip_segment({0, 0}, {std::numeric_limits<float>::infinity(), 0}, r));
}

// ---------------------------------------------------------------------------------------------
// The scene picture.

TEST(ScenePlan, SameFrameWithRaysInPaintingOrder) {
    const SceneFrame f = frame_with(pose_at(0.0, 0.0, "map", 0.0), scan_of({{1, 0}, {0, 1}, {-1, -1}}));
    const CanvasPlan plan = scene_canvas_plan(f, 1.0f, true, true, {0, 0, 456, 456});
    EXPECT_EQ(plan.clip, (PixelRect{0, 0, 456, 456}));
    // Skip the grid, then: 3 rays, 3 dots, the disc, 2 axes, 2 labels, scale bar and its label.
    auto it = std::find_if(plan.items.begin(), plan.items.end(), [](const PlanItem& i) {
        // r is null for an item that is not a rectangle, so the search stops at the first item
        // that is anything other than a grid rectangle.
        const auto* r = std::get_if<PlanRect>(&i);
        return !r || r->colour.slot != Slot::Grid;
    });
    const std::vector<PlanItem> rest(it, plan.items.end());
    // The fixed indices below depend on this count, so a wrong size has to end the test here.
    ASSERT_EQ(rest.size(), 13u);
    for (int k = 0; k < 3; ++k) {
        // std::get throws when the item holds another type, so each access also checks that this
        // kind of item stands at this place.
        const auto& ray = std::get<PlanLine>(rest[k]);
        EXPECT_EQ(ray.colour, (SlotColour{Slot::Recorded, 0.30f}));
        EXPECT_FLOAT_EQ(ray.width, 1.0f);
        EXPECT_EQ(ray.dash, 0.0f);
    }
    for (int k = 3; k < 6; ++k) {
        const auto& dot = std::get<PlanRect>(rest[k]);
        EXPECT_FLOAT_EQ(dot.rect.width, 3.2f);
        EXPECT_FLOAT_EQ(dot.radius, 1.6f);
        EXPECT_EQ(dot.colour.slot, Slot::Recorded);
    }
    const auto& disc = std::get<PlanCircle>(rest[6]);
    EXPECT_EQ(disc.fill, (SlotColour{Slot::Accent, 0.25f}));
    EXPECT_EQ(disc.stroke, (SlotColour{Slot::Accent, 1.0f}));
    EXPECT_FALSE(disc.dashed);
    // Content 3 m wide on 400 px of room: 133.33 px/m, so the disc is 14 px across.
    EXPECT_FLOAT_EQ(disc.radius, std::max(0.105f * (400.0f / 3.0f), 7.0f));
    // Yaw 0: the x axis (Error) points right, the y axis (Success) up.
    const auto& x_axis = std::get<PlanLine>(rest[7]);
    const auto& y_axis = std::get<PlanLine>(rest[8]);
    EXPECT_EQ(x_axis.colour.slot, Slot::Error);
    EXPECT_GT(x_axis.to.x, x_axis.from.x);
    EXPECT_FLOAT_EQ(x_axis.to.y, x_axis.from.y);
    EXPECT_EQ(y_axis.colour.slot, Slot::Success);
    // Screen y grows downwards, so an axis that points up ends at a smaller y than it starts.
    EXPECT_LT(y_axis.to.y, y_axis.from.y);
    EXPECT_FLOAT_EQ(y_axis.to.x, y_axis.from.x);
    EXPECT_EQ(std::get<PlanLabel>(rest[9]).text, "base_link · map frame");
    EXPECT_EQ(std::get<PlanLabel>(rest[9]).colour.slot, Slot::Text);
    EXPECT_EQ(std::get<PlanLabel>(rest[10]).text, "pose 0.00, 0.00 m");
    const auto& bar = std::get<PlanLine>(rest[11]);
    // The scale bar starts 14 px in from the left and bottom edges. Its length is the scale
    // itself, 400 / 3 px, which is what its "1 m" label states.
    EXPECT_EQ(bar.from, (ScreenPoint{14, 456 - 14}));
    EXPECT_FLOAT_EQ(bar.to.x - bar.from.x, 400.0f / 3.0f);
    EXPECT_EQ(std::get<PlanLabel>(rest[12]).text, "1 m");
    EXPECT_EQ(std::get<PlanLabel>(rest[12]).colour.slot, Slot::SecondaryText);
}

TEST(ScenePlan, RaysOnlyWhenAskedAndWithTheRobotInTheScansFrame) {
    // The robot's axes and the scale bar are PlanLines too, so only lines in the Recorded colour
    // are counted as rays.
    const auto lines_of = [](const CanvasPlan& p) {
        std::size_t n = 0;
        for (const PlanLine& l : items_of<PlanLine>(p)) n += l.colour.slot == Slot::Recorded ? 1 : 0;
        return n;
    };
    const PixelRect canvas{0, 0, 500, 400};
    EXPECT_EQ(lines_of(scene_canvas_plan(frame_with(pose_at(0, 0), scan_of(ring())), 1.0f, true, false, canvas)), 360u);
    // Rays are painted before any other line, so the first PlanLine is a ray. The 0.16 here goes
    // with 360 points and a false fourth argument; the three-point test passes true and expects
    // 0.30.
    EXPECT_EQ(items_of<PlanLine>(scene_canvas_plan(frame_with(pose_at(0, 0), scan_of(ring())), 1.0f, true, false, canvas))
                  .front()
                  .colour.alpha,
              0.16f);
    EXPECT_EQ(lines_of(scene_canvas_plan(frame_with(pose_at(0, 0), scan_of(ring())), 1.0f, false, false, canvas)), 0u);
    // Rays are asked for, but the robot is in the map frame and the points in the laser frame. No
    // line can join them, so the count is 0.
    EXPECT_EQ(lines_of(scene_canvas_plan(frame_with(pose_at(0, 0), scan_of(ring(), "laser")), 1.0f, true, false, canvas)),
              0u);
}

TEST(ScenePlan, OdomPoseIsDashedInTheWarningColour) {
    // The scan is in odom as well, so the robot shares its frame and is drawn at all.
    const CanvasPlan plan =
        scene_canvas_plan(frame_with(pose_at(1, 1, "odom"), scan_of(ring(), "odom")), 1.0f, false, false, {0, 0, 500, 400});
    const auto circles = items_of<PlanCircle>(plan);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_FALSE(circles[0].fill);
    EXPECT_EQ(circles[0].stroke, (SlotColour{Slot::Warning, 1.0f}));
    EXPECT_TRUE(circles[0].dashed);
    const auto labels = items_of<PlanLabel>(plan);
    // Two labels belong to the robot and the third to the scale bar. The second one says why there
    // is no map pose, in place of the coordinates.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "base_link · odom frame");
    EXPECT_EQ(labels[0].colour.slot, Slot::Warning);
    EXPECT_EQ(labels[1].text, "map pose unknown: no map → odom");
}

TEST(ScenePlan, ScanInAnotherFrameShowsTheSensorOriginInsteadOfTheRobot) {
    const SceneFrame f = frame_with(pose_at(40.0, 40.0, "map"), scan_of({{0.2, 0.2}, {2, 2}}, "laser"));
    const PixelRect canvas{0, 0, 500, 400};
    const CanvasPlan plan = scene_canvas_plan(f, 1.0f, true, false, canvas);
    const auto circles = items_of<PlanCircle>(plan);
    // The only circle is the marker for the sensor at the origin of the scan's frame. Its radius
    // is fixed at 5 px and does not follow the scale as the robot's disc does.
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_FLOAT_EQ(circles[0].radius, 5.0f);
    EXPECT_TRUE(circles[0].dashed);
    EXPECT_EQ(circles[0].stroke, (SlotColour{Slot::SecondaryText, 1.0f}));
    // The same canvas and zoom as in the plan give the same transform, so the centre can be
    // compared exactly. The bounds start at -0.3 m on both axes, which keeps the origin in view.
    const auto t = scene_transform(*fit_bounds(f), canvas, 1.0f);
    EXPECT_EQ(circles[0].centre, t->to_screen(0, 0));
    const auto labels = items_of<PlanLabel>(plan);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "laser (sensor frame)");
    EXPECT_EQ(labels[0].at, (ScreenPoint{circles[0].centre.x + 9, circles[0].centre.y - 8}));
    // The robot's position (40, 40) does not enter the bounds.
    EXPECT_EQ(fit_bounds(f), (WorldBounds{0.2f - 0.5f, 0.2f - 0.5f, 2.5f, 2.5f}));
}

TEST(ScenePlan, FarPointLeavesOnlyWhatShowsInTheCanvas) {
    std::vector<Point> pts = ring();
    pts.push_back({1.0e9, 0.0});
    const CanvasPlan plan = scene_canvas_plan(frame_with(pose_at(0, 0), scan_of(pts)), 1.0f, true, false, {0, 0, 1280, 800});
    // At 1 px/m the ring and robot are 5e8 px left of the canvas: no ray, dot or disc shows.
    EXPECT_TRUE(items_of<PlanCircle>(plan).empty());
    for (const PlanRect& r : items_of<PlanRect>(plan)) EXPECT_EQ(r.colour.slot, Slot::Grid);
    for (const PlanLine& l : items_of<PlanLine>(plan)) {
        // Lines may reach up to 3 px past the left and right edges. Without clipping, a ray to the
        // far point would extend hundreds of millions of pixels.
        EXPECT_GE(std::min(l.from.x, l.to.x), -3.0f);
        EXPECT_LE(std::max(l.from.x, l.to.x), 1283.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Timeline.

TEST(Timeline, TickStepTable) {
    struct Case {
        double span;
        float step;
    };
    // The step is the smallest table entry that covers the span in ten steps or fewer: 20 / 2 = 10
    // fits, but 21 / 2 does not, so 21 takes 5. Past 6000 the largest step, 600, stays. 10.0000004
    // rounds to 10 as a float and keeps step 1.
    for (const Case c : {Case{10, 1}, Case{10.0000004, 1}, Case{10.5, 2}, Case{20, 2}, Case{21, 5}, Case{50, 5},
                         Case{100, 10}, Case{300, 30}, Case{1200, 120}, Case{6000, 600}, Case{7000, 600}, Case{0, 1}}) {
        EXPECT_EQ(tick_step(timeline_span(c.span)), c.step) << c.span;
    }
}

TEST(Timeline, TicksAreMultiplesOfTheStepUpToTheSpanAndBounded) {
    // A zero, negative or NaN span still gives the one tick at 0.
    EXPECT_EQ(tick_times(timeline_span(0.0)), (std::vector<float>{0.0f}));
    EXPECT_EQ(tick_times(timeline_span(-5.0)), (std::vector<float>{0.0f}));
    EXPECT_EQ(tick_times(timeline_span(std::nan(""))), (std::vector<float>{0.0f}));
    EXPECT_EQ(tick_times(timeline_span(10.5)), (std::vector<float>{0, 2, 4, 6, 8, 10}));
    // 7000 / 600 is 11.67, so the ticks are 0 to 11 times 600: twelve of them, ending at 6600.
    EXPECT_EQ(tick_times(timeline_span(7000)).size(), 12u);
    EXPECT_EQ(tick_times(timeline_span(7000)).back(), 6600.0f);
    // Far past 2^24 steps, and an infinite span: the count stops at the bound.
    for (double huge : {1.0e12, 1.0e30, 1.0e300, std::numeric_limits<double>::infinity()}) {
        const auto ticks = tick_times(timeline_span(huge));
        // This has to be an ASSERT, because ticks[99] below is read without a further check.
        ASSERT_EQ(ticks.size(), max_timeline_ticks) << huge;
        EXPECT_EQ(ticks[99], 99.0f * 600.0f);
    }
}

// A span far past the step table's (a recording of 1e300 s, an infinite one) puts its ticks
// closer than their labels are wide: the labels drawn keep apart, the first one at 0 s.
TEST(Timeline, TickLabelsKeepApartWhateverTheSpan) {
    const PixelRect b{100, 50, 600, 80};
    for (double span : {24.0, 7000.0, 1.0e12, 1.0e300, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(span);
        // With no lanes there are no lane labels, so the labels in the secondary colour that end
        // in "s" are the ticks.
        const CanvasPlan plan = timeline_canvas_plan({}, span, 0.0, b);
        std::vector<PlanLabel> ticks;
        for (const PlanLabel& l : items_of<PlanLabel>(plan))
            if (l.text.str().ends_with("s") && l.colour.slot == Slot::SecondaryText) ticks.push_back(l);
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks.front().text, "0s");
        // A character counts as 6 px, which is 0.6 of a size of 10. After "0s" the next label must
        // start at least 12 px further on, and after "600s" at least 24 px.
        for (std::size_t i = 1; i < ticks.size(); ++i)
            EXPECT_GE(ticks[i].at.x - ticks[i - 1].at.x, 0.6f * 10.0f * static_cast<float>(ticks[i - 1].text.str().size()))
                << ticks[i - 1].text << " and " << ticks[i].text;
    }
}

TEST(Timeline, TimeMappingAndItsInverse) {
    // Lanes 216 px wide at left 100, span 20 s.
    const TimelineBounds tb{1, 100, 50, 216, 80};
    const PixelRect b{100, 50, 216, 80};
    struct Case {
        float x;
        double t;
    };
    // The lanes lose 8 px on each side, so 200 px stand for 20 s and one second is 10 px: 158
    // gives (158 - 108) / 10 = 5. Positions outside, such as 90 and 400, are held at the ends of
    // the span.
    for (const Case c : {Case{108, 0}, Case{208, 10}, Case{308, 20}, Case{400, 20}, Case{90, 0}, Case{158, 5}}) {
        EXPECT_DOUBLE_EQ(*timeline_time(tb, 20.0, c.x), c.t) << c.x;
    }
    for (float t : {0.0f, 2.5f, 10.0f, 20.0f}) EXPECT_FLOAT_EQ(static_cast<float>(*timeline_time(tb, 20.0, timeline_x(b, 20, t))), t);
    // A width of 16 px is used up by the two margins and 10 px is less than them. With nothing to
    // divide by, there is no time to return.
    EXPECT_FALSE(timeline_time({1, 100, 50, 16, 80}, 20.0, 120));
    EXPECT_FALSE(timeline_time({1, 100, 50, 10, 80}, 20.0, 120));
    // A negative span counts as zero, so every position means 0 s, while an infinite span gives no
    // time at all.
    EXPECT_DOUBLE_EQ(*timeline_time(tb, -3.0, 200), 0.0);
    EXPECT_FALSE(timeline_time(tb, std::numeric_limits<double>::infinity(), 200));
}

TEST(Timeline, LaneRowsNeverGoNegative) {
    // 22 px of the height are not lanes: (100 - 22) / 2 = 39, with the first row 6 px below the
    // top. Zero lanes are counted as one, giving 78, and a height of 12 would go negative and is
    // held at 0.
    EXPECT_FLOAT_EQ(lane_rows({0, 10, 100, 100}, 2).height, 39.0f);
    EXPECT_FLOAT_EQ(lane_rows({0, 10, 100, 100}, 2).top, 16.0f);
    EXPECT_FLOAT_EQ(lane_rows({0, 10, 100, 100}, 0).height, 78.0f);
    EXPECT_FLOAT_EQ(lane_rows({0, 10, 100, 12}, 3).height, 0.0f);
}

// The side picks the colour: 1 is drawn in SideA and 2 in SideB. The label is the same for each
// lane made here.
SceneLane bins_lane(std::vector<std::uint64_t> counts, double bin_s = 1.0, std::uint8_t side = 0) {
    SceneLane l;
    l.label = "/scan · 10 msgs";
    l.marks = SceneLane::Bins{std::move(counts)};
    l.bin_s = bin_s;
    l.side = side;
    return l;
}

TEST(Timeline, RateScaleAndBars) {
    // The scale never falls below this small value, so bars can be divided by it even when there
    // is no lane or every count is zero.
    EXPECT_FLOAT_EQ(lane_rate_scale({}), 0.000001f);
    EXPECT_FLOAT_EQ(lane_rate_scale({bins_lane({0, 0})}), 0.000001f);
    // Rates are counts divided by the bin width, and the highest over all lanes wins: 8 / 2 = 4
    // loses to 3 / 0.5 = 6.
    EXPECT_FLOAT_EQ(lane_rate_scale({bins_lane({2, 8}, 2.0), bins_lane({3}, 0.5)}), 6.0f);
    // 1 / 1e-7 would be 1e7. The expected 1e6 shows that the bin width is not taken below 1e-6.
    EXPECT_FLOAT_EQ(lane_rate_scale({bins_lane({1}, 1e-7)}), 1e6f);
    // A bin width that is zero, negative or not finite keeps its lane out of the scale and gives
    // it no bars.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_FLOAT_EQ(lane_rate_scale({bins_lane({5}, bad)}), 0.000001f) << bad;
        EXPECT_TRUE(lane_bars(bins_lane({5}, bad), {0, 0, 216, 100}, 20, 5, 6, 40).empty()) << bad;
    }

    // 216 px wide: inner width 200, span 20 s, bins of 1 s: 10 px per bin.
    const PixelRect b{0, 0, 216, 100};
    const auto bars = lane_bars(bins_lane({4, 0, 2}), b, 20, 4, 6, 40);
    ASSERT_EQ(bars.size(), 2u);
    // The first count equals the scale of 4, so its bar has the full height of 40 - 17 = 23 and
    // stands 2 px above the row's end. Each bar starts 0.5 px into its 10 px bin and is 1.5 px
    // narrower. The empty second bin gives no bar, so bars[1] is the third bin at 8 + 20 + 0.5.
    EXPECT_EQ(bars[0], (PixelRect{8.5f, 6 + 40 - 2 - 23, 8.5f, 23}));
    EXPECT_FLOAT_EQ(bars[1].x, 28.5f);
    EXPECT_FLOAT_EQ(bars[1].height, 11.5f);
    // Narrow bins still give bars of 1 px; a lane lower than 17 px gives bars of no height.
    EXPECT_FLOAT_EQ(lane_bars(bins_lane({1}, 0.01), b, 20, 100, 6, 40)[0].width, 1.0f);
    EXPECT_FLOAT_EQ(lane_bars(bins_lane({1}), b, 20, 1, 6, 10)[0].height, 0.0f);
    // Bins past the right end are not issued.
    EXPECT_EQ(lane_bars(bins_lane(std::vector<std::uint64_t>(10000, 1)), b, 20, 1, 6, 40).size(), 21u);
}

TEST(Timeline, PlanOrderColoursAndClip) {
    SceneLane first_seen;
    first_seen.label = "A TF map → odom · from T+2.00 s";
    first_seen.marks = SceneLane::FirstSeen{2.0};
    first_seen.side = 1;
    SceneLane missing;
    missing.label = "B TF map → odom · never published";
    missing.warn = true;
    missing.side = 2;
    const PixelRect b{100, 50, 216, 104};
    const CanvasPlan plan = timeline_canvas_plan({bins_lane({3}, 1.0, 2), first_seen, missing}, 20.0, 10.0, b);
    EXPECT_EQ(plan.clip, b);
    // Lane 0: separator, one bar (B colour), label; lane 1: separator, first-seen, label; lane 2:
    // separator, dashed line, label; 11 ticks; the cursor.
    ASSERT_EQ(plan.items.size(), 3u + 3u + 3u + 11u + 1u);
    // Each row is (104 - 22) / 3 px high and the first starts at 50 + 6 = 56, which the expected y
    // values below build on.
    const float h = (104 - 22) / 3.0f;
    EXPECT_EQ(std::get<PlanRect>(plan.items[0]), (PlanRect{{108, 56 + h - 1, 200, 1}, 0, {Slot::Border}}));
    EXPECT_EQ(std::get<PlanRect>(plan.items[1]).colour.slot, Slot::SideB);
    EXPECT_EQ(std::get<PlanLabel>(plan.items[2]).colour.slot, Slot::SideB);
    EXPECT_EQ(std::get<PlanLabel>(plan.items[2]).at, (ScreenPoint{112, 57}));
    const auto& seen = std::get<PlanRect>(plan.items[4]);
    // The lane is first seen at 2 s, so the bar starts at 108 + 2 × 10 = 128 and runs 180 px to
    // the end of the lanes at 308.
    EXPECT_EQ(seen, (PlanRect{{128, 56 + h + h / 2, 180, 7}, 3, {Slot::SideA}}));
    EXPECT_EQ(std::get<PlanLabel>(plan.items[5]).colour.slot, Slot::SideA);
    const auto& dashed = std::get<PlanLine>(plan.items[7]);
    EXPECT_EQ(dashed.dash, 6.0f);
    EXPECT_EQ(dashed.width, 2.0f);
    EXPECT_EQ(dashed.colour.slot, Slot::Warning);
    // A lane without marks gets a line across the whole span, from 108 to 308, at the middle of
    // the third row plus 4 px.
    EXPECT_EQ(dashed.from, (ScreenPoint{108, 56 + 2 * h + h / 2 + 4}));
    EXPECT_EQ(dashed.to.x, 308);
    EXPECT_EQ(std::get<PlanLabel>(plan.items[8]).colour.slot, Slot::Warning);
    const auto& tick0 = std::get<PlanLabel>(plan.items[9]);
    EXPECT_EQ(tick0.text, "0s");
    // Tick labels start 4 px left of their time, so 0 s at 108 gives 104, and sit 14 px above the
    // lower edge.
    EXPECT_EQ(tick0.at, (ScreenPoint{104, 50 + 104 - 14}));
    EXPECT_EQ(std::get<PlanLabel>(plan.items[19]).text, "20s");
    // The cursor at 10 s lies at 208 and is 2 px wide, so its rectangle starts at 207. It is 104 -
    // 16 = 88 px high. As the last item it is painted over everything else.
    EXPECT_EQ(std::get<PlanRect>(plan.items[20]), (PlanRect{{207, 52, 2, 88}, 0, {Slot::Warning}}));
}

TEST(Timeline, NoLanesAndAZeroSpanLeaveOneTickAndTheCursorAtTheStart) {
    const CanvasPlan plan = timeline_canvas_plan({}, 0.0, 0.0, {0, 0, 300, 60});
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(std::get<PlanLabel>(plan.items[0]).text, "0s");
    // A zero span puts the cursor at the left end of the lanes, 8 px in, less half its width: 7.
    // Its height is 60 - 16 = 44.
    EXPECT_EQ(std::get<PlanRect>(plan.items[1]).rect, (PixelRect{7, 2, 2, 44}));
    // A canvas lower than 22 px: nothing of negative height.
    const CanvasPlan tiny = timeline_canvas_plan({bins_lane({3, 4})}, 10.0, 1.0, {0, 0, 300, 12});
    // At 12 px high, the row height of 12 - 22 and the cursor height of 12 - 16 are both below
    // zero, so such rectangles must not reach the plan.
    for (const PlanRect& r : items_of<PlanRect>(tiny)) EXPECT_GT(r.rect.height, 0.0f);
}

}  // namespace
}  // namespace lw
