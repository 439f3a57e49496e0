// One paint of the scene canvas at 1280 × 800: a 360-point scan with rays, and the same scan
// with one point a million kilometres away (which must cost no more than 1.5 × the first).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

#include "core/theme.hpp"
#include "views/home/canvas_paint.hpp"

namespace {

lw::SceneFrame scan_frame(bool far_point) {
    lw::SceneFrame f;
    f.scene_id = "sc1";
    lw::RobotPose pose;
    pose.frame = "map";
    pose.base_frame = "base_link";
    pose.x = 0.2;
    pose.y = -0.1;
    pose.yaw = 0.4;
    f.robot_pose = pose;
    lw::ScanFrame scan;
    scan.frame = "map";
    scan.sensor_frame = "laser";
    for (int k = 0; k < 360; ++k) {
        const double a = k * 3.14159265358979 / 180.0;
        // Five lobes around the circle, with the range between 1.7 and 3.3 m: at k = 18, sin(90°)
        // = 1 gives r = 3.3.
        const double r = 2.5 + 0.8 * std::sin(5 * a);
        scan.points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // Replaces the last point instead of adding one, so both scans hold 360 points and differ only
    // in that one's distance.
    if (far_point) scan.points.back() = {1.0e9, 0.0};
    f.scan = scan;
    return f;
}

void paint_once(benchmark::State& state, bool far_point) {
    // Built once, before the loop, so making the scan is not part of the timed work; each
    // iteration times the black fill and the paint.
    const std::optional<lw::SceneFrame> frame = scan_frame(far_point);
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const QFont font = QApplication::font();
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        lw::views::paint_scene_view(painter, font, lw::dark_palette, false, frame, 1.0f, true, QRectF(0, 0, 1280, 800));
        // Ends painting before the pixels are read; the image outlives each iteration's painter.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_SceneCanvas_Scan360WithRays(benchmark::State& state) { paint_once(state, false); }
void BM_SceneCanvas_Scan360WithRays_OnePointAt1e9m(benchmark::State& state) { paint_once(state, true); }

BENCHMARK(BM_SceneCanvas_Scan360WithRays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneCanvas_Scan360WithRays_OnePointAt1e9m)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Must run before QApplication is constructed, which picks the platform then. A platform
    // already set in the environment is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
