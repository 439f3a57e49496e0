// The whole window in Replay and Compare with a scan, in both themes. With LW_SCREENSHOT_DIR
// set, each grab is saved there as a PNG for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "theme_restore.hpp"
#include "core/theme.hpp"
#include "scene_fixture.hpp"
#include "views/window.hpp"

namespace lw {
namespace {

using namespace std::chrono_literals;

// Casts one ray per degree from (0.4, -0.2), the position prepare gives side A's pose, and returns
// the 360 hit points in angle order.
std::vector<Point> room_scan(double wobble) {
    std::vector<Point> pts;
    for (int k = 0; k < 360; ++k) {
        const double a = k * M_PI / 180.0;
        // The 1e-6 floor below keeps a ray parallel to a wall from dividing by zero. At k = 0 the
        // side walls lie 3.0 away and the others 2,000,000, so r is 3.0 and the point is (3.4,
        // -0.2).
        const double c = std::cos(a), s = std::sin(a);
        // A 6 m × 4 m room seen from near its middle, with a pillar.
        double r = std::min(3.0 / std::max(std::abs(c), 1e-6), 2.0 / std::max(std::abs(s), 1e-6));
        // Rays 41 to 54 stop at the pillar. At 45 degrees the wall is about 2.83 away, so 1.2 is
        // nearer; a wobble of 0.5 moves the pillar out to 1.7.
        if (k > 40 && k < 55) r = 1.2 + wobble;
        pts.push_back({0.4 + r * c, -0.2 + r * s});
    }
    return pts;
}

void prepare(Workbench& wb, bool compare) {
    test::connect(wb);
    wb.connection.workspace->source_scope = "workcell/slice";
    const Instant now = SteadyClock::now();
    test::ready_with_frame(wb, now,
                           test::frame_with(test::pose_at(0.4, -0.2, "map", 0.6), test::scan_of(room_scan(0.0))), 24.0);
    wb.scenes.scene_a.playback_cursor = 7.25;
    // This dereferences the frame and its scan, so it has to come after ready_with_frame.
    wb.scenes.scene_a.current_frame->scan->age_s = 0.05;
    if (!compare) return;
    wb.scenes.view_mode = Mode::Compare;
    set_scene_selection_at_arm(wb.scenes.scene_b, wb.scenes.scene_a.run_job_id, wb.scenes.scene_a.run_label, wb.scenes.scene_a.arms, 1, now);
    SceneSummary b = test::ready_summary(18.0, "sc2");
    b.tf.reset();
    b.topics[0].count = 12;
    // The bins add up to the count set above: 2 + 0 + 0 + 6 + 4 = 12. Change both together.
    b.topics[0].bins = std::vector<std::uint64_t>{2, 0, 0, 6, 4};
    wb.scenes.scene_b.prepared_summary = b;
    wb.scenes.scene_b.status = {ScenePhase::Ready, "ready"};
    // The id sc2 is the one given to side B's summary, so frame and summary name the same scene.
    wb.scenes.scene_b.current_frame =
        test::frame_with(test::pose_at(0.1, 0.3, "odom", -0.3), test::scan_of(room_scan(0.5), "odom"), "sc2");
    wb.scenes.scene_b.playback_cursor = 7.25;
}

QImage grab_window(bool compare, bool light) {
    // Created before the theme is switched, so the theme it keeps is the one in force before this
    // grab.
    const test::ThemeRestore restore;
    test::use_light_theme(light);
    auto wb = build_workbench(false, [](std::string_view) { return std::optional<std::string>(); });
    prepare(*wb, compare);
    auto* window = new Window(wb);
    window->resize(1440, 900);
    window->show();
    window->render_now();
    // Delivers the events that showing and the first render queued, so the second render works on
    // a window that has handled them.
    QApplication::processEvents();
    window->render_now();
    const QImage image = window->grab().toImage();
    window->close();
    QApplication::processEvents();
    return image;
}

TEST(Screenshots, ReplayAndCompareInBothThemes) {
    const char* dir = std::getenv("LW_SCREENSHOT_DIR");
    for (bool compare : {false, true}) {
        for (bool light : {false, true}) {
            const QImage image = grab_window(compare, light);
            ASSERT_FALSE(image.isNull());
            EXPECT_GE(image.width(), 1000);
            // Without the directory the grabs are still made and checked; only the saving is
            // skipped.
            if (dir) {
                const QString name = QStringLiteral("%1/scene-%2-%3.png")
                                         .arg(QString::fromUtf8(dir), compare ? QStringLiteral("compare") : QStringLiteral("replay"),
                                              light ? QStringLiteral("light") : QStringLiteral("dark"));
                EXPECT_TRUE(image.save(name));
            }
        }
    }
}

}  // namespace
}  // namespace lw
