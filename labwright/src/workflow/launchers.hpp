// Every launcher of the Workbench: the UI-thread entry of one piece of service work or one
// view change that actions, click listeners, the palette and the apply step call. Each checks
// its preconditions in order, writes at most one refusal text, claims its flag and starts at
// most one worker through the Host. Launchers do no I/O and never wait for a worker.
//
// A launcher takes the groups it changes, and by const reference those it only reads; one that
// still takes the whole Workbench changes several groups or hands it on (to the service guard,
// a worker link or another launcher).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/apply.hpp"
#include "core/workbench.hpp"
#include "records/check_names.hpp"
#include "workflow/host.hpp"

namespace lw {

// Shared guards.
// A refusal, or a progress text, of a review or simulation step: the workflow status, then a
// re-render.
void refuse(ReviewWorkflow& workflow, Host& host, std::string text);
void progress(ReviewWorkflow& workflow, Host& host, std::string text);
bool guard_service_operation(Workbench& wb, Host& host);
void show_pending_submission(Workbench& wb);

// Connection, saved jobs, read-only windows, palette and overlays.
void connect_service(Workbench& wb, Host& host);
void open_saved_job(Workbench& wb, const std::string& job_id, Host& host);
void open_readonly_window(ConnectionState& connection, std::optional<std::string> job_id, Host& host);
void close_overlay(PaneState& panes, RunsHistory& runs, Host& host);
// Drops the command palette, if any (the focus stays where it is).
void close_palette(PaneState& panes, Host& host);
void open_palette(PaneState& panes, RunsHistory& runs, Host& host);

// Run selection and modes.
void select_arm_row(Workbench& wb, std::size_t arm_index);
void cycle_arm(Workbench& wb, bool forward);
void set_mode(SceneStates& scenes, const JobWatch& job, Mode mode, Host& host);
void load_run_scene(Workbench& wb, const std::string& job_id, Host& host);
void merge_runs_page(RunsHistory& runs, const ConnectionState& connection, JobPage page, bool replace);
void auto_load_run(Workbench& wb, Host& host);
void select_attempt(PaneState& panes, const JobWatch& job, std::size_t attempt_index, Host& host);

// Job and reviewed-change launchers.
void cancel_job(Workbench& wb, Host& host);
void on_submit_preflight(Workbench& wb, Host& host);
void resolve_prior(Workbench& wb, Host& host);
void new_reviewed_attempt(Workbench& wb, Host& host);
void start_candidate(Workbench& wb, Host& host);
void on_propose_edit(Workbench& wb, Host& host);
void approve_edit(Workbench& wb, Host& host);
void run_focused_check(Workbench& wb, Host& host);
void commit_reviewed(Workbench& wb, Host& host);
void recover_workflow(Workbench& wb, Host& host);

// Simulation launchers.
void refresh_simulation_plan(Workbench& wb, Host& host);
void on_prepare_simulation(Workbench& wb, Host& host);
void on_approve_simulation(Workbench& wb, SimulationAction action, Host& host);
void run_simulation(Workbench& wb, SimulationAction action, Host& host);

// Read launchers.
void start_demo_stream(PaneState& panes, const ThreadHandles& handles, Host& host);
void read_attempt_artifact(Workbench& wb, ArtifactKind kind, std::uint64_t offset, Host& host);
void verify_retained_diagnostic(Workbench& wb, Host& host);
void read_artifact_metadata(Workbench& wb, const std::string& artifact_ref, Host& host);
void load_history_page(Workbench& wb, Host& host);

// The pump's hand-off: one scene worker per due scene request.
void start_scene_workers(Workbench& wb, const std::vector<SideRequest>& requests, Host& host);

// The launcher steps of the apply step, through the same launchers.
class LauncherApplyHooks final : public ApplyHooks {
public:
    explicit LauncherApplyHooks(Host& host) : host_(host) {}
    void set_mode(SceneStates& scenes, const JobWatch& job, Mode mode) override;
    void load_run_scene(SceneStates& scenes, const Workbench& wb, const std::string& job_id) override;
    void merge_runs_page(RunsHistory& runs, const ConnectionState& connection, JobPage page, bool replace) override;
    void auto_load_run(SceneStates& scenes, RunsHistory& runs, const Workbench& wb) override;
    void verify_retained_diagnostic(PaneState& panes, const Workbench& wb) override;
    void apply_startup_inspection(ConnectionState& connection, PaneState& panes, const Workbench& wb, const std::string& job_id,
                                  const Json& result) override;

private:
    Host& host_;
};

}  // namespace lw
