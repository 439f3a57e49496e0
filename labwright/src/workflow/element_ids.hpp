// Every element id that takes a click, declared once. The widgets name their elements with
// these, the view models hand them on, and dispatch_click (click_listeners.cpp) finds each
// one's listener in its table, on the row of the same name. The texts are the system's own.
//
// An id is declared by its line in one of the two lists below, which give each its constant
// here (`element::mode_replay`, a char array) and its place in `fixed_ids` or `value_prefixes`;
// the click table is checked against those when it compiles, so an id without a listener does
// not build.
#pragma once

#include <string_view>

#include "core/workbench.hpp"

// X(name, text) for each id a click names whole.
#define LW_FIXED_ELEMENT_IDS(X)                                                  \
    /* Home screen: the header. */                                               \
    X(mode_replay, "mode-replay")                                                \
    X(mode_live, "mode-live")                                                    \
    X(mode_compare, "mode-compare")                                              \
    X(live_stop, "live-stop")                                                    \
    X(palette_open, "palette-open")                                              \
    X(home_runs, "home-runs")                                                    \
    X(home_open_inspector, "home-open-inspector")                                \
    X(home_connect, "home-connect")                                              \
    X(theme_toggle, "theme-toggle")                                              \
    /* Home screen: the sidebar, the timeline, the runs sheet. */                \
    X(scene_toggle_rays, "scene-toggle-rays")                                    \
    X(home_readonly, "home-readonly")                                            \
    X(home_more_history, "home-more-history")                                    \
    X(scene_play, "scene-play")                                                  \
    X(runs_close, "runs-close")                                                  \
    /* Home screen: the task dock, its lane buttons and the results block. */    \
    X(home_dock_task, "home-dock-task")                                          \
    X(home_dock_checks, "home-dock-checks")                                      \
    X(home_dock_diagnostics, "home-dock-diagnostics")                            \
    X(home_dock_logs, "home-dock-logs")                                          \
    X(home_dock_evidence, "home-dock-evidence")                                  \
    X(home_run_preflight, "home-run-preflight")                                  \
    X(home_cancel_job, "home-cancel-job")                                        \
    X(home_start_candidate, "home-start-candidate")                              \
    X(home_open_editor, "home-open-editor")                                      \
    X(home_open_review, "home-open-review")                                      \
    X(home_open_plan, "home-open-plan")                                          \
    X(home_plan_view, "home-plan-view")                                          \
    X(home_result_detail, "home-result-detail")                                  \
    /* Overlay view: the header, the history column and the status block. */     \
    X(back_home, "back-home")                                                    \
    X(service, "service")                                                        \
    X(candidate_editor, "candidate-editor")                                      \
    X(candidate_review, "candidate-review")                                      \
    X(plan_view, "plan-view")                                                    \
    X(detail_readonly, "detail-readonly")                                        \
    X(more_history, "more-history")                                              \
    X(demo_view, "demo-view")                                                    \
    X(diff, "diff")                                                              \
    X(stream, "stream")                                                          \
    X(status_line_3, "status-line-3")                                            \
    /* Overlay view: the panes' action rows. */                                  \
    X(candidate_create, "candidate-create")                                      \
    X(candidate_propose, "candidate-propose")                                    \
    X(candidate_approve, "candidate-approve")                                    \
    X(focused_check, "focused-check")                                            \
    X(candidate_commit, "candidate-commit")                                      \
    X(cancel, "cancel")                                                          \
    X(new_attempt, "new-attempt")                                                \
    X(resolve_prior, "resolve-prior")                                            \
    X(recover_workflow, "recover-workflow")                                      \
    X(retire_workflow, "retire-workflow")                                        \
    X(simulation_plan, "simulation-plan")                                        \
    X(simulation_prepare, "simulation-prepare")                                  \
    X(canonical_approve, "canonical-approve")                                    \
    X(canonical_gate, "canonical-gate")                                          \
    X(paired_approve, "paired-approve")                                          \
    X(paired_run, "paired-run")                                                  \
    /* Overlay view: the paired arm inspector's controls and the review pane. */ \
    X(arm_prev, "arm-prev")                                                      \
    X(arm_next, "arm-next")                                                      \
    X(arm_proof, "arm-proof")                                                    \
    X(arm_verdict, "arm-verdict")                                                \
    X(arm_log, "arm-log")                                                        \
    X(arm_next_chunk, "arm-next-chunk")                                          \
    X(review_bindings, "review-bindings")

// X(name, text) for each id that carries a value after its prefix: a job id, an artifact
// reference or an index.
#define LW_VALUE_ELEMENT_PREFIXES(X)        \
    X(home_history_prefix, "home-history-") \
    X(runs_row_prefix, "runs-row-")         \
    X(history_prefix, "history-")           \
    X(artifact_prefix, "artifact-")         \
    X(scene_arm_prefix, "scene-arm-")       \
    X(home_task_prefix, "home-task-")       \
    X(run_prefix, "run-")

namespace lw::element {

#define LW_DECLARE_ELEMENT_ID(name, text) inline constexpr char name[] = text;
#define LW_ELEMENT_ID_TEXT(name, text) std::string_view(text),
LW_FIXED_ELEMENT_IDS(LW_DECLARE_ELEMENT_ID)
LW_VALUE_ELEMENT_PREFIXES(LW_DECLARE_ELEMENT_ID)

// Every id of the first list, and every prefix of the second, in their order.
inline constexpr std::string_view fixed_ids[] = {LW_FIXED_ELEMENT_IDS(LW_ELEMENT_ID_TEXT)};
inline constexpr std::string_view value_prefixes[] = {LW_VALUE_ELEMENT_PREFIXES(LW_ELEMENT_ID_TEXT)};

#undef LW_ELEMENT_ID_TEXT
#undef LW_DECLARE_ELEMENT_ID
#undef LW_VALUE_ELEMENT_PREFIXES
#undef LW_FIXED_ELEMENT_IDS

// The pane tabs' ids are in the pane table (core/panes.hpp); the diagnostics tab has a
// listener of its own.
inline constexpr std::string_view retained_diagnostic = pane_row(Pane::RetainedDiagnostic).tab.id;

}  // namespace lw::element
