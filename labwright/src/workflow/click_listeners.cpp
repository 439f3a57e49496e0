#include "workflow/click_listeners.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/theme.hpp"
#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"
#include "workflow/launch.hpp"
#include "workflow/home_overlays.hpp"
#include "workflow/launchers.hpp"
#include "records/check_names.hpp"

namespace lw {

// Not constexpr, so reaching one while the tables are checked stops the compile; the
// compiler's message names the fault.
namespace click_fault {
void element_id_has_no_listener();     // an id of element_ids.hpp without an action that no fixed row names
void action_id_has_a_listener_row();   // a fixed row for an id whose action element_ids.hpp names
void action_click_turned_twice();      // two turns for one action id, or one for an id without an action
}  // namespace click_fault

namespace {

void show(PaneState& panes, Host& host, Pane pane) {
    show_pane(panes, pane);
    host.request_render();
}

using Listener = void (*)(Workbench&, Host&);

// The listener of every fixed id of both views that names no action, beside its id. An id
// that two elements share in meaning (a home dock tab and an overlay button) has a row each.
struct FixedClick {
    std::string_view id;
    Listener run;
};

// A click on a control that has an action runs that action, as its key does: one body, one guard.
void act(Action action, Workbench& wb, Host& host) { dispatch_action(action, page_of(wb), wb, host); }

// A control whose click runs its action only in some states: the listener is given the action
// its id names (element_ids.hpp), so it cannot run another.
struct ActionClickTurn {
    std::string_view id;
    void (*run)(Action own, Workbench&, Host&);
};

constexpr ActionClickTurn action_click_turns[] = {
    // Runs opens the sheet as ShowRuns (g) does and, when it is open, closes it the same way:
    // the palette goes and the focus stays where it is.
    {element::home_runs,
     [](Action own, Workbench& wb, Host& host) {
         if (!wb.panes.sheet_open()) return act(own, wb, host);
         show_runs_sheet(wb.panes, false, host);
     }},
};

void show_home(Workbench& wb, Host& host) { show(wb.panes, host, Pane::Home); }
void show_service_result(Workbench& wb, Host& host) { show(wb.panes, host, Pane::ServiceResult); }
void show_plan(Workbench& wb, Host& host) { show(wb.panes, host, Pane::SimulationPlan); }
void show_retained_diagnostic(Workbench& wb, Host& host) {
    show_pane(wb.panes, Pane::RetainedDiagnostic);
    launch(verify_retained_diagnostic, wb, host);
}
void open_readonly(Workbench& wb, Host& host) { open_readonly_window(wb.connection, std::nullopt, host); }

constexpr FixedClick fixed_clicks[] = {
    // Home screen.
    {element::scene_toggle_rays,
     [](Workbench& wb, Host& host) {
         wb.scenes.scene_a.show_rays = !wb.scenes.scene_a.show_rays;
         host.request_render();
     }},
    {element::home_readonly, open_readonly},
    {element::detail_readonly, open_readonly},
    {element::home_more_history, [](Workbench& wb, Host& host) { launch(load_history_page, wb, host); }},
    {element::more_history, [](Workbench& wb, Host& host) { launch(load_history_page, wb, host); }},
    {element::home_dock_task, show_home},
    {element::back_home, show_home},
    {element::home_dock_checks, show_service_result},
    {element::home_result_detail, show_service_result},
    {element::home_open_inspector, show_service_result},
    {element::home_dock_diagnostics, show_retained_diagnostic},
    {element::retained_diagnostic, show_retained_diagnostic},
    {element::home_dock_evidence, [](Workbench& wb, Host& host) { show(wb.panes, host, Pane::EvidenceGaps); }},
    {element::home_plan_view, show_plan},
    {element::plan_view, show_plan},

    // Overlay view.
    {element::demo_view, [](Workbench& wb, Host& host) { show(wb.panes, host, demo_pane); }},
    {element::diff, [](Workbench& wb, Host& host) { show(wb.panes, host, Pane::DemoDiff); }},
    {element::stream, [](Workbench& wb, Host& host) { launch(start_demo_stream, wb, host); }},
    {element::arm_prev,
     [](Workbench& wb, Host& host) { select_attempt(wb.panes, wb.job, wb.panes.selected_attempt == 0 ? 0 : wb.panes.selected_attempt - 1, host); }},
    {element::arm_next, [](Workbench& wb, Host& host) { select_attempt(wb.panes, wb.job, wb.panes.selected_attempt + 1, host); }},
    {element::arm_proof, [](Workbench& wb, Host& host) { launch(read_attempt_artifact, wb, host, ArtifactKind::Proof, 0); }},
    {element::arm_verdict, [](Workbench& wb, Host& host) { launch(read_attempt_artifact, wb, host, ArtifactKind::Verdict, 0); }},
    {element::arm_log, [](Workbench& wb, Host& host) { launch(read_attempt_artifact, wb, host, ArtifactKind::Log, 0); }},
    {element::arm_next_chunk,
     [](Workbench& wb, Host& host) {
         if (wb.panes.arm_evidence_offset)
             launch(read_attempt_artifact, wb, host, wb.panes.arm_artifact_kind, *wb.panes.arm_evidence_offset);
     }},
    {element::review_bindings,
     [](Workbench& wb, Host& host) {
         wb.workflow.show_review_bindings = !wb.workflow.show_review_bindings;
         host.request_render();
     }},
    {element::status_line_3,
     [](Workbench& wb, Host& host) {
         // Only while the line names the home screen's scene run, that is with no current job.
         if (wb.scenes.scene_a.run_job_id && !wb.job.current_job_id) open_readonly_window(wb.connection, *wb.scenes.scene_a.run_job_id, host);
     }},
};

// Each fixed id has one row, and no row takes a pane tab's id but the diagnostics tab's, whose
// row verifies as it shows: the table below keeps the first row of an id, so a second would
// never run. An id that names its action has no row here, so its click cannot run another.
// That no tab shares an id with a line of element_ids.hpp is the window's check
// (views/model/window_ids.cpp).
consteval bool fixed_ids_taken_once() {
    for (const FixedClick& row : fixed_clicks)
        if (element::action_of(row.id)) click_fault::action_id_has_a_listener_row();
    for (std::size_t i = 0; i < std::size(action_click_turns); ++i) {
        if (!element::action_of(action_click_turns[i].id)) click_fault::action_click_turned_twice();
        for (std::size_t j = i + 1; j < std::size(action_click_turns); ++j)
            if (action_click_turns[i].id == action_click_turns[j].id) click_fault::action_click_turned_twice();
    }
    for (std::size_t i = 0; i < std::size(fixed_clicks); ++i)
        for (std::size_t j = i + 1; j < std::size(fixed_clicks); ++j)
            if (fixed_clicks[i].id == fixed_clicks[j].id) return false;
    for (const PaneTabRow& tab : pane_tabs)
        for (const FixedClick& row : fixed_clicks)
            if (row.id == tab.id && tab.id != element::retained_diagnostic) return false;
    return true;
}
static_assert(fixed_ids_taken_once(), "a click id has one row, and a pane tab none but the diagnostics tab");

// Every fixed id (its row, its action's turn or its action), and the pane tabs, by id.
const std::unordered_map<std::string_view, std::function<void(Workbench&, Host&)>>& fixed_listeners() {
    static const auto listeners = [] {
        std::unordered_map<std::string_view, std::function<void(Workbench&, Host&)>> by_id;
        for (const FixedClick& row : fixed_clicks) by_id.emplace(row.id, row.run);
        for (const ActionClickTurn& turn : action_click_turns)
            by_id.emplace(turn.id, [turn, own = *element::action_of(turn.id)](Workbench& wb, Host& host) { turn.run(own, wb, host); });
        for (const element::ActionElement& row : element::action_elements)
            by_id.emplace(row.id, [action = row.action](Workbench& wb, Host& host) { act(action, wb, host); });
        // A tab with a row of its own above (the diagnostics tab reads first) keeps that row.
        for (const PaneTabRow& tab : pane_tabs)
            by_id.emplace(tab.id, [pane = tab.pane](Workbench& wb, Host& host) { show(wb.panes, host, pane); });
        return by_id;
    }();
    return listeners;
}

// Whether a row of `rows` names `id` in its member `key`.
template <class Row, std::size_t N>
consteval bool has_row(const Row (&rows)[N], std::string_view Row::*key, std::string_view id) {
    for (const Row& row : rows)
        if (row.*key == id) return true;
    return false;
}

// Every declared id that names no action has a row in the fixed table.
consteval bool every_id_listened() {
    for (std::string_view id : element::fixed_ids)
        if (!element::action_of(id) && !has_row(fixed_clicks, &FixedClick::id, id)) click_fault::element_id_has_no_listener();
    return true;
}
static_assert(every_id_listened());

void open_history_job(Workbench& wb, Host& host, const std::string& job_id) {
    if (wb.connection.read_only) launch(open_saved_job, wb, host, job_id);
    else open_readonly_window(wb.connection, job_id, host);
}

void open_home_run(Workbench& wb, Host& host, const std::string& job_id) {
    const JobSummary* run = find_run(wb.runs, job_id);
    if (!run) return;
    if (is_scene_check(run->operation.value())) {
        launch(load_run_scene, wb, host, job_id);
        host.request_render();
    } else {
        open_history_job(wb, host, job_id);
    }
}

}  // namespace

void choose_run(Workbench& wb, Host& host, const RunChoice& run) {
    // A copy: what opens may change the list the choice was drawn from.
    const RunChoice chosen = run;
    switch (chosen.list) {
    case RunList::Home: open_home_run(wb, host, chosen.job_id); break;
    case RunList::SavedJobs: open_history_job(wb, host, chosen.job_id); break;
    }
    if (wb.panes.overlay != HomeOverlay::None) close_overlay(wb.panes, host);
}

void choose_arm(Workbench& wb, Host& host, const ArmChoice& arm) {
    if (const auto i = find_arm(wb.scenes, arm.control, arm.seed)) select_arm_row(wb.scenes, *i);
    host.request_render();
    if (wb.panes.overlay != HomeOverlay::None) close_overlay(wb.panes, host);
}

void choose_artifact(Workbench& wb, Host& host, const std::string& reference) {
    // A copy: the read may change the list the reference was drawn from.
    launch(read_artifact_metadata, wb, host, std::string(reference));
}

void choose_palette_command(Workbench& wb, Host& host) { close_overlay(wb.panes, host); }

bool dispatch_click(Workbench& wb, Host& host, std::string_view id) {
    const auto& fixed = fixed_listeners();
    const auto it = fixed.find(id);
    if (it == fixed.end()) return false;
    it->second(wb, host);
    return true;
}

}  // namespace lw
