// Every launcher of the Workbench: the UI-thread entry of one piece of service work or one
// view change that actions, click listeners, the palette and the apply step call. Each checks
// its preconditions in order, writes at most one refusal text, claims its flag and starts at
// most one worker through the Host. Launchers do no I/O and never wait for a worker.
//
// A launcher takes the groups it changes, in the Workbench's order, then by const reference
// those it only reads (connect_service resets every group, so it takes them all).
// ThreadHandles counts as changed where the launcher moves a generation: a purge, the demo
// stream, or a worker that may take the view over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/apply.hpp"
#include "core/workbench.hpp"
#include "records/check_names.hpp"
#include "workflow/action_rules.hpp"
#include "workflow/host.hpp"

namespace lw {

// Shared guards.
// A refusal, or a progress text, of a review or simulation step: the workflow status, then a
// re-render.
void refuse(ReviewWorkflow& workflow, Host& host, Shown text);
void progress(ReviewWorkflow& workflow, Host& host, Shown text);
// A refusal of a passing moment on the workflow status: it goes when the moment has passed.
void refuse_until(ReviewWorkflow& workflow, Host& host, Shown text, MomentLine::Until until);
// The action's refusal (its row's rule) on the workflow status; true when there was one.
enum class Action : std::uint8_t;
class FlagClaim;
bool refused(Action action, const RuleView& view, ReviewWorkflow& workflow, Host& host);
// The refusal of a step while the job on view is active: `waiting` (wait for the job); but an
// unresolved acknowledgment has no job to wait for, and a reconnect does not move it: the text
// then points at the recovery of the saved key, as the failure's own text does, "before {before}".
Shown active_job_refusal(const JobWatch& job, Shown waiting, const Shown& before);
// The read-only refusal (on the status line), the busy refusal, or the action row's refusal once
// claimed, which releases the claim (both on the workflow status); true when mutation_busy was
// claimed for the caller. With `refused` before it, every stage of the row is read.
bool guard_service_operation(Action action, ConnectionState& connection, ReviewWorkflow& workflow, const JobWatch& job, const PaneState& panes,
                             const ThreadHandles& handles, Host& host);
// The action row's refusal once its flag is claimed, on the workflow status: it releases the
// claim; true when there was one.
bool refused_once_claimed(Action action, const RuleView& view, ReviewWorkflow& workflow, FlagClaim& claim, Host& host);
// The view of a submission on its way: the job on view leaves for the prior-result line.
void show_pending_submission(JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes);

// Connection, saved jobs and read-only windows (the home screen's overlays: home_overlays.hpp).
void connect_service(ThreadHandles& handles, ConnectionState& connection, SceneStates& scenes, JobWatch& job, RunsHistory& runs,
                     ReviewWorkflow& workflow, PaneState& panes, Host& host);
void open_saved_job(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, PaneState& panes,
                    const std::string& job_id, Host& host);
void open_readonly_window(ConnectionState& connection, std::optional<std::string> job_id, Host& host);

// Run selection and modes.
void select_arm_row(SceneStates& scenes, std::size_t arm_index);
void cycle_arm(SceneStates& scenes, bool forward);
// Chooses the mode when mode_allowed says it may be chosen at `now` (Compare first points
// scene B at a partner arm); the form without `now` asks the clock.
void set_mode(SceneStates& scenes, const JobWatch& job, Mode mode, Host& host, Instant now);
void set_mode(SceneStates& scenes, const JobWatch& job, Mode mode, Host& host);
void load_run_scene(SceneStates& scenes, const ThreadHandles& handles, const ConnectionState& connection, const std::string& job_id,
                    Host& host);
void merge_runs_page(RunsHistory& runs, const ConnectionState& connection, JobPage page, bool replace);
void auto_load_run(SceneStates& scenes, RunsHistory& runs, const ThreadHandles& handles, const ConnectionState& connection, Host& host);
void select_attempt(PaneState& panes, const JobWatch& job, std::size_t attempt_index, Host& host);

// Job and reviewed-change launchers.
void cancel_job(ConnectionState& connection, JobWatch& job, const ThreadHandles& handles, const ReviewWorkflow& workflow,
                const PaneState& panes, Host& host);
void on_submit_preflight(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes, Host& host);
void resolve_prior(ThreadHandles& handles, ConnectionState& connection, Host& host);
void new_reviewed_attempt(ThreadHandles& handles, ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow,
                          const PaneState& panes, Host& host);
void start_candidate(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                     PaneState& panes, Host& host);
void on_propose_edit(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                     PaneState& panes, Host& host);
void approve_edit(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                  const PaneState& panes, Host& host);
void run_focused_check(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes, Host& host);
void commit_reviewed(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                     const PaneState& panes, Host& host);
void recover_workflow(ThreadHandles& handles, ConnectionState& connection, ReviewWorkflow& workflow, const JobWatch& job,
                      PaneState& panes, Host& host);
// The first press asks the user to confirm (when saved keys would be set aside); a press while
// the status still asks retires the record it asked about.
void retire_workflow(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                     const PaneState& panes, Host& host);

// Simulation launchers.
void refresh_simulation_plan(ReviewWorkflow& workflow, const ThreadHandles& handles, const ConnectionState& connection, const JobWatch& job,
                             PaneState& panes, Host& host);
void on_prepare_simulation(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow,
                           PaneState& panes, Host& host);
void on_approve_simulation(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                           const PaneState& panes, SimulationAction action, Host& host);
void run_simulation(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes, SimulationAction action, Host& host);

// Read launchers.
void start_demo_stream(ThreadHandles& handles, PaneState& panes, Host& host);
void read_attempt_artifact(PaneState& panes, const ThreadHandles& handles, const ConnectionState& connection, const JobWatch& job,
                           ArtifactKind kind, std::uint64_t offset, Host& host);
// Reads the retained diagnostic again; showing its pane is the caller's.
void verify_retained_diagnostic(PaneState& panes, const ThreadHandles& handles, const ConnectionState& connection, Host& host);
void read_artifact_metadata(PaneState& panes, const ThreadHandles& handles, const ConnectionState& connection, const JobWatch& job,
                            const std::string& artifact_ref, Host& host);
void load_history_page(RunsHistory& runs, const ThreadHandles& handles, const ConnectionState& connection, Host& host);

// The pump's hand-off: one scene worker per due scene request.
void start_scene_workers(const ThreadHandles& handles, const ConnectionState& connection, const std::vector<SideRequest>& requests,
                         Host& host);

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
