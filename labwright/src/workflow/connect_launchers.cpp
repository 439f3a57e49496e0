// The connection, saved-job and read-only-window launchers.
#include <utility>

#include "core/result_texts.hpp"
#include "workflow/connect_workers.hpp"
#include "protocol/display_text.hpp"
#include "workflow/launchers.hpp"
#include "workflow/retire_worker.hpp"
#include "protocol/utf8.hpp"

namespace lw {

namespace {

// A group as a connect leaves it: its defaults, with the members named kept as they were. A
// member added to a group thus starts again at each connect unless it is named here.
template <class G, class... M>
void reset_keeping(G& group, M G::*... kept) {
    G fresh{};
    ((fresh.*kept = std::move(group.*kept)), ...);
    group = std::move(fresh);
}

// The job on view that the service may still be running: the connect follows it again.
std::optional<std::string> job_to_follow(const JobWatch& job) {
    if (!job.current_job_id || job_phase_finished(job.phase)) return std::nullopt;
    return job.current_job_id;
}

// Whether the pending preflight's job may take the view: not while the view waits on a step of
// its own that has no job yet (an unresolved acknowledgment), which it would hide.
bool pending_job_may_take_view(const JobWatch& job) { return job.current_job_id || !is_active_status(job.phase); }

}  // namespace

void connect_service(ThreadHandles& handles, ConnectionState& connection, SceneStates& scenes, JobWatch& job, RunsHistory& runs,
                     ReviewWorkflow& workflow, PaneState& panes, Host& host) {
    if (connecting(connection)) return;
    std::optional<FlagClaim> busy = FlagClaim::claim(handles.mutation_busy);
    if (!busy) {
        connection.status_line.refuse_for_now("Wait for the current submission or reviewed attempt before reconnecting",
                                              MomentLine::Until::step_ends);
        host.request_render();
        return;
    }
    // The connection's settings, the workspace, the inspected job and the evidence page's text
    // stay; the label, the status line and the evidence lines start again.
    reset_keeping(connection, &ConnectionState::client_source, &ConnectionState::env, &ConnectionState::read_only,
                  &ConnectionState::inspect_pane, &ConnectionState::workspace, &ConnectionState::inspected_job_id,
                  &ConnectionState::startup_inspection_done, &ConnectionState::evidence_page_text);
    connection.link = ServiceLink::Connecting;
    connection.label = "connecting to local service…";
    // The job on view, its phase and texts stay (the connect follows it again while it may run);
    // the live watch and the service log start again.
    reset_keeping(job, &JobWatch::current_job_id, &JobWatch::phase, &JobWatch::ownership, &JobWatch::can_cancel,
                  &JobWatch::workspace, &JobWatch::identity_line, &JobWatch::result_text, &JobWatch::result_json_lines,
                  &JobWatch::selected_result, &JobWatch::paired_notice, &JobWatch::result_lane);
    if (scenes.scene_a.run_job_id) runs.pending_run_id = scenes.scene_a.run_job_id;
    const Instant now = SteadyClock::now();
    set_scene_selection(scenes.scene_a, std::nullopt, Shown(), {}, now);
    set_scene_selection(scenes.scene_b, std::nullopt, Shown(), {}, now);
    // Both scenes, emptied above with their request counters kept, and a mode still to come;
    // the view mode goes back to Replay.
    reset_keeping(scenes, &SceneStates::scene_a, &SceneStates::scene_b, &SceneStates::pending_mode);
    // The history's status, the run to select again and the prior-job line stay; the list and
    // its paging start again. A read on its way is taken back by settle_dropped_reads.
    reset_keeping(runs, &RunsHistory::history_status, &RunsHistory::history_read, &RunsHistory::pending_run_id,
                  &RunsHistory::selected_job_line);
    // Every workflow record, text and input stays; the cache states are read again.
    reset_keeping(workflow, &ReviewWorkflow::status, &ReviewWorkflow::current_candidate,
                  &ReviewWorkflow::current_proposal, &ReviewWorkflow::current_approval, &ReviewWorkflow::current_commit,
                  &ReviewWorkflow::simulation_plan, &ReviewWorkflow::plan_json_lines, &ReviewWorkflow::canonical_approval,
                  &ReviewWorkflow::paired_approval, &ReviewWorkflow::canonical_gate_ok, &ReviewWorkflow::focused_check_passed,
                  &ReviewWorkflow::editor_input, &ReviewWorkflow::reviewer_input, &ReviewWorkflow::rationale_input,
                  &ReviewWorkflow::simulation_reviewer_input, &ReviewWorkflow::simulation_rationale_input,
                  &ReviewWorkflow::show_review_bindings);
    // A question asked of the change as it stood before this connection asks no more: the
    // next press asks again of the change as this connection finds it.
    workflow.status.stop_asking(Shown(retirement_asks_again));
    // The pane, the page's mover (what moved it there, the held keys, the late answers), the
    // open palette or sheet, the demo and the arm evidence stay; the artifact selection and the
    // retained diagnostic start again, their request counters moved on so that answers on their
    // way drop. The workspace and the job's results it brings answer this request.
    const std::uint64_t artifact_generation = panes.artifact_generation + 1;
    const std::uint64_t diagnostic_generation = panes.diagnostic_generation + 1;
    reset_keeping(panes, &PaneState::pane, &PaneState::mover, &PaneState::overlay,
                  &PaneState::list_index, &PaneState::demo_streaming, &PaneState::demo_started, &PaneState::demo_stage, &PaneState::arm_artifact_kind, &PaneState::selected_attempt,
                  &PaneState::attempt_generation, &PaneState::attempt_read, &PaneState::arm_evidence_lines,
                  &PaneState::arm_evidence_offset, &PaneState::artifact_metadata_text, &PaneState::artifact_read,
                  &PaneState::diagnostic_read);
    panes.artifact_generation = artifact_generation;
    panes.diagnostic_generation = diagnostic_generation;
    panes.diagnostic_lines = {"Select Retained diagnostic to verify its pinned evidence"};
    for (const PageAnswer answer : {PageAnswer::Workspace, PageAnswer::JobResult}) ask(panes.mover, answer);
    host.request_render();

    ConnectInputs in{worker_link(handles, connection, 0),
                     std::move(*busy),
                     connection.inspected_job_id,
                     connection.read_only,
                     connection.env,
                     job_to_follow(job),
                     pending_job_may_take_view(job),
                     ConnectionLink{handles.message_queue, handles.connection_generation,
                                    handles.connection_generation->fetch_add(1) + 1}};
    in.link.captured = purge_queue(*handles.message_queue, *handles.generation);
    host.start_worker([in = std::move(in)]() mutable { connect_worker(std::move(in)); });
}

void open_saved_job(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, PaneState& panes,
                    const std::string& job_id, Host& host) {
    if (!connection.read_only) {
        connection.status_line.say("Open history in read-only inspection mode to avoid mixing reviewed actions with another job");
        host.request_render();
        return;
    }
    connection.inspected_job_id = job_id;
    runs.history_loading = false;
    const std::uint64_t generation = purge_queue(*handles.message_queue, *handles.generation);
    job.current_job_id = job_id;
    const JobSummary* run = find_run(runs, job_id);
    job.operation = run ? run->operation.text() : std::string();
    job.result_text = "Loading selected service job…";
    job.selected_result.reset();
    job.result_json_lines.clear();
    job.service_log_lines.clear();
    clear_arm_and_artifact_selection(panes);
    job.can_cancel = false;
    job.phase = JobPhase::Loading;
    job.ownership = Ownership::Unreported;
    job.view_loaded = false;
    if (panes.pane != Pane::Home) show_pane(panes, Pane::PairedArmInspector);
    host.start_worker([in = SavedJobInputs{worker_link(handles, connection, generation), job_id}]() mutable {
        saved_job_worker(std::move(in));
    });
    host.request_render();
}

void open_readonly_window(ConnectionState& connection, std::optional<std::string> job_id, Host& host) {
    // The host opens the window and runs connect_service on its own new Workbench.
    if (std::optional<std::string> error = host.open_readonly_window(std::move(job_id)))
        connection.status_line.say("Read-only window unavailable: " + display_value(*error));
    host.request_render();
}

}  // namespace lw
