// Every control whose click runs an action (its id's line in workflow/element_ids.hpp names it),
// clicked in the real window over the steps of a reviewed change and on each place that shows
// controls: the click must leave what that action leaves when it runs on its own in the same
// state, and something must show. A control crossed to another action, or one that does
// nothing, fails here with the control and the state named.
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/panes.hpp"
#include "core/theme.hpp"
#include "views/kit/look.hpp"
#include "views/model/home/home_frame.hpp"
#include "views/model/overlay/reviewed_change.hpp"
#include "views/window.hpp"
#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"
#include "theme_restore.hpp"

namespace lw {
namespace {

using test::WorkflowState;

// What a user sees move when an action runs: the page and pane, the mode, the home overlay, the
// theme, the status texts, the job on view, the dock's lane, playback and the selections.
struct Seen {
    Pane pane;
    Mode mode;
    HomeOverlay overlay;
    bool light;
    Shown workflow_status;
    Shown status_line;
    Shown connection_label;
    JobPhase phase;
    std::optional<std::string> job_id;
    DockLane lane;
    bool playing;
    std::size_t list_index;
    std::size_t attempt;
    bool bindings;
    bool operator==(const Seen&) const = default;
};

Seen seen(const Workbench& wb) {
    return {wb.panes.pane, wb.scenes.view_mode, wb.panes.overlay, light_theme(), wb.workflow.status, wb.connection.status_line.text(),
            wb.connection.label, wb.job.phase, wb.job.current_job_id, wb.job.result_lane, wb.scenes.scene_a.playing,
            wb.panes.list_index, wb.panes.selected_attempt, wb.workflow.show_review_bindings};
}

void PrintTo(const Seen& s, std::ostream* out) {
    *out << "pane " << static_cast<int>(s.pane) << ", mode " << static_cast<int>(s.mode) << ", overlay " << static_cast<int>(s.overlay)
         << ", light " << s.light << ", status \"" << s.workflow_status << "\", status line \"" << s.status_line << "\", label \""
         << s.connection_label << "\", phase " << static_cast<int>(s.phase) << ", job " << s.job_id.value_or("-") << ", lane "
         << static_cast<int>(s.lane) << ", playing " << s.playing << ", row " << s.list_index << ", attempt " << s.attempt
         << ", bindings " << s.bindings;
}

// A place of the window that shows controls, as the user comes to it.
struct Place {
    std::string name;
    std::function<void(Workbench&)> open;
};

void fresh_live_watch(Workbench& wb) {
    wb.job.live_watch.owned = true;
    wb.job.live_watch.job_id = "0a1b";
    wb.job.live_watch.phase = JobPhase::Running;
    wb.job.live_watch.last_report = SteadyClock::now();
}

std::vector<Place> places() {
    std::vector<Place> all;
    for (const DockLane lane : enum_values<DockLane>())
        all.push_back({"home, dock lane " + std::to_string(static_cast<int>(lane)), [lane](Workbench& wb) { show_result_lane(wb.job, lane); }});
    for (const Pane pane : {Pane::Editor, Pane::Review, Pane::SimulationPlan, Pane::Recovery, Pane::ServiceLogs})
        all.push_back({"pane " + std::string(pane_title(pane)), [pane](Workbench& wb) { show_pane(wb.panes, pane); }});
    // The mode buttons and playback: a ready scene of two arms and a fresh live watch enable
    // every mode; Live shows the Stop control.
    const auto scene = [](Workbench& wb) {
        SceneSummary ready;
        ready.status = "ready";
        ready.duration_s = 12.5;
        wb.scenes.scene_a.prepared_summary = ready;
        wb.scenes.scene_a.arms = {{"candidate", 1}, {"healthy_known_good", 1}};
        fresh_live_watch(wb);
    };
    all.push_back({"home, a ready scene of two arms", scene});
    all.push_back({"home in Live", [scene](Workbench& wb) {
                       scene(wb);
                       wb.scenes.view_mode = Mode::Live;
                   }});
    all.push_back({"home in Compare", [scene](Workbench& wb) {
                       scene(wb);
                       wb.scenes.view_mode = Mode::Compare;
                   }});
    all.push_back({"home, runs sheet open", [](Workbench& wb) { wb.panes.overlay = HomeOverlay::RunsSheet; }});
    return all;
}

class ControlClicks : public testing::Test {
protected:
    void SetUp() override { install_window_services(); }

    Window* open_in(const WorkflowState& state, const Place& place) {
        std::shared_ptr<Workbench> wb = build_workbench(false, test::env_of({}));
        state.setup(*wb);
        place.open(*wb);
        Window* w = open_window(std::move(wb), WindowOptions{WindowSize{1920, 1080}});
        for (int i = 0; i < 2; ++i) {
            w->render_now();
            QApplication::processEvents();
        }
        return w;
    }

    static void close(Window* w) {
        QPointer<Window> guard(w);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::use_light_theme(light_);
    }

    // The control of that id the user can click: shown and not muted, and, while a home overlay
    // is open, on its panel (a first press anywhere else only closes the overlay).
    static QAbstractButton* control(Window* w, std::string_view id) {
        const QWidget* overlay = nullptr;
        if (w->workbench().panes.overlay == HomeOverlay::RunsSheet) overlay = w->findChild<QWidget*>(QStringLiteral("runs-sheet"));
        if (w->workbench().panes.overlay == HomeOverlay::Palette) overlay = w->findChild<QWidget*>(QStringLiteral("palette-overlay"));
        for (QAbstractButton* button : w->findChildren<QAbstractButton*>())
            if (button->objectName() == QLatin1String(id.data(), static_cast<qsizetype>(id.size())) && button->isVisibleTo(w) &&
                button->isEnabled() && (!overlay || overlay->isAncestorOf(button)))
                return button;
        return nullptr;
    }

    // A press and release at the control's centre, sent to the window as the user's are.
    static void click(Window* w, QAbstractButton* button) {
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, button->mapTo(w, button->rect().center()));
    }

    static inline bool light_ = light_theme();
};

TEST_F(ControlClicks, EveryActionControlDoesWhatItsActionDoes) {
    // Each control is compared in a few states where its click shows, each a state of its own,
    // which keeps the count of windows small.
    constexpr int comparisons_per_control = 4;
    std::map<std::string_view, int> compared;
    std::map<std::string_view, std::set<std::string>> states_compared;
    const std::vector<WorkflowState> states = test::reviewed_change();
    const std::vector<Place> all_places = places();
    for (const Place& place : all_places) {
        for (const WorkflowState& state : states) {
            // The controls of this place and state, found in one window.
            std::vector<element::ActionElement> shown;
            {
                Window* w = open_in(state, place);
                for (const element::ActionElement& row : element::action_elements)
                    if (compared[row.id] < comparisons_per_control && !states_compared[row.id].count(state.name) && control(w, row.id))
                        shown.push_back(row);
                close(w);
            }
            for (const element::ActionElement& row : shown) {
                Window* clicked_in = open_in(state, place);
                QAbstractButton* button = control(clicked_in, row.id);
                if (!button) {
                    ADD_FAILURE() << row.id << " is not shown again on " << place.name << ", " << state.name;
                    close(clicked_in);
                    continue;
                }
                const Seen before = seen(clicked_in->workbench());
                click(clicked_in, button);
                const Seen clicked = seen(clicked_in->workbench());
                close(clicked_in);
                if (clicked == before) continue;  // nothing shows here; another state will

                Window* run_in = open_in(state, place);
                Workbench& wb = run_in->workbench();
                dispatch_action(row.action, page_of(wb), wb, *run_in);
                const Seen own = seen(wb);
                close(run_in);
                EXPECT_EQ(clicked, own) << row.id << " on " << place.name << ", " << state.name;
                ++compared[row.id];
                states_compared[row.id].insert(state.name);
            }
        }
    }
    std::vector<std::string_view> never;
    for (const element::ActionElement& row : element::action_elements)
        if (compared[row.id] == 0) never.push_back(row.id);
    EXPECT_EQ(never, std::vector<std::string_view>{}) << "controls whose click never showed its action's effect";
}

// What a click on each control of the header's right end opens, as the user sees it; a new
// control without its case here does not build.
bool opened(HeaderControl control, const Workbench& wb, bool light_before) {
    switch (control) {
    case HeaderControl::Search: return wb.panes.overlay == HomeOverlay::Palette;
    case HeaderControl::Runs: return wb.panes.overlay == HomeOverlay::RunsSheet;
    case HeaderControl::Details: return wb.panes.pane == Pane::ServiceResult;
    case HeaderControl::Connect: return connecting(wb.connection);
    case HeaderControl::Theme: return light_theme() != light_before;
    }
    return false;
}

TEST_F(ControlClicks, EveryHeaderControlOpensWhatItNames) {
    const Place live = places()[enum_count<DockLane>() + 6];
    ASSERT_EQ(live.name, "home in Live");
    const auto owned_running_job = [&](Workbench& wb) {
        live.open(wb);
        wb.connection.link = ServiceLink::Connected;
        wb.connection.workspace = test::workspace();
        wb.job.view_loaded = true;
        wb.job.current_job_id = "0a1b";
        wb.job.phase = JobPhase::Running;
        wb.job.can_cancel = true;
        wb.job.ownership = Ownership::Owned;
    };
    const WorkflowState plain{"no workflow state", [](Workbench&) {}};
    for (const HeaderControlRow& row : header_control_rows) {
        Window* w = open_in(plain, Place{"home", [](Workbench&) {}});
        QAbstractButton* button = control(w, row.id);
        ASSERT_NE(button, nullptr) << row.id;
        const bool light_before = light_theme();
        click(w, button);
        EXPECT_TRUE(opened(row.value, w->workbench(), light_before)) << row.id;
        close(w);
    }
    // The mode buttons choose their modes, from the others; Stop asks the service to cancel.
    for (const ModeRow& row : mode_rows) {
        const Mode from = row.value == Mode::Live ? Mode::Compare : Mode::Live;
        Window* w = open_in(plain, Place{"home", [&](Workbench& wb) {
                                              owned_running_job(wb);
                                              wb.scenes.view_mode = from;
                                          }});
        QAbstractButton* button = control(w, row.id);
        ASSERT_NE(button, nullptr) << row.id;
        click(w, button);
        EXPECT_EQ(w->workbench().scenes.view_mode, row.value) << row.id;
        close(w);
    }
    Window* w = open_in(plain, Place{"home in Live, an owned running job", owned_running_job});
    QAbstractButton* stop = control(w, element::live_stop);
    ASSERT_NE(stop, nullptr);
    click(w, stop);
    EXPECT_EQ(w->workbench().job.phase, JobPhase::CancelRequested);
    close(w);
}

// Every control of the header's right end whose id runs an action with a key shows that key
// after its label, in its text or its tooltip: a row can place the key but never drop it.
TEST_F(ControlClicks, EveryHeaderControlShowsItsActionsKey) {
    Window* w = open_in(WorkflowState{"no workflow state", [](Workbench&) {}}, Place{"home", [](Workbench&) {}});
    for (const HeaderControlRow& row : header_control_rows) {
        const std::optional<Action> action = element::action_of(row.id);
        if (!action || key_hint(*action).str().empty()) continue;
        QAbstractButton* button = control(w, row.id);
        ASSERT_NE(button, nullptr) << row.id;
        const QString tail = QStringLiteral("  ") + kit::qstr(key_hint(*action));
        EXPECT_TRUE(button->text().endsWith(tail) || button->toolTip().endsWith(tail))
            << row.id << ": text \"" << button->text().toStdString() << "\", tooltip \"" << button->toolTip().toStdString() << '"';
    }
    close(w);
}

// Every tab of the overlay, clicked from another pane, shows its own pane: a tab whose id
// another listener takes would run that listener instead.
TEST_F(ControlClicks, EveryPaneTabOpensItsPane) {
    const WorkflowState plain{"no workflow state", [](Workbench&) {}};
    for (const PaneTabRow& tab : pane_tabs) {
        const Pane from = tab.pane == Pane::Editor ? Pane::Review : Pane::Editor;
        Window* w = open_in(plain, Place{"overlay", [from](Workbench& wb) { show_pane(wb.panes, from); }});
        QAbstractButton* button = control(w, tab.id);
        ASSERT_NE(button, nullptr) << tab.id;
        click(w, button);
        EXPECT_EQ(w->workbench().panes.pane, tab.pane) << tab.id;
        close(w);
    }
}

}  // namespace
}  // namespace lw
