// The home screen's sections in a real window under the offscreen platform, driven by element
// id against the scripted local service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

#include "fixtures.hpp"
#include "core/theme.hpp"
#include "scripted_service.hpp"
#include "views/home/command_palette.hpp"
#include "views/home/home_page.hpp"
#include "views/kit/kit.hpp"
#include "views/home/runs_sheet.hpp"
#include "views/window.hpp"

namespace lw::test {
namespace {

// Each test gets its own scripted service and window, writes state into the workbench or clicks a
// button by object name, and then reads back the widgets, the workbench or both. SetUp has to
// prepare the service's answers and point the socket variable at it before the window opens. After
// state is written by hand, an explicit render_now() brings the widgets up to date, while the
// workbench can be checked right after a click. Results that arrive later are awaited with a time
// limit. Clean-up covers whatever windows a test opened, not just the first.
class HomeWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::answer_everything(service_);
        ::setenv("QUORVELIN_SOCKET", service_.socket_path().c_str(), 1);
        window_ = open(false);
    }
    void TearDown() override {
        for (Window* w : Window::open_windows()) {
            w->close();
        }
        // Events queued by the closes are delivered while service_ still exists, since the
        // fixture's members are destroyed after TearDown.
        QApplication::processEvents();
    }
    Window* open(bool read_only) {
        auto wb = build_workbench(read_only, [](std::string_view) { return std::nullopt; });
        Window* w = open_window(wb, WindowOptions{WindowSize{1400, 900}});
        return w;
    }
    Workbench& wb() { return window_->workbench(); }
    // Replaces the whole run list, so a second call also undoes edits made to it since the first.
    // The panes are left alone, which lets a test call this while an overlay is open.
    void connected_with_runs() {
        wb().connection.link = ServiceLink::Connected;
        wb().connection.label = "connected · local service";
        wb().connection.workspace = Workspace{"slice", "s1", "e1", "repo", "local"};
        JobSummary gate;
        gate.id = "0a1b0a1b0a1b";
        gate.operation = "canonical_gate";
        gate.state = JobState::Succeeded;
        gate.created_at = 1.7e9;
        // The copy makes both runs share state and created_at; they differ only in id and
        // operation.
        JobSummary pre = gate;
        pre.id = "pre00001";
        pre.operation = "slice_preflight";
        wb().runs.list = {gate, pre};
        window_->render_now();
    }
    // Gives null when window_ has no child with both this name and type W. Other open windows are
    // not searched.
    template <class W = QWidget>
    W* find(const char* id) {
        return window_->findChild<W*>(QString::fromLatin1(id));
    }
    void click(const char* id) {
        auto* button = find<QPushButton>(id);
        // A failed ASSERT leaves only click(), not the test that called it, so the test runs on
        // with the failure recorded.
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isVisible()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ScriptedService service_;
    Window* window_ = nullptr;
};

TEST_F(HomeWidgets, SidebarAndDockShowTheirTexts) {
    connected_with_runs();
    auto* header = find<QLabel>("sidebar-runs-header");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), "RUNS / 2");
    auto* row = find<QPushButton>("home-history-pre00001");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "pre00001 · Slice preflight");
    EXPECT_EQ(find<QLabel>("sidebar-workspace-context")->text(), "slice");
    // Plain text keeps a workspace name that looks like markup from being formatted.
    EXPECT_EQ(find<QLabel>("sidebar-workspace-context")->textFormat(), Qt::PlainText);
    EXPECT_EQ(find<QLabel>("workflow-step-0")->text(), "✓ Preflight");
    EXPECT_EQ(find<QLabel>("workflow-step-1")->palette().color(QPalette::WindowText), kit::colour(Slot::Accent));
    EXPECT_EQ(find<QLabel>("home-lane-title")->text(), "Slice preflight");
    EXPECT_TRUE(find<QPushButton>("home-run-preflight")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("home-cancel-job")->isEnabled());  // muted: no owned job
    click("home-task-1");
    window_->render_now();
    EXPECT_EQ(find<QLabel>("home-lane-title")->text(), "Reviewed change");
    EXPECT_NE(find<QPushButton>("home-start-candidate"), nullptr);
}

TEST_F(HomeWidgets, RunRowLoadsItsScene) {
    connected_with_runs();
    click("home-history-0a1b0a1b0a1b");
    // The click itself sets the run id, so this holds before any render; the row's active mark
    // below needs one.
    EXPECT_EQ(wb().scenes.scene_a.run_job_id, "0a1b0a1b0a1b");
    window_->render_now();
    EXPECT_TRUE(find<QPushButton>("home-history-0a1b0a1b0a1b")->property("active").toBool());
    // The run-loading worker answers through the pump.
    EXPECT_TRUE(QTest::qWaitFor([&] { return wb().scenes.scene_a.run_label != "Loading run…"; }, 5000));
}

// An arm chip picks the arm it shows, found again by role and seed: the scene's arms came again
// in another order before the chips were drawn again, and the chip still picks what it reads.
TEST_F(HomeWidgets, ArmChipPicksTheArmItShows) {
    connected_with_runs();
    wb().scenes.scene_a.arms = {{"healthy_known_good", 7}, {"frozen_failing_baseline", 7}, {"frozen_failing_baseline", 9}};
    wb().scenes.scene_a.arm_index = 0;
    window_->render_now();
    click("scene-arm-1");
    EXPECT_EQ(wb().scenes.scene_a.arm_index, 1u);
    // Confirms that chip 2 reads seed 9 before the arms are reordered, as the last check depends
    // on it.
    ASSERT_TRUE(find<QPushButton>("scene-arm-2")->text().endsWith(QStringLiteral(" · 9")));
    // No render follows, so chip 2 still reads seed 9. That arm now sits at index 0, so the click
    // must give 0; picking by position would give 2.
    wb().scenes.scene_a.arms = {{"frozen_failing_baseline", 9}, {"frozen_failing_baseline", 7}, {"healthy_known_good", 7}};
    click("scene-arm-2");
    EXPECT_EQ(wb().scenes.scene_a.arm_index, 0u);
}

// The canonical_gate row loads into scene A of the same window, but this slice_preflight row opens
// a second window for the job and leaves the first one writable.
TEST_F(HomeWidgets, HistoryRowInAWritableWindowOpensAReadOnlyWindow) {
    connected_with_runs();
    const std::size_t before = Window::open_windows().size();
    click("home-history-pre00001");
    ASSERT_EQ(Window::open_windows().size(), before + 1);
    EXPECT_TRUE(Window::open_windows().back()->workbench().connection.read_only);
    EXPECT_EQ(Window::open_windows().back()->workbench().connection.inspected_job_id, "pre00001");
    EXPECT_FALSE(wb().connection.read_only);
}

TEST_F(HomeWidgets, PaletteRunsACommandAfterItCloses) {
    connected_with_runs();
    click("palette-open");
    window_->render_now();
    ASSERT_TRUE(wb().panes.palette_open());
    auto* palette = find<CommandPaletteSection>("palette-overlay");
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->isVisible());
    // Rows that arrive while it is open appear; the query survives renders.
    QTest::keyClicks(palette->query(), "RUNS");
    window_->render_now();
    EXPECT_EQ(palette->query()->text(), "RUNS");
    EXPECT_EQ(palette->selected_key(), "command:ShowRuns");
    QTest::keyClick(palette->query(), Qt::Key_Return);
    // The choice closes the palette, then ShowRuns opens the sheet (the other order would
    // close the sheet again at once).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wb().panes.palette_open() && wb().panes.sheet_open(); }, 2000));
    window_->render_now();
    // This is the pointer found before the choice: closing hides the section and keeps the object.
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(find("runs-sheet")->isVisible());
}

TEST_F(HomeWidgets, PaletteEscapeClearsTheQueryThenCloses) {
    click("palette-open");
    window_->render_now();
    auto* palette = find<CommandPaletteSection>("palette-overlay");
    QTest::keyClicks(palette->query(), "zz");
    QTest::keyClick(palette->query(), Qt::Key_Escape);
    EXPECT_EQ(palette->query()->text(), "");
    // The first Escape only empties the query; with the query empty, the second one closes the
    // palette.
    EXPECT_TRUE(wb().panes.palette_open());
    QTest::keyClick(palette->query(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wb().panes.palette_open(); }, 2000));
}

TEST_F(HomeWidgets, PaletteSaysNoMatchesAndEnterDoesNothing) {
    connected_with_runs();
    click("palette-open");
    window_->render_now();
    auto* palette = find<CommandPaletteSection>("palette-overlay");
    ASSERT_NE(palette, nullptr);
    QTest::keyClicks(palette->query(), "no item holds this");
    window_->render_now();
    // The notice is itself a list row, so the count is 1 and not 0. It cannot be selected, which
    // leaves selected_key() empty and Return with nothing to run.
    ASSERT_EQ(palette->list()->count(), 1);
    EXPECT_EQ(palette->list()->item(0)->text(), "No matches");
    EXPECT_FALSE(palette->list()->item(0)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(palette->selected_key(), "");
    QTest::keyClick(palette->query(), Qt::Key_Return);
    // Gives anything that Return might have queued a chance to run before the checks that nothing
    // changed.
    QApplication::processEvents();
    window_->render_now();
    EXPECT_TRUE(wb().panes.palette_open());
    EXPECT_FALSE(wb().panes.sheet_open());
    EXPECT_EQ(wb().panes.pane, Pane::Home);
    // A query that matches again lists the items, and nothing else.
    palette->query()->setText(QStringLiteral("Runs"));
    window_->render_now();
    EXPECT_EQ(palette->selected_key(), "command:ShowRuns");
    for (int i = 0; i < palette->list()->count(); ++i) EXPECT_NE(palette->list()->item(i)->text(), "No matches");
}

TEST_F(HomeWidgets, RunsSheetClosesOnARowClick) {
    connected_with_runs();
    wb().panes.overlay = HomeOverlay::RunsSheet;
    window_->render_now();
    auto* sheet = find<RunsSheetSection>("runs-sheet");
    ASSERT_NE(sheet, nullptr);
    // The row is looked up by job id, so the test does not depend on the model's order.
    const QModelIndex row = sheet->model()->find("pre00001");
    ASSERT_TRUE(row.isValid());
    // A cell's role is the base role plus its column number: column 0 holds the state, column 4
    // the result text.
    EXPECT_EQ(row.data(RunsListModel::cell_text_role + 0).toString(), "succeeded");
    EXPECT_EQ(row.data(RunsListModel::cell_text_role + 4).toString(), "Result only");
    const std::size_t before = Window::open_windows().size();
    // An item view takes mouse input on its viewport, and visualRect() is in viewport coordinates,
    // so the click goes there and not to the list itself.
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, sheet->list()->visualRect(row).center());
    // The overlay state changes with the click; the widget is checked as hidden only after the
    // render below.
    EXPECT_FALSE(wb().panes.sheet_open());
    EXPECT_EQ(Window::open_windows().size(), before + 1);
    QApplication::processEvents();
    window_->render_now();
    EXPECT_FALSE(find("runs-sheet")->isVisible());
}

// A job whose operation carries the most combining marks a character keeps: its stack stays in
// its own row, so the row above paints the same with it as without it, in the runs sheet and
// in the palette.
TEST_F(HomeWidgets, StackedMarksStayInTheirOwnRow) {
    // One letter and eight two-byte marks make 17 bytes that form a single character.
    std::string stacked = "e";
    for (int i = 0; i < 8; ++i) stacked += "\xcd\x86";  // U+0346, drawn above
    // The list is rebuilt before row 1, pre00001, is edited, so two renders differ in nothing but
    // the operation text.
    const auto with_operation = [&](const std::string& operation) {
        connected_with_runs();
        wb().runs.list[1].operation = operation;
        window_->render_now();
    };
    wb().panes.overlay = HomeOverlay::RunsSheet;
    const auto runs_row_above = [&] {
        auto* sheet = find<RunsSheetSection>("runs-sheet");
        const QModelIndex row = sheet->model()->find("pre00001");
        // The job needs a row above it; at row 0 the index below would be -1 and the grab would
        // have no row to show.
        EXPECT_GE(row.row(), 1);
        const QModelIndex above = sheet->model()->index(row.row() - 1);
        // Only the upper row's rectangle is grabbed, so a mark reaching out of the job's row would
        // change these pixels.
        return sheet->list()->viewport()->grab(sheet->list()->visualRect(above)).toImage();
    };
    with_operation("e");
    const QImage runs_plain = runs_row_above();
    with_operation(stacked);
    EXPECT_EQ(runs_row_above(), runs_plain) << "runs sheet";

    wb().panes.overlay = HomeOverlay::None;
    window_->render_now();
    click("palette-open");
    const auto palette_row_above = [&] {
        auto* list = find<CommandPaletteSection>("palette-overlay")->list();
        // Starts at 1 because the row grabbed is i - 1.
        for (int i = 1; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(QStringLiteral("pre00001")))
                return list->viewport()->grab(list->visualItemRect(list->item(i - 1))).toImage();
        // Without a recorded failure, two null images would compare equal and the check would pass
        // with no row found.
        ADD_FAILURE() << "no palette row for the job";
        return QImage();
    };
    with_operation("e");
    const QImage palette_plain = palette_row_above();
    with_operation(stacked);
    EXPECT_EQ(palette_row_above(), palette_plain) << "palette";
}

TEST_F(HomeWidgets, LiveModeShowsThePanelAndEvents) {
    wb().scenes.view_mode = Mode::Live;
    wb().job.live_watch.phase = JobPhase::Running;
    wb().job.live_watch.events = {{100.0, "running", 1}, {101.0, "<b>failed</b>", 2}};
    window_->render_now();
    ASSERT_TRUE(find("live-panel")->isVisible());
    // The headline agrees with the phase set above, although the newest event's text says failed.
    EXPECT_EQ(find<QLabel>("live-headline")->text(), "Run in progress · running");
    // The name carries the event's own number, the third value in its braces, not its index: the
    // second event is 2.
    auto* text = find<QLabel>("live-event-2-text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "<b>failed</b> · #2");
    // A QLabel left to detect the format could render the tags as bold; plain text shows them
    // literally.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    // Times count from the first event: 100.0 - 100.0 gives T+0.0.
    EXPECT_EQ(find<QLabel>("live-event-1-time")->text(), "T+0.0");
    EXPECT_FALSE(find("live-events-empty")->isVisible());
}

}  // namespace
}  // namespace lw::test
