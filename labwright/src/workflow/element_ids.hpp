// Every element id that takes a click, declared once. The widgets name their elements with
// these, the view models hand them on, and dispatch_click (click_listeners.cpp) finds each
// one's listener. The texts are the system's own.
//
// An id is declared by its line in the list below, which gives it its constant here
// (`element::mode_replay`, a char array) and its place in `fixed_ids`. A control that runs an
// action names the action on its line, and only there: its click runs that action's row
// (click_listeners.cpp), and the tooltips, key hints and button looks that name an action read
// it from here (`action_of`). Every other id has its listener's row in the click table, which is
// checked against this list when it compiles: an id without a listener, or a row for an id that
// names its action here, does not build.
//
// No id carries a value. A control that picks one hands the value itself, typed, to its
// listener (click_listeners.hpp) through the page's context: a run's `RunChoice` or an arm's
// `ArmChoice` (workflow/choices.hpp), an artifact's reference, a dock lane's `DockLane`, a demo
// row's place. The name its widget carries ("home-history-" and the job id, "scene-arm-2") only
// finds it; nothing reads a value back from a name.
#pragma once

#include <optional>
#include <string_view>

#include "core/workbench.hpp"
#include "workflow/actions.hpp"

// X(name, text[, action]) for each id a click names whole; the action where its click runs one.
#define LW_FIXED_ELEMENT_IDS(X)                                                  \
    /* Home screen: the header. */                                               \
    X(mode_replay, "mode-replay", ModeReplay)                                    \
    X(mode_live, "mode-live", ModeLive)                                          \
    X(mode_compare, "mode-compare", ModeCompare)                                 \
    X(live_stop, "live-stop", CancelJob)                                         \
    X(palette_open, "palette-open", OpenPalette)                                 \
    X(home_runs, "home-runs", ShowRuns)                                          \
    X(home_open_inspector, "home-open-inspector")                                \
    X(home_connect, "home-connect", ConnectService)                              \
    X(theme_toggle, "theme-toggle", ToggleTheme)                                 \
    /* Home screen: the sidebar, the timeline, the runs sheet. */                \
    X(scene_toggle_rays, "scene-toggle-rays")                                    \
    X(home_readonly, "home-readonly")                                            \
    X(home_more_history, "home-more-history")                                    \
    X(scene_play, "scene-play", PlayPause)                                       \
    X(runs_close, "runs-close", CloseOverlay)                                    \
    /* Home screen: the task dock, its lane buttons and the results block. */    \
    X(home_dock_task, "home-dock-task")                                          \
    X(home_dock_checks, "home-dock-checks")                                      \
    X(home_dock_diagnostics, "home-dock-diagnostics")                            \
    X(home_dock_logs, "home-dock-logs", ShowLog)                                 \
    X(home_dock_evidence, "home-dock-evidence")                                  \
    X(home_run_preflight, "home-run-preflight", SubmitPreflight)                 \
    X(home_cancel_job, "home-cancel-job", CancelJob)                             \
    X(home_start_candidate, "home-start-candidate", StartCandidate)              \
    X(home_open_editor, "home-open-editor", ShowEditor)                          \
    X(home_open_review, "home-open-review", ShowReview)                          \
    X(home_open_plan, "home-open-plan", RefreshSimulationPlan)                   \
    X(home_plan_view, "home-plan-view")                                          \
    X(home_result_detail, "home-result-detail")                                  \
    /* Overlay view: the header, the history column and the status block. */     \
    X(back_home, "back-home")                                                    \
    X(service, "service", ConnectService)                                        \
    X(candidate_editor, "candidate-editor", ShowEditor)                          \
    X(candidate_review, "candidate-review", ShowReview)                          \
    X(plan_view, "plan-view")                                                    \
    X(detail_readonly, "detail-readonly")                                        \
    X(more_history, "more-history")                                              \
    X(demo_view, "demo-view")                                                    \
    X(diff, "diff")                                                              \
    X(stream, "stream")                                                          \
    X(status_line_3, "status-line-3")                                            \
    /* Overlay view: the panes' action rows. */                                  \
    X(candidate_create, "candidate-create", StartCandidate)                      \
    X(candidate_propose, "candidate-propose", ProposeEdit)                       \
    X(candidate_approve, "candidate-approve", ApproveEdit)                       \
    X(focused_check, "focused-check", RunFocused)                                \
    X(candidate_commit, "candidate-commit", CommitReviewed)                      \
    X(cancel, "cancel", CancelJob)                                               \
    X(new_attempt, "new-attempt", NewReviewedAttempt)                            \
    X(resolve_prior, "resolve-prior", ResolvePrior)                              \
    X(recover_workflow, "recover-workflow", RecoverWorkflow)                     \
    X(retire_workflow, "retire-workflow", RetireWorkflow)                        \
    X(simulation_plan, "simulation-plan", RefreshSimulationPlan)                 \
    X(simulation_prepare, "simulation-prepare", PrepareSimulation)               \
    X(canonical_approve, "canonical-approve", ApproveCanonical)                  \
    X(canonical_gate, "canonical-gate", RunCanonical)                            \
    X(paired_approve, "paired-approve", ApprovePaired)                           \
    X(paired_run, "paired-run", RunPaired)                                       \
    /* Overlay view: the paired arm inspector's controls and the review pane. */ \
    X(arm_prev, "arm-prev")                                                      \
    X(arm_next, "arm-next")                                                      \
    X(arm_proof, "arm-proof")                                                    \
    X(arm_verdict, "arm-verdict")                                                \
    X(arm_log, "arm-log")                                                        \
    X(arm_next_chunk, "arm-next-chunk")                                          \
    X(review_bindings, "review-bindings")

namespace lw::element {

#define LW_DECLARE_ELEMENT_ID(name, text, ...) inline constexpr char name[] = text;
#define LW_ELEMENT_ID_TEXT(name, text, ...) std::string_view(text),
#define LW_ELEMENT_ACTION_ROW(name, text, ...) __VA_OPT__(ActionElement{std::string_view(text), Action::__VA_ARGS__},)
LW_FIXED_ELEMENT_IDS(LW_DECLARE_ELEMENT_ID)

// Every id of the list, in its order.
inline constexpr std::string_view fixed_ids[] = {LW_FIXED_ELEMENT_IDS(LW_ELEMENT_ID_TEXT)};

// The ids of the list that name an action, each with its action.
struct ActionElement {
    std::string_view id;
    Action action;
};
inline constexpr ActionElement action_elements[] = {LW_FIXED_ELEMENT_IDS(LW_ELEMENT_ACTION_ROW)};

#undef LW_ELEMENT_ACTION_ROW
#undef LW_ELEMENT_ID_TEXT
#undef LW_DECLARE_ELEMENT_ID
#undef LW_FIXED_ELEMENT_IDS

// The action that a click on `id` runs; none for an id whose listener is its own.
constexpr std::optional<Action> action_of(std::string_view id) {
    for (const ActionElement& row : action_elements)
        if (row.id == id) return row.action;
    return std::nullopt;
}

namespace fault {
void id_runs_no_action();  // not constexpr: reaching it while a table compiles stops the build
}

// The action of a control that must run one, read as its table compiles: an id that names no
// action stops the build at `element::fault::id_runs_no_action`.
consteval Action action_named_by(std::string_view id) {
    const std::optional<Action> action = action_of(id);
    if (!action) fault::id_runs_no_action();
    return *action;
}

// The pane tabs' ids are in the pane table (core/panes.hpp); the diagnostics tab has a
// listener of its own.
inline constexpr std::string_view retained_diagnostic = pane_row(Pane::RetainedDiagnostic).tab.id;

}  // namespace lw::element
