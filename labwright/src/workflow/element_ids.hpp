// Every element id that takes a click, declared once. The widgets name their elements with
// these, the view models hand them on, and dispatch_click (click_listeners.cpp) finds each
// one's listener in its table, on the row of the same name. The texts are the system's own.
#pragma once

#include <string_view>

#include "core/workbench.hpp"

namespace lw::element {

// Home screen: the header.
inline constexpr char mode_replay[] = "mode-replay";
inline constexpr char mode_live[] = "mode-live";
inline constexpr char mode_compare[] = "mode-compare";
inline constexpr char live_stop[] = "live-stop";
inline constexpr char palette_open[] = "palette-open";
inline constexpr char home_runs[] = "home-runs";
inline constexpr char home_open_inspector[] = "home-open-inspector";
inline constexpr char home_connect[] = "home-connect";
inline constexpr char theme_toggle[] = "theme-toggle";
// Home screen: the sidebar, the timeline, the runs sheet.
inline constexpr char scene_toggle_rays[] = "scene-toggle-rays";
inline constexpr char home_readonly[] = "home-readonly";
inline constexpr char home_more_history[] = "home-more-history";
inline constexpr char scene_play[] = "scene-play";
inline constexpr char runs_close[] = "runs-close";
// Home screen: the task dock, its lane buttons and the results block.
inline constexpr char home_dock_task[] = "home-dock-task";
inline constexpr char home_dock_checks[] = "home-dock-checks";
inline constexpr char home_dock_diagnostics[] = "home-dock-diagnostics";
inline constexpr char home_dock_logs[] = "home-dock-logs";
inline constexpr char home_dock_evidence[] = "home-dock-evidence";
inline constexpr char home_run_preflight[] = "home-run-preflight";
inline constexpr char home_cancel_job[] = "home-cancel-job";
inline constexpr char home_start_candidate[] = "home-start-candidate";
inline constexpr char home_open_editor[] = "home-open-editor";
inline constexpr char home_open_review[] = "home-open-review";
inline constexpr char home_open_plan[] = "home-open-plan";
inline constexpr char home_plan_view[] = "home-plan-view";
inline constexpr char home_result_detail[] = "home-result-detail";

// Overlay view: the header, the history column and the status block.
inline constexpr char back_home[] = "back-home";
inline constexpr char service[] = "service";
inline constexpr char candidate_editor[] = "candidate-editor";
inline constexpr char candidate_review[] = "candidate-review";
inline constexpr char plan_view[] = "plan-view";
inline constexpr char detail_readonly[] = "detail-readonly";
inline constexpr char more_history[] = "more-history";
inline constexpr char demo_view[] = "demo-view";
inline constexpr char diff[] = "diff";
inline constexpr char stream[] = "stream";
inline constexpr char status_line_3[] = "status-line-3";
// Overlay view: the panes' action rows.
inline constexpr char candidate_create[] = "candidate-create";
inline constexpr char candidate_propose[] = "candidate-propose";
inline constexpr char candidate_approve[] = "candidate-approve";
inline constexpr char focused_check[] = "focused-check";
inline constexpr char candidate_commit[] = "candidate-commit";
inline constexpr char cancel[] = "cancel";
inline constexpr char new_attempt[] = "new-attempt";
inline constexpr char resolve_prior[] = "resolve-prior";
inline constexpr char recover_workflow[] = "recover-workflow";
inline constexpr char simulation_plan[] = "simulation-plan";
inline constexpr char simulation_prepare[] = "simulation-prepare";
inline constexpr char canonical_approve[] = "canonical-approve";
inline constexpr char canonical_gate[] = "canonical-gate";
inline constexpr char paired_approve[] = "paired-approve";
inline constexpr char paired_run[] = "paired-run";
// Overlay view: the paired arm inspector's controls and the review pane.
inline constexpr char arm_prev[] = "arm-prev";
inline constexpr char arm_next[] = "arm-next";
inline constexpr char arm_proof[] = "arm-proof";
inline constexpr char arm_verdict[] = "arm-verdict";
inline constexpr char arm_log[] = "arm-log";
inline constexpr char arm_next_chunk[] = "arm-next-chunk";
inline constexpr char review_bindings[] = "review-bindings";

// The pane tabs' ids are in the pane table (core/panes.hpp); the diagnostics tab has a
// listener of its own.
inline constexpr std::string_view retained_diagnostic = pane_row(Pane::RetainedDiagnostic).tab.id;

// Ids that carry a value after their prefix: a job id, an artifact reference or an index.
inline constexpr char home_history_prefix[] = "home-history-";
inline constexpr char runs_row_prefix[] = "runs-row-";
inline constexpr char history_prefix[] = "history-";
inline constexpr char artifact_prefix[] = "artifact-";
inline constexpr char scene_arm_prefix[] = "scene-arm-";
inline constexpr char home_task_prefix[] = "home-task-";
inline constexpr char run_prefix[] = "run-";

}  // namespace lw::element
