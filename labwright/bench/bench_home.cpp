// The home screen's cost per frame on a full Workbench (200 runs, 16 arms, 50 live events,
// both scenes ready): the pure view models, the update of this screen's section widgets, and
// a whole window render, with the palette and the runs sheet closed and open.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QToolTip>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "core/workbench.hpp"
#include "views/home/command_palette.hpp"
#include "views/home/live_panel.hpp"
#include "views/model/home/live_panel.hpp"
#include "views/model/home/palette_items.hpp"
#include "views/model/home/runs_sheet.hpp"
#include "views/model/home/sidebar.hpp"
#include "views/model/home/task_dock.hpp"
#include "views/model/home/workflow_strip.hpp"
#include "views/home/runs_sheet.hpp"
#include "views/home/sidebar.hpp"
#include "views/home/task_dock.hpp"
#include "views/paint_settle.hpp"
#include "views/window.hpp"
#include "views/home/workflow_strip.hpp"
#include "workflow/launchers.hpp"
#include "run_and_exit.hpp"

namespace {

using Clock = std::chrono::steady_clock;

using namespace lw;

std::shared_ptr<Workbench> full_workbench(Mode mode) {
    auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
    wb->connection.link = ServiceLink::Connected;
    wb->connection.label = "connected · local service";
    wb->connection.workspace = Workspace{"slice-lab", "s1", "e1", "robot/src", "local"};
    const char* ops[] = {"canonical_gate", "paired_simulation", "slice_preflight", "focused_check"};
    for (int i = 0; i < 200; ++i) {
        JobSummary j;
        j.id = "job-" + std::to_string(100000 + i) + "-aaaa-bbbb";
        j.operation = ops[i % 4];
        j.state = static_cast<JobState>(i % 10);
        j.created_at = 1.7e9 - i * 600.0;
        wb->runs.list.push_back(j);
    }
    wb->runs.next_cursor = "next";
    SceneSummary s;
    s.status = "ready";
    s.duration_s = 120.0;
    s.recording = SceneRecording{"p", "h", 50'000'000, "ok"};
    SceneTopic scan;
    scan.topic = "/scan";
    scan.count = 1200;
    scan.bins = std::vector<std::uint64_t>(120, 10);
    s.topics = {scan};
    s.not_recorded = {"/odom"};
    for (SceneState* side : {&wb->scenes.scene_a, &wb->scenes.scene_b}) {
        side->prepared_summary = s;
        side->run_job_id = wb->runs.list[0].id;
        side->run_label = "Canonical gate · job-1000";
        for (std::uint32_t a = 0; a < 16; ++a) side->arms.push_back({a % 2 ? "healthy_known_good" : "frozen_failing_baseline", a});
    }
    wb->scenes.scene_b.arm_index = 1;
    for (std::uint64_t e = 1; e <= 50; ++e) wb->job.live_watch.events.push_back({1000.0 + static_cast<double>(e), "running", e});
    wb->job.live_watch.phase = JobPhase::Running;
    wb->scenes.view_mode = mode;
    return wb;
}

void BM_HomeViewModels(benchmark::State& state) {
    auto wb = full_workbench(Mode::Compare);
    const Instant now = SteadyClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(home::workflow_strip_model(wb->scenes, wb->runs, wb->workflow));
        benchmark::DoNotOptimize(home::task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes));
        benchmark::DoNotOptimize(home::sidebar_model(wb->connection, wb->scenes, wb->runs));
        benchmark::DoNotOptimize(home::live_panel_model(wb->job, now));
        benchmark::DoNotOptimize(home::palette_groups(wb->scenes, wb->runs));
        benchmark::DoNotOptimize(home::runs_sheet_model(wb->scenes, wb->runs, 1.7e9));
    }
}
BENCHMARK(BM_HomeViewModels)->Unit(benchmark::kMicrosecond);

struct NullHost : Host {
    void request_render() override {}
    void start_worker(std::function<void()>) override {}
    std::optional<std::string> open_readonly_window(std::optional<std::string>) override { return std::nullopt; }
    void focus_root() override {}
    void open_palette() override {}
    void dismiss_palette() override {}
};

// This screen's sections, updated from a Workbench that does not change between frames.
void BM_HomeSectionsUpdate(benchmark::State& state) {
    auto wb = full_workbench(state.range(0) == 0 ? Mode::Replay : Mode::Live);
    NullHost host;
    PageContext context{*wb, host};
    QWidget root;
    WorkflowStripSection strip(&root, context);
    SidebarSection sidebar(&root, context);
    TaskDockSection dock(&root, context);
    LivePanelSection live(&root, context);
    LiveEventsSection events(&root, context);
    RunsSheetSection sheet(&root, context);
    CommandPaletteSection palette(&root, context);
    frame::HomeFrame frame = frame::home_frame(*wb, SteadyClock::now());
    auto frame_once = [&] {
        strip.apply(*wb, frame);
        sidebar.apply(*wb, frame);
        dock.apply(*wb, frame);
        if (wb->scenes.view_mode == Mode::Live) {
            live.apply(*wb, frame);
            events.apply(*wb, frame);
        }
        sheet.apply(*wb, frame);
        palette.apply(*wb, frame);
    };
    frame_once();
    for (auto _ : state) frame_once();
}
BENCHMARK(BM_HomeSectionsUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole window render of the home page (every section of the screen, header and footer).
void BM_HomeWindowRender(benchmark::State& state) {
    auto wb = full_workbench(Mode::Compare);
    Window* window = open_window(wb, WindowOptions{WindowSize{1400, 900}});
    if (state.range(0) == 1) wb->panes.overlay = HomeOverlay::RunsSheet;
    window->render_now();
    QApplication::processEvents();
    for (auto _ : state) window->render_now();
    window->close();
    QApplication::processEvents();
}
BENCHMARK(BM_HomeWindowRender)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A theme toggle on the home screen: the render of every section in the other palette and the
// frame it paints (the unchanged render above paints nothing).
void BM_HomeThemeToggle(benchmark::State& state) {
    install_window_services();  // the theme observer: the kit's colours follow the toggle
    auto wb = full_workbench(Mode::Compare);
    Window* window = open_window(wb, WindowOptions{WindowSize{1400, 900}});
    window->render_now();
    QApplication::processEvents();
    for (auto _ : state) {
        toggle_theme();
        window->render_now();
        // The frame: the update requests the render left are painted here.
        QApplication::processEvents();
    }
    if (light_theme()) toggle_theme();
    window->close();
    QApplication::processEvents();
}
BENCHMARK(BM_HomeThemeToggle)->Unit(benchmark::kMillisecond);

// A refusal arriving on the home screen: the status line and the connection label take a new
// text of `range(1)` KB (0: one sentence, the baseline), of words, combining acute accents,
// line feeds or right-to-left overrides (`range(0)` 0 to 3), the window renders and paints it,
// and the footer's tooltip shows and hides, as a hover does: the longest block such a text
// gives the event loop. The texts alternate, so every iteration is a change.
void BM_LongRefusalArrives(benchmark::State& state) {
    const char* units[] = {"the workspace moved while it was being opened; ", "\u0301", "\n", "\u202E"};
    const std::string unit = units[state.range(0)];
    std::string message = "traceback";
    while (message.size() + unit.size() <= static_cast<std::size_t>(state.range(1)) * 1000) message += unit;
    auto wb = full_workbench(Mode::Compare);
    Window* window = open_window(wb, WindowOptions{WindowSize{1280, 800}});
    window->render_now();
    QApplication::processEvents();
    auto* status = window->findChild<QWidget*>(QStringLiteral("home-footer-status"));
    int turn = 0;
    // Displayed once, as a worker does before it posts: the loop measures the window's part.
    const Shown a = display_value("a " + message), b = display_value("b " + message);
    for (auto _ : state) {
        const Shown& text = turn++ % 2 ? a : b;
        wb->connection.status_line.say("Submission refused by service (busy): " + text);
        wb->connection.label = "offline · busy: " + text;
        window->render_now();
        QApplication::processEvents();
        QToolTip::showText(status->mapToGlobal(status->rect().center()), status->toolTip(), status);
        QApplication::processEvents();
        QToolTip::hideText();
    }
    window->close();
    QApplication::processEvents();
}
BENCHMARK(BM_LongRefusalArrives)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 6, 54, 64}})
    ->ArgNames({"kind", "KB"})
    ->Unit(benchmark::kMillisecond);

// A window opened on a Workbench without a service, from the open to its first paint and to
// its last paint before it painted nothing for PaintSettle's quiet time (the window settled): the iteration time is the settled
// time; counters: the first paint, the settled time and the paints. One paint means the first
// frame was laid out whole and nothing painted it again. Run it under Xvfb (QT_QPA_PLATFORM=xcb)
// for a real window's figures.
void BM_OpenToSettled(benchmark::State& state) {
    install_window_services();
    std::vector<double> firsts, settled, counts;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
        Window* window = open_window(wb, WindowOptions{WindowSize{1280, 800}});
        const PaintSettle& paints = *new PaintSettle(window);  // goes with the window
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (!paints.settled(Clock::now()) && Clock::now() < until)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto ms = [&](Clock::time_point at) { return std::chrono::duration<double, std::milli>(at - start).count(); };
        firsts.push_back(ms(paints.first));
        settled.push_back(ms(paints.last));
        counts.push_back(paints.count);
        state.SetIterationTime(ms(paints.last) / 1e3);
        window->close();
        QApplication::processEvents();
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["first_paint_ms"] = median(firsts);
    state.counters["settled_ms"] = median(settled);
    state.counters["paints"] = median(counts);
}
BENCHMARK(BM_OpenToSettled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    run_benchmarks_and_exit(argc, argv);
}
