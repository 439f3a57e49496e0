// lw-look-shots: opens the real labwright window against a running service (the scripted one
// of scripts/labwright-look.sh, through QUORVELIN_SOCKET), drives it by its keys and clicks as
// a user would, and saves window grabs of the home screen in each mode and of every pane, in
// both themes, as PNG files named <step>-<theme>.png:
//
//   lw-look-shots DIR
//
// It connects, loads more runs, opens Runs and picks the paired run, shows Replay and Compare,
// opens that run in the read-only inspector and walks its panes, then submits a preflight for
// Live and walks every pane of the main window. The window size is QUORVELIN_WINDOW_SIZE's,
// else 1280 × 800, headless too (the offscreen screen is smaller), and the read-only inspector
// is given the same size, so that every picture has one size. Each grab waits until the
// loading state it shows has ended. A step whose window state does not come within its time, and a grab
// of one colour only (blank), are reported on standard error and make the exit status 1.
// Development tooling: it reads the window's state only to know when a step has landed.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QListView>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "core/startup.hpp"
#include "core/theme.hpp"
#include "core/workbench.hpp"
#include "scene/live_watch.hpp"
#include "views/desktop_appearance.hpp"
#include "views/home/runs_sheet.hpp"
#include "views/window.hpp"

namespace {

using lw::Window;
using lw::Workbench;

constexpr int step_limit_ms = 8000;

class Tour {
public:
    explicit Tour(QString dir) : dir_(std::move(dir)) {}

    // Waits until `landed` holds, then for the render that shows it.
    bool wait(Window* w, const std::string& step, const std::function<bool()>& landed, int limit_ms = step_limit_ms) {
        if (!QTest::qWaitFor(landed, limit_ms)) {
            fail(step + ": the window did not get there within " + std::to_string(limit_ms / 1000) + " s");
            return false;
        }
        settle(w);
        return true;
    }

    // A key press on the window, with the focus outside any text input (as after a click on
    // the window's background).
    void press(Window* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        if (lw::is_text_input(w->focusWidget())) w->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w, key, mods);
        settle(w);
    }

    // A click on the visible element of that id (or whose id starts with it, for `prefix`).
    bool click(Window* w, const std::string& step, const QString& id, bool prefix = false) {
        QWidget* target = nullptr;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            const bool named = prefix ? c->objectName().startsWith(id) : c->objectName() == id;
            if (named && c->isVisible() && c->isEnabled()) {
                target = c;
                break;
            }
        }
        if (!target) {
            fail(step + ": no visible, enabled element \"" + id.toStdString() + "\"");
            return false;
        }
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        settle(w);
        return true;
    }

    // A click on the runs sheet's row of that job: the rows are painted, not widgets.
    bool click_run(Window* w, const std::string& step, const std::string& job_id) {
        auto* sheet = w->findChild<lw::RunsSheetSection*>(QStringLiteral("runs-sheet"));
        const QModelIndex row = sheet && sheet->isVisible() ? sheet->model()->find(job_id) : QModelIndex();
        if (!row.isValid()) {
            fail(step + ": no runs sheet row of job \"" + job_id + "\"");
            return false;
        }
        // The list lays its rows out later than it shows: a rectangle asked for before that is
        // empty, and a click at its centre misses the row (the sheet then stays open).
        QListView* list = sheet->list();
        list->scrollTo(row);
        const auto placed = [&] { return list->viewport()->rect().contains(list->visualRect(row).center()) &&
                                         !list->visualRect(row).isEmpty(); };
        if (!QTest::qWaitFor(placed, step_limit_ms)) {
            fail(step + ": the runs sheet row of job \"" + job_id + "\" was never laid out");
            return false;
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
        settle(w);
        return true;
    }

    // The window in the theme it has, then in the other one; the theme is toggled back after.
    void shoot(Window* w, const std::string& name) {
        for (int i = 0; i < 2; ++i) {
            settle(w);
            const QImage image = w->grab().toImage();
            const std::string file = name + (lw::light_theme() ? "-light.png" : "-dark.png");
            if (!image.save(dir_ + "/" + QString::fromStdString(file))) fail(file + ": could not be written");
            else if (one_colour(image)) fail(file + ": the grab is blank (one colour)");
            else ++saved_;
            press(w, Qt::Key_T);
        }
    }

    int saved() const { return saved_; }
    const std::vector<std::string>& failures() const { return failures_; }

    void fail(const std::string& what) {
        failures_.push_back(what);
        std::fprintf(stderr, "lw-look-shots: %s\n", what.c_str());
    }

private:

    // Gives the queued render a chance to run (it is posted, or at most one frame away).
    static void settle(Window* w) {
        const std::uint64_t before = w->render_count();
        (void)QTest::qWaitFor([&] { return w->render_count() > before; }, 120);
        QCoreApplication::processEvents();
    }

    static bool one_colour(const QImage& image) {
        if (image.isNull()) return true;
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != first) return false;
        return true;
    }

    QString dir_;
    std::vector<std::string> failures_;
    int saved_ = 0;
};

bool ready_with_frame(const lw::SceneState& s) {
    return s.prepared_summary && s.prepared_summary->status == "ready" && s.current_frame;
}

// The frame at the cursor has arrived (not one of an earlier position).
bool frame_at_cursor(const lw::SceneState& s) {
    return ready_with_frame(s) && std::abs(s.current_frame->t_s - s.playback_cursor) < 0.01;
}

struct PaneStep {
    const char* name;
    lw::Pane pane;
    Qt::Key key;       // Qt::Key_unknown: reached by a click on `element`
    const char* element;
};

// How the tour reaches each pane, the way the overlay offers it; walk_panes goes through
// every pane of the pane table and fails on one that has no step here.
const PaneStep pane_steps[] = {
    {"pane-01-service-logs", lw::Pane::ServiceLogs, Qt::Key_L, ""},
    {"pane-02-candidate-diff", lw::Pane::CandidateDiff, Qt::Key_D, ""},
    {"pane-03-demo-log", lw::Pane::DemoLog, Qt::Key_unknown, "demo-view"},
    {"pane-04-demo-diff", lw::Pane::DemoDiff, Qt::Key_unknown, "diff"},
    {"pane-05-editor", lw::Pane::Editor, Qt::Key_E, ""},
    {"pane-06-review", lw::Pane::Review, Qt::Key_V, ""},
    {"pane-07-service-result", lw::Pane::ServiceResult, Qt::Key_unknown, "service-result-view"},
    {"pane-08-simulation-plan", lw::Pane::SimulationPlan, Qt::Key_unknown, "plan-view"},
    {"pane-09-paired-arms", lw::Pane::PairedArmInspector, Qt::Key_unknown, "arm-inspector"},
    {"pane-10-recovery", lw::Pane::Recovery, Qt::Key_unknown, "recovery-inspector"},
    {"pane-11-service-artifacts", lw::Pane::ServiceArtifacts, Qt::Key_unknown, "service-artifacts"},
    {"pane-12-evidence-gaps", lw::Pane::EvidenceGaps, Qt::Key_unknown, "evidence-gaps"},
    {"pane-13-retained-diagnostic", lw::Pane::RetainedDiagnostic, Qt::Key_unknown, "retained-diagnostic"},
};

// Walks the panes of one window; `prefix` names its shots. A read-only window has no editor
// and no review, so those are left out there.
void walk_panes(Tour& tour, Window* w, const std::string& prefix) {
    Workbench& wb = w->workbench();
    for (const lw::Pane pane : lw::enum_values<lw::Pane>()) {
        if (pane == lw::Pane::Home) continue;
        const PaneStep* step_of = nullptr;
        for (const PaneStep& p : pane_steps)
            if (p.pane == pane) step_of = &p;
        if (!step_of) {
            tour.fail(prefix + "pane " + std::to_string(static_cast<int>(pane)) + ": the tour has no step that reaches it");
            continue;
        }
        const PaneStep& p = *step_of;
        if (wb.connection.read_only && (p.pane == lw::Pane::Editor || p.pane == lw::Pane::Review)) continue;
        const std::string step = prefix + p.name;
        if (p.key != Qt::Key_unknown) tour.press(w, p.key);
        else if (!tour.click(w, step, p.element)) continue;
        if (!tour.wait(w, step, [&] { return wb.panes.pane == p.pane; })) continue;
        // Panes that read from the service show what came back, not the "reading" line.
        if (p.pane == lw::Pane::RetainedDiagnostic)
            tour.wait(w, step, [&] {
                return !wb.panes.diagnostic_lines.empty() && wb.panes.diagnostic_lines.front().str().rfind("Verifying", 0) != 0;
            });
        if (p.pane == lw::Pane::PairedArmInspector && wb.connection.read_only && tour.click(w, step, "arm-verdict"))
            tour.wait(w, step, [&] { return wb.panes.arm_evidence_lines.size() > 1; });
        QTest::qWait(150);  // the workers that a pane starts
        tour.shoot(w, step);
    }
    tour.click(w, prefix + "back home", "back-home");
}

// The offscreen platform says this of every window it shows; it is no finding of ours.
QtMessageHandler g_default_handler = nullptr;
void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    if (g_default_handler) g_default_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    g_default_handler = qInstallMessageHandler(message_handler);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lw-look-shots DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "lw-look-shots: cannot make %s\n", argv[1]);
        return 1;
    }
    const lw::EnvLookup env = lw::process_env();
    lw::settle_theme(env, lw::desktop_appearance());
    lw::install_window_services();
    std::shared_ptr<lw::Workbench> handle = lw::workbench_from_env(env);
    const lw::WindowSize size = lw::window_size_from_env(env).value_or(lw::WindowSize{1280, 800});
    Window* w = lw::open_window(handle, lw::WindowOptions{size});
    handle.reset();
    if (!w) return 1;
    Workbench& wb = w->workbench();
    Tour tour(dir);

    tour.wait(w, "home", [&] { return w->render_count() > 0; });
    tour.shoot(w, "home-not-connected");

    tour.press(w, Qt::Key_R);
    tour.wait(w, "connect", [&] { return wb.connection.workspace && !wb.runs.list.empty(); });
    if (tour.click(w, "load more runs", "home-more-history"))
        tour.wait(w, "load more runs", [&] { return !wb.runs.next_cursor && !wb.runs.history_loading; });

    // Runs, and the paired run picked from it.
    tour.press(w, Qt::Key_G);
    if (tour.wait(w, "runs", [&] { return wb.panes.sheet_open(); })) tour.shoot(w, "home-runs");
    std::string paired;
    for (const lw::JobSummary& run : wb.runs.list)
        if (run.operation == "paired_simulation") {
            paired = run.id;
            break;
        }
    if (tour.click_run(w, "pick the paired run", paired))
        tour.wait(w, "pick the paired run",
                  [&] { return !wb.panes.sheet_open() && wb.scenes.scene_a.run_job_id == paired && ready_with_frame(wb.scenes.scene_a); });

    // Replay, ten seconds in (back to the start first: the scene may have played meanwhile).
    tour.press(w, Qt::Key_1);
    for (int i = 0; i < 5; ++i) tour.press(w, Qt::Key_Left, Qt::ShiftModifier);
    tour.press(w, Qt::Key_Right, Qt::ShiftModifier);
    tour.press(w, Qt::Key_Right, Qt::ShiftModifier);
    if (tour.wait(w, "replay", [&] { return wb.scenes.view_mode == lw::Mode::Replay && frame_at_cursor(wb.scenes.scene_a); }))
        tour.shoot(w, "home-replay");

    // Compare: the partner arm on side B.
    tour.press(w, Qt::Key_3);
    if (tour.wait(w, "compare", [&] {
            return wb.scenes.view_mode == lw::Mode::Compare && frame_at_cursor(wb.scenes.scene_a) && ready_with_frame(wb.scenes.scene_b);
        }))
        tour.shoot(w, "home-compare");

    // The scene run in the read-only inspector (the overlay's status line opens it).
    tour.press(w, Qt::Key_L);
    const std::size_t windows_before = Window::open_windows().size();
    if (tour.click(w, "inspector", "status-line-3") &&
        tour.wait(w, "inspector", [&] { return Window::open_windows().size() > windows_before; })) {
        Window* r = Window::open_windows().back();
        r->setGeometry(w->geometry());
        Workbench& rb = r->workbench();
        if (tour.wait(r, "inspector", [&] {
                return rb.job.selected_result.has_value() && !rb.runs.list.empty() &&
                       (!rb.scenes.scene_a.run_job_id || frame_at_cursor(rb.scenes.scene_a));
            })) {
            tour.shoot(r, "inspector-home");
            walk_panes(tour, r, "inspector-");
        }
        r->close();
        QCoreApplication::processEvents();
    }
    tour.click(w, "back home", "back-home");

    // Live: a preflight of our own, followed while it runs.
    tour.press(w, Qt::Key_P);
    tour.wait(w, "preflight", [&] {
        return wb.job.current_job_id && lw::is_live_fresh(wb.job.live_watch, lw::SteadyClock::now()) && wb.job.live_watch.events.size() >= 4;
    });
    tour.press(w, Qt::Key_2);
    if (tour.wait(w, "live", [&] { return wb.scenes.view_mode == lw::Mode::Live; })) tour.shoot(w, "home-live");

    walk_panes(tour, w, "");

    std::fprintf(stderr, "lw-look-shots: %d grabs in %s%s\n", tour.saved(), argv[1],
                 tour.failures().empty() ? "" : ", with failures above");
    w->close();
    return tour.failures().empty() ? 0 : 1;
}
