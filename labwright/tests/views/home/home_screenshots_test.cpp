// The home screen in Replay with the palette, Compare with the runs sheet, and Live, as painted:
// the selected mode is drawn in its slot, the palette holds the query, the runs sheet marks the
// run that scene A shows. With LW_SCREENSHOT_DIR set each picture is saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>

#include "core/workbench.hpp"
#include "views/home/command_palette.hpp"
#include "views/kit/kit.hpp"
#include "views/window.hpp"
#include "workflow/click_listeners.hpp"
#include "workflow/home_overlays.hpp"
#include "workflow/launchers.hpp"

namespace lw::test {
namespace {

// One Workbench is filled by hand, shown in one window and then changed in place from Replay to
// Compare to Live, so each stage inherits what the one before left and the order of steps matters.
// The test writes to the workbench directly, and save() renders that change before any painted
// pixel is checked. Selection is judged from grabbed pixels, by comparing them with the theme's
// chip colour, not from widget properties. Rendering and checks run whether or not pictures are
// written.
void fill(Workbench& wb) {
    wb.connection.link = ServiceLink::Connected;
    wb.connection.label = "connected · local service";
    wb.connection.workspace = Workspace{"slice-lab", "s1", "e1", "robot/src/nav", "local"};
    const char* ops[] = {"canonical_gate", "paired_simulation", "slice_preflight", "focused_check"};
    const JobState states[] = {JobState::Succeeded, JobState::Running, JobState::Failed, JobState::Canceled};
    // Operations and states cycle in step: i = 5 gives run1005, paired_simulation, Running.
    // created_at falls by 5000 per row, so the list runs newest first.
    for (int i = 0; i < 12; ++i) {
        JobSummary j;
        j.id = "run" + std::to_string(1000 + i) + "-7c1e-4f";
        j.operation = ops[i % 4];
        j.state = states[i % 4];
        j.created_at = 1.7e9 - i * 5000.0;
        wb.runs.list.push_back(j);
    }
    wb.runs.next_cursor = "c2";
    SceneSummary s;
    s.status = "ready";
    s.duration_s = 61.26;
    s.recording = SceneRecording{"p", "h", 12'345'678, "ok"};
    s.topics = {SceneTopic{}};
    s.topics[0].topic = "/scan";
    s.topics[0].count = 612;
    s.not_recorded = {"/tf", "/odom"};
    wb.scenes.scene_a.prepared_summary = s;
    // The id is copied from list row 1, run1001, so the runs sheet has a row to mark; the label
    // names the same run.
    wb.scenes.scene_a.run_job_id = wb.runs.list[1].id;
    wb.scenes.scene_a.run_label = "Paired simulation · run1001";
    wb.scenes.scene_a.arms = {{"healthy_known_good", 7}, {"frozen_failing_baseline", 7}, {"candidate", 9}};
    wb.scenes.scene_a.status = {ScenePhase::Ready, "ready"};
    wb.workflow.current_candidate = Candidate{};
}

void save(Window* w, const char* name) {
    // Events queued by the first render are delivered before the second, so the grab shows the
    // settled state.
    w->render_now();
    QApplication::processEvents();
    w->render_now();
    if (const char* dir = std::getenv("LW_SCREENSHOT_DIR"))
        w->grab().toImage().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

QImage painted(Window* w, const char* id) {
    auto* widget = w->findChild<QWidget*>(QString::fromLatin1(id));
    // EXPECT is used because ASSERT cannot return from a function with a result. A missing widget
    // records a failure and yields a null image.
    EXPECT_NE(widget, nullptr) << id;
    return widget ? widget->grab().toImage() : QImage();
}

// The mode button as painted: selected ones have the active chip background.
bool drawn_selected(Window* w, const char* mode) {
    const QImage image = painted(w, mode);
    return !image.isNull() && QColor(image.pixel(1, 1)) == kit::colour(Slot::ActiveChipBackground);
}

// The match is exact and one pixel is enough; a null image has no rows and gives false.
bool shows_colour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour) return true;
    return false;
}

TEST(HomeScreenshots, ReplayCompareLive) {
    auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
    fill(*wb);
    Window* w = open_window(wb, WindowOptions{WindowSize{1400, 860}});
    save(w, "home-replay");
    EXPECT_TRUE(drawn_selected(w, "mode-replay"));
    EXPECT_FALSE(drawn_selected(w, "mode-compare"));
    dispatch_click(*wb, *w, "palette-open");
    w->render_now();
    auto* palette = w->findChild<CommandPaletteSection*>("palette-overlay");
    QTest::keyClicks(palette->query(), "run");
    save(w, "home-replay-palette");
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->query()->text(), "run");
    close_overlay(wb->panes, *w);

    wb->scenes.view_mode = Mode::Compare;
    wb->scenes.scene_b.run_job_id = wb->scenes.scene_a.run_job_id;
    wb->scenes.scene_b.arms = wb->scenes.scene_a.arms;
    // B shares A's run and arms, and index 1 picks frozen_failing_baseline with seed 7.
    wb->scenes.scene_b.arm_index = 1;
    wb->scenes.scene_b.prepared_summary = wb->scenes.scene_a.prepared_summary;
    save(w, "home-compare");
    EXPECT_TRUE(drawn_selected(w, "mode-compare"));
    EXPECT_FALSE(drawn_selected(w, "mode-replay"));
    wb->panes.overlay = HomeOverlay::RunsSheet;
    save(w, "home-compare-runs");
    EXPECT_TRUE(shows_colour(painted(w, "runs-rows"), kit::colour(Slot::ActiveChipBackground)));
    // The sheet is closed here so that it does not cover the Live picture.
    wb->panes.overlay = HomeOverlay::None;

    wb->scenes.view_mode = Mode::Live;
    wb->job.current_job_id = "0123456789abcdef0123";
    wb->job.live_watch.phase = JobPhase::Running;
    wb->job.live_watch.owned = true;
    // For i = 3 the event is {103.0, "collecting", 3}; only 2 and 8 get other texts.
    for (std::uint64_t i = 1; i <= 8; ++i)
        wb->job.live_watch.events.push_back({100.0 + static_cast<double>(i), i == 2 ? "running" : i == 8 ? "canceled" : "collecting", i});
    save(w, "home-live");
    EXPECT_TRUE(drawn_selected(w, "mode-live"));
    EXPECT_FALSE(drawn_selected(w, "mode-compare"));
    w->close();
}

}  // namespace
}  // namespace lw::test
