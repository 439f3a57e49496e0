// The overlay panes on their largest inputs, in a 1280 × 800 window:
//   - opening every pane (a fresh overlay frame, its body built, laid out and painted once),
//     with a 10 MB service log, 100,000 demo rows, 20,000-line result, plan and diff lists;
//     the home screen with a 4,096-point scan and the runs sheet with 200 runs;
//   - one key (select next / previous) and the frame after it, with each pane open;
//   - a theme toggle and the frame after it, with each pane open;
//   - the longest event-loop block around a theme toggle and a return to the home screen;
//   - the peak memory of a window with 200 runs, the runs sheet and a 3,000-event log open,
//     against a bare Qt window (each measured in a process of its own).
// Counters report how many rows one paint of a list asked its model for, against the rows
// in view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/theme.hpp"
#include "core/workbench.hpp"
#include "core/panes.hpp"
#include "views/overlay/overlay_frame_view.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/window.hpp"
#include "workflow/host.hpp"
#include "run_and_exit.hpp"

namespace {

using namespace lw;
using Clock = std::chrono::steady_clock;

struct NullHost : Host {
    void request_render() override {}
    void start_worker(std::function<void()>) override {}
    std::optional<std::string> open_readonly_window(std::optional<std::string>) override { return std::nullopt; }
    void focus_root() override {}
    void open_palette() override {}
    void dismiss_palette() override {}
};

// `count` lines of about `bytes` bytes each.
std::vector<Shown> long_lines(std::size_t count, std::size_t bytes, const char* head) {
    std::vector<Shown> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = std::to_string(i + 1) + " #" + std::to_string(i + 1) + " " + head;
        while (line.size() < bytes) line += " sensor_relay seq=" + std::to_string(line.size()) + " observed=true";
        line.resize(bytes);
        lines.push_back(display_value(line));
    }
    return lines;
}

void add_runs(Workbench& wb, int count) {
    const char* ops[] = {"canonical_gate", "paired_simulation", "slice_preflight", "focused_check"};
    for (int i = 0; i < count; ++i) {
        JobSummary j;
        j.id = "job-" + std::to_string(100000 + i) + "-aaaa-bbbb";
        j.operation = ops[i % 4];
        j.state = static_cast<JobState>(i % 10);
        j.created_at = 1.7e9 - i * 600.0;
        wb.runs.list.push_back(j);
    }
}

SceneFrame scan_frame(int points) {
    SceneFrame f;
    f.scene_id = "sc1";
    RobotPose pose;
    pose.frame = "map";
    pose.base_frame = "base_link";
    f.robot_pose = pose;
    ScanFrame scan;
    scan.frame = "map";
    scan.sensor_frame = "laser";
    for (int k = 0; k < points; ++k) {
        const double a = k * 6.28318530717958 / points;
        const double r = 2.5 + 0.8 * std::sin(5 * a);
        scan.points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    f.scan = scan;
    return f;
}

// The Workbench with every pane's largest input.
std::shared_ptr<Workbench> largest_workbench() {
    auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
    wb->connection.link = ServiceLink::Connected;
    wb->connection.label = "connected · local service";
    wb->connection.workspace = Workspace{"slice-lab", "s1", "e1", "robot/src", "local"};
    add_runs(*wb, 200);
    wb->job.current_job_id = wb->runs.list[0].id;
    wb->job.service_log_lines = long_lines(1000, 10'000, "running · event");  // 10 MB
    wb->job.result_json_lines = long_lines(20'000, 120, "\"observation\":");
    wb->workflow.plan_json_lines = long_lines(20'000, 120, "\"binding\":");
    wb->connection.evidence_lines = long_lines(20, 200, "evidence");
    wb->panes.arm_evidence_lines = long_lines(2'000, 200, "arm evidence");
    Proposal p;
    p.proposal_id = "p1";
    p.patch_sha256 = std::string(64, 'a');
    for (int i = 0; i < 20'000; ++i) p.diff += (i % 3 ? "+  rate_hz: " : "-  rate_hz: ") + std::to_string(i) + "\n";
    wb->workflow.current_proposal = p;
    wb->scenes.scene_a.current_frame = scan_frame(4096);
    return wb;
}

VirtualList* shown_list(QWidget* root) {
    for (VirtualList* list : root->findChildren<VirtualList*>())
        if (list->isVisibleTo(root)) return list;
    return nullptr;
}

// Opening `pane` for the first time: a fresh overlay frame (built once per window) with the
// pane's body, applied, laid out and painted.
void BM_FirstOpenPane(benchmark::State& state) {
    const auto pane = static_cast<Pane>(state.range(0));
    auto wb = largest_workbench();
    wb->panes.pane = pane;
    NullHost host;
    PageContext context{*wb, host};
    std::uint64_t asked = 0;
    int in_view = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            OverlayFrameView view(nullptr, context);
            view.resize(1280, 800);
            view.apply(*wb, Shown(pane_row(pane).title));
            view.show();
            QApplication::processEvents();
            view.repaint();
            const auto opened = Clock::now();
            state.SetIterationTime(std::chrono::duration<double>(opened - start).count());
            if (VirtualList* list = shown_list(&view)) {
                if (pane == Pane::DemoLog) list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
                list->model()->reset_rows_asked();
                list->viewport()->repaint();
                asked = list->model()->rows_asked();
                in_view = list->viewport()->height() / row_height(list->model()->kind()) + 1;
            }
        }
    }
    state.counters["rows_asked_per_paint"] = static_cast<double>(asked);
    state.counters["rows_in_view"] = in_view;
}
BENCHMARK(BM_FirstOpenPane)->DenseRange(1, 13)->UseManualTime()->Unit(benchmark::kMillisecond);

// One window over the largest inputs, rendered in `pane` (0: Home with the scan).
struct OpenWindow {
    std::shared_ptr<Workbench> wb = largest_workbench();
    Window* window = nullptr;
    explicit OpenWindow(Pane pane) {
        window = open_window(wb, WindowOptions{WindowSize{1280, 800}});
        wb->panes.pane = pane;
        frame();
    }
    ~OpenWindow() {
        window->close();
        QApplication::processEvents();
    }
    // A render and the paint of the frame after it.
    void frame() {
        window->render_now();
        QApplication::processEvents();
        window->repaint();
    }
};

// Opening `pane` in a window from another pane (the Retained diagnostic, or the Service
// result for that pane itself): the render and the frame after it.
void BM_OpenPane(benchmark::State& state) {
    const auto pane = static_cast<Pane>(state.range(0));
    const Pane other = pane == Pane::RetainedDiagnostic ? Pane::ServiceResult : Pane::RetainedDiagnostic;
    OpenWindow w(other);
    for (auto _ : state) {
        w.wb->panes.pane = pane;
        const auto start = Clock::now();
        w.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        w.wb->panes.pane = other;
        w.frame();
    }
}
BENCHMARK(BM_OpenPane)->DenseRange(1, 13)->UseManualTime()->Unit(benchmark::kMillisecond);

// Home with the 4,096-point scan and the runs sheet with 200 runs, opened from a pane.
void BM_OpenHome(benchmark::State& state) {
    OpenWindow w(Pane::ServiceLogs);
    const bool sheet = state.range(0) == 1;
    for (auto _ : state) {
        w.wb->panes.pane = Pane::Home;
        w.wb->panes.overlay = sheet ? HomeOverlay::RunsSheet : HomeOverlay::None;
        const auto start = Clock::now();
        w.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        w.wb->panes.pane = Pane::ServiceLogs;
        w.wb->panes.overlay = HomeOverlay::None;
        w.frame();
    }
    state.SetLabel(sheet ? "runs sheet, 200 runs" : "home, 4096-point scan");
}
BENCHMARK(BM_OpenHome)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A key pressed as the user presses it: its press and release sent to the window, where the
// key router reads the press in the context of the window's focus.
void send_key(QWidget* window, Qt::Key key, const char* text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString::fromLatin1(text));
    QCoreApplication::sendEvent(window, &release);
}

// One key that acts (select next, then previous: the demo log's selected row moves) and the
// frame after it, with `pane` open. Only the demo log pane moves a row on these keys; in the
// others they do nothing, so timing them there would time nothing.
void BM_KeyWithPaneOpen(benchmark::State& state) {
    OpenWindow w(static_cast<Pane>(state.range(0)));
    bool down = true;
    for (auto _ : state) {
        const std::size_t before = w.wb->panes.list_index;
        if (down) send_key(w.window, Qt::Key_Down, "");
        else send_key(w.window, Qt::Key_Up, "");
        if (w.wb->panes.list_index == before) {
            state.SkipWithError("the key changed nothing");
            return;
        }
        down = !down;
        w.frame();
    }
}
BENCHMARK(BM_KeyWithPaneOpen)->Arg(static_cast<int>(Pane::DemoLog))->Unit(benchmark::kMillisecond);

// A theme toggle and the frame after it, with `pane` open.
void BM_ThemeToggleWithPaneOpen(benchmark::State& state) {
    OpenWindow w(static_cast<Pane>(state.range(0)));
    for (auto _ : state) {
        send_key(w.window, Qt::Key_T, "t");
        w.frame();
    }
    if (light_theme()) toggle_theme();
}
BENCHMARK(BM_ThemeToggleWithPaneOpen)->DenseRange(0, 13)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- long rows

// One paint of a 1280 × 800 list whose 36 rows in view are each 5,000 UTF-16 units of Chinese,
// decomposed Vietnamese or Hebrew (a third each), scrolled sideways by a page: arg 0 with the
// rows placed before (a scroll), arg 1 with new rows each time (their first paint measures them).
void BM_PaintLongRows(benchmark::State& state) {
    const bool fresh = state.range(0) == 1;
    const char* units[] = {"\u673a\u5668\u4eba\u624b\u81c2", "Vie\u0323\u0302t Nam ", "\u05e9\u05dc\u05d5\u05dd "};
    std::uint64_t round = 0;
    const auto rows = [&units](std::uint64_t n) {
        std::vector<Shown> lines;
        for (int r = 0; r < 36; ++r) {
            std::string line = std::to_string(n) + " ";
            while (line.size() < 12000) line += units[r % 3];
            lines.push_back(display_text(line));
        }
        return lines;
    };
    VirtualList list(nullptr, QStringLiteral("rows"), RowKind::Evidence);
    list.resize(1280, 800);
    list.set_lines(rows(round));
    list.show();
    list.viewport()->grab();
    QScrollBar* bar = list.horizontalScrollBar();
    for (auto _ : state) {
        if (fresh) list.set_lines(rows(++round));
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        benchmark::DoNotOptimize(list.viewport()->grab());
    }
}
BENCHMARK(BM_PaintLongRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- event-loop blocks

// A window's real event loop around one key press, posted as the user's key would come (through
// the key router): the theme toggle on the home screen (0), or the return from the service log
// pane to the home screen (1; "l", then a click on the pane's "back-home" button). The loop runs 200 ms after each key; a 1 ms heartbeat timer
// measures the longest stretch in which the loop ran nothing else (a block). The iteration time
// is the key's longest block; counters give the longest and the median over all keys. Run it
// under Xvfb (QT_QPA_PLATFORM=xcb) for the real window's figure.
void BM_EventLoopBlockAroundKey(benchmark::State& state) {
    const bool back_home = state.range(0) == 1;
    auto wb = largest_workbench();
    Window* window = open_window(wb, WindowOptions{WindowSize{1280, 800}});
    const auto until = Clock::now() + std::chrono::seconds(5);
    while ((!window->windowHandle() || !window->windowHandle()->isExposed()) && Clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    double block = 0.0;
    Clock::time_point last = Clock::now();
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        block = std::max(block, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    heartbeat.start();
    auto run_loop = [] {
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    };
    auto press = [&](int key, const char* text) {
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text)));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString::fromLatin1(text)));
    };
    run_loop();
    std::vector<double> blocks;
    const std::uint64_t renders_before = window->render_count();
    const bool light_before = light_theme();
    int missed_home = 0;
    for (auto _ : state) {
        if (back_home) {
            press(Qt::Key_L, "l");
            run_loop();
        }
        last = Clock::now();
        block = 0.0;
        if (back_home) {
            // The overlay's "back-home" button, clicked as a mouse would.
            auto* back = window->findChild<QPushButton*>(QStringLiteral("back-home"));
            if (!back || !back->isVisible()) {
                state.SkipWithError("no back-home button");
                break;
            }
            const QPointF at = QRectF(back->rect()).center();
            const QPointF global = back->mapToGlobal(at);
            QCoreApplication::postEvent(back, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                              Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(back, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                              Qt::NoButton, Qt::NoModifier));
        } else {
            press(Qt::Key_T, "t");
        }
        run_loop();
        blocks.push_back(block);
        state.SetIterationTime(block / 1000.0);
        if (back_home && wb->panes.pane != Pane::Home) missed_home++;
    }
    heartbeat.stop();
    state.counters["renders"] = static_cast<double>(window->render_count() - renders_before);
    state.counters["theme_changed"] = light_theme() != light_before;
    state.counters["missed_home"] = missed_home;
    window->close();
    QApplication::processEvents();
    if (light_theme()) toggle_theme();
    std::sort(blocks.begin(), blocks.end());
    state.counters["longest_block_ms"] = blocks.empty() ? 0.0 : blocks.back();
    state.counters["median_block_ms"] = blocks.empty() ? 0.0 : blocks[blocks.size() / 2];
    state.SetLabel(back_home ? "back home from the log pane" : "theme toggle on home");
}
BENCHMARK(BM_EventLoopBlockAroundKey)->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- peak memory

long peak_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Run in a process of its own: "bare" shows one empty window, "full" the window with 200
// runs, the runs sheet and a 3,000-event log. Prints the peak resident size in kB.
int memory_probe(const std::string& kind) {
    if (kind == "bare") {
        QWidget window;
        window.resize(1280, 800);
        window.show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        window.repaint();
    } else {
        install_window_services();
        auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
        add_runs(*wb, 200);
        wb->job.current_job_id = wb->runs.list[0].id;
        wb->job.service_log_lines = long_lines(3'000, 160, "running · event");
        Window* window = open_window(wb, WindowOptions{WindowSize{1280, 800}});
        wb->panes.overlay = HomeOverlay::RunsSheet;
        window->render_now();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        window->repaint();
        wb->panes.pane = Pane::ServiceLogs;
        window->render_now();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        window->repaint();
    }
    std::printf("%ld\n", peak_kb());
    std::fflush(stdout);
    return 0;
}

long probe(const char* kind) {
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-probe=") + QLatin1String(kind)});
    process.waitForFinished(60'000);
    return process.readAllStandardOutput().trimmed().toLong();
}

void BM_PeakMemory(benchmark::State& state) {
    long bare = 0, full = 0;
    for (auto _ : state) {
        bare = probe("bare");
        full = probe("full");
    }
    state.counters["bare_window_kb"] = static_cast<double>(bare);
    state.counters["full_window_kb"] = static_cast<double>(full);
    state.counters["ratio"] = bare > 0 ? static_cast<double>(full) / static_cast<double>(bare) : 0.0;
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--memory-probe=", 0) == 0) {
            memory_probe(arg.substr(15));
            std::_Exit(0);
        }
    }
    install_window_services();
    run_benchmarks_and_exit(argc, argv);
}
