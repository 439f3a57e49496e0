// The two canvases painted into images: pixels at the places the drawing rules fix.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "scene/timeline_geometry.hpp"
#include "scene_fixture.hpp"
#include "views/home/canvas_paint.hpp"

namespace lw::views {
namespace {

using test::frame_with;
using test::pose_at;
using test::scan_of;

QColor rgb(const Palette& p, Slot slot) { return slot_colour(p, SlotColour{slot}); }

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QColor blend(QColor under, QColor over, double alpha) {
    return QColor::fromRgbF(static_cast<float>(under.redF() * (1 - alpha) + over.redF() * alpha),
                            static_cast<float>(under.greenF() * (1 - alpha) + over.greenF() * alpha),
                            static_cast<float>(under.blueF() * (1 - alpha) + over.blueF() * alpha));
}

// A canvas of `w` × `h` on the panel background, painted by `paint`.
template <class Paint>
QImage painted(int w, int h, const Palette& palette, Paint paint) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(rgb(palette, Slot::PanelBackground));
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}

QImage scene(const std::optional<SceneFrame>& frame, const Palette& palette = dark_palette, bool rays = true) {
    return painted(456, 456, palette, [&](QPainter& p) {
        paint_scene_view(p, QApplication::font(), palette, &palette == &light_palette, frame, 1.0f, rays,
                         QRectF(0, 0, 456, 456));
    });
}

TEST(SceneCanvasPixels, GridLinesOneMetreApart) {
    // Content −2..2 m on 456 px: 100 px per metre, lines at x = 28, 128, 228, …
    const QImage image = scene(frame_with(std::nullopt, scan_of({{-1.5, -1.5}, {1.5, 1.5}})));
    for (const Palette* palette : {&dark_palette}) {
        EXPECT_EQ(QColor(image.pixel(28, 4)), rgb(*palette, Slot::Grid));
        EXPECT_EQ(QColor(image.pixel(128, 4)), rgb(*palette, Slot::Grid));
        EXPECT_EQ(QColor(image.pixel(78, 4)), rgb(*palette, Slot::PanelBackground));
        EXPECT_EQ(QColor(image.pixel(4, 328)), rgb(*palette, Slot::Grid));
    }
}

TEST(SceneCanvasPixels, RobotDiscByFrame) {
    // A pose alone: 1 m across 400 px, a disc of radius 42 px at the centre (228, 228).
    for (const Palette* palette : {&dark_palette, &light_palette}) {
        const QImage on_map = scene(frame_with(pose_at(0, 0, "map"), std::nullopt), *palette);
        const QColor inside = on_map.pixel(210, 250);
        EXPECT_LT(distance(inside, blend(rgb(*palette, Slot::PanelBackground), rgb(*palette, Slot::Accent), 0.25)), 12);
        EXPECT_LT(distance(QColor(on_map.pixel(269, 229)), rgb(*palette, Slot::Accent)), 40);

        const QImage on_odom = scene(frame_with(pose_at(0, 0, "odom"), std::nullopt), *palette);
        EXPECT_EQ(QColor(on_odom.pixel(210, 250)), rgb(*palette, Slot::PanelBackground));
        // The dashed outline starts with a dash at angle 0.
        EXPECT_LT(distance(QColor(on_odom.pixel(269, 229)), rgb(*palette, Slot::Warning)), 40);
    }
}

TEST(SceneCanvasPixels, HeadingAxesAtYawZero) {
    const QImage image = scene(frame_with(pose_at(0, 0, "map", 0.0), std::nullopt));
    // 0.35 m = 140 px: the x axis (Error) to the right, the y axis (Success) upwards.
    EXPECT_LT(distance(QColor(image.pixel(228 + 100, 228)), rgb(dark_palette, Slot::Error)), 30);
    EXPECT_LT(distance(QColor(image.pixel(228, 228 - 100)), rgb(dark_palette, Slot::Success)), 30);
}

TEST(SceneCanvasPixels, DashedSensorFrameMarker) {
    // Scan in "laser", pose in "map": the origin gets a dashed circle of radius 5 in SecondaryText.
    const SceneFrame f = frame_with(pose_at(9, 9, "map"), scan_of({{0.5, 0.5}, {1.0, 1.0}}, "laser"));
    const auto t = scene_transform(*fit_bounds(f), {0, 0, 456, 456}, 1.0f);
    const ScreenPoint o = t->to_screen(0, 0);
    const QImage image = scene(f);
    int on = 0, off = 0;
    for (int k = 0; k < 64; ++k) {
        const double a = k * 2 * M_PI / 64;
        const QColor c = image.pixel(static_cast<int>(std::floor(o.x + 5 * std::cos(a))),
                                     static_cast<int>(std::floor(o.y + 5 * std::sin(a))));
        if (distance(c, rgb(dark_palette, Slot::SecondaryText)) < 90) ++on;
        if (distance(c, rgb(dark_palette, Slot::PanelBackground)) < 40 || distance(c, rgb(dark_palette, Slot::Grid)) < 40) ++off;
    }
    EXPECT_GT(on, 8);
    EXPECT_GT(off, 4);  // the gaps
}

TEST(SceneCanvasPixels, NothingFromAFrameOfInfiniteExtent) {
    std::vector<Point> pts{{0, 0}, {1.0e39, 0}};
    const QImage image = scene(frame_with(pose_at(0, 0), scan_of(pts)));
    for (int x : {0, 100, 228, 455}) EXPECT_EQ(QColor(image.pixel(x, 228)), rgb(dark_palette, Slot::PanelBackground));
}

SceneLane bins(std::uint8_t side) {
    SceneLane l;
    l.label = "/scan · 10 msgs";
    l.marks = SceneLane::Bins{{0, 0, 5, 5, 0, 0, 0, 0, 0, 0}};
    l.bin_s = 1.0;
    l.side = side;
    return l;
}

TEST(TimelineCanvasPixels, CursorColumnAndBarColoursBySide) {
    const PixelRect b{0, 0, 300, 172};
    const std::vector<SceneLane> lanes{bins(0), bins(1), bins(2)};
    for (const Palette* palette : {&dark_palette, &light_palette}) {
        const QImage image = painted(300, 172, *palette, [&](QPainter& p) {
            paint_timeline_lanes(p, QApplication::font(), *palette, lanes, 10.0, 5.0, QRectF(0, 0, 300, 172));
        });
        // x(5) = 8 + 0.5 × 284 = 150: a 2 px column from y 2 to 172 − 14.
        EXPECT_EQ(QColor(image.pixel(149, 40)), rgb(*palette, Slot::Warning));
        EXPECT_EQ(QColor(image.pixel(150, 150)), rgb(*palette, Slot::Warning));
        EXPECT_NE(QColor(image.pixel(152, 40)), rgb(*palette, Slot::Warning));
        const LaneRows rows = lane_rows(b, lanes.size());
        const float rate = lane_rate_scale(lanes);
        const Slot side_slots[3] = {Slot::Recorded, Slot::SideA, Slot::SideB};
        for (std::size_t i = 0; i < 3; ++i) {
            const float top = rows.top + static_cast<float>(i) * rows.height;
            const auto bars = lane_bars(lanes[i], b, timeline_span(10.0), rate, top, rows.height);
            ASSERT_EQ(bars.size(), 2u);
            const PixelRect r = bars[0];
            EXPECT_EQ(QColor(image.pixel(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.bottom() - 2))),
                      rgb(*palette, side_slots[i]))
                << i;
        }
    }
}

TEST(TimelineCanvasPixels, ClippedToItsBounds) {
    // Lanes in the right half of the image: nothing lands left of it, even a first-seen bar
    // that starts before the recording.
    SceneLane early;
    early.label = "TF map → odom · from T+-50.00 s";
    early.marks = SceneLane::FirstSeen{-50.0};
    const QImage image = painted(400, 120, dark_palette, [&](QPainter& p) {
        paint_timeline_lanes(p, QApplication::font(), dark_palette, {early}, 10.0, -3.0, QRectF(200, 0, 200, 120));
    });
    for (int x = 0; x < 200; x += 5)
        for (int y = 0; y < 120; y += 5) ASSERT_EQ(QColor(image.pixel(x, y)), rgb(dark_palette, Slot::PanelBackground)) << x << "," << y;
}

// The labels of `plan` that run past its clip's right edge.
std::vector<PlanLabel> labels_past_the_edge(const CanvasPlan& plan) {
    std::vector<PlanLabel> out;
    const float right = plan.clip.x + plan.clip.width;
    for (const PlanItem& item : plan.items)
        if (const auto* label = std::get_if<PlanLabel>(&item)) {
            QFont font(QApplication::font());
            font.setPixelSize(static_cast<int>(std::lround(label->size)));
            const double width = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(label->text.str()));
            if (label->at.x < right && label->at.x + width > right) out.push_back(*label);
        }
    return out;
}

// A label that runs past the panel's edge is cut there: inside the panel every pixel is what
// the same plan paints with its clip widened to the whole image (so nothing was shortened or
// replaced), and beyond the edge nothing is painted.
void expect_cut_at_the_edge(const CanvasPlan& plan, int width, int height) {
    CanvasPlan wide = plan;
    wide.clip = PixelRect{0, 0, static_cast<float>(width), static_cast<float>(height)};
    const auto paint = [&](const CanvasPlan& which) {
        return painted(width, height, dark_palette,
                       [&](QPainter& p) { paint_plan(p, QApplication::font(), dark_palette, which); });
    };
    const QImage cut = paint(plan);
    const QImage whole = paint(wide);
    const int right = static_cast<int>(plan.clip.x + plan.clip.width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x < right)
                ASSERT_EQ(cut.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
            else
                ASSERT_EQ(QColor(cut.pixel(x, y)), rgb(dark_palette, Slot::PanelBackground)) << x << "," << y;
        }
}

TEST(CanvasLabels, TheTimelineEndTickIsCutByThePanelEdge) {
    // Ten seconds on 300 px: the last tick's "10s" starts at x(10) − 4 = 288, 12 px from the edge.
    const CanvasPlan plan = timeline_canvas_plan({bins(1)}, 10.0, 2.0, PixelRect{0, 0, 300, 172});
    const auto past = labels_past_the_edge(plan);
    ASSERT_EQ(past.size(), 1u);
    EXPECT_EQ(past[0].text, "10s");
    EXPECT_FLOAT_EQ(past[0].at.x, 288.0f);
    expect_cut_at_the_edge(plan, 360, 172);
}

TEST(CanvasLabels, TheRobotLabelIsCutByThePanelEdge) {
    // A pose alone on a 300 px wide canvas: the label starts right of the disc and runs past the edge.
    const CanvasPlan plan =
        scene_canvas_plan(frame_with(pose_at(0, 0, "map"), std::nullopt), 1.0f, false, false, PixelRect{0, 0, 300, 456});
    const auto past = labels_past_the_edge(plan);
    ASSERT_EQ(past.size(), 1u);
    EXPECT_EQ(past[0].text, "base_link · map frame");
    expect_cut_at_the_edge(plan, 460, 456);
}

}  // namespace
}  // namespace lw::views
