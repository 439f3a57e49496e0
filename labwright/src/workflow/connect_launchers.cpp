// The connection, saved-job and read-only-window launchers, and the two overlay steps.
#include <utility>

#include "workflow/connect_workers.hpp"
#include "protocol/display_text.hpp"
#include "workflow/launchers.hpp"
#include "protocol/utf8.hpp"

namespace lw {

void connect_service(ThreadHandles& handles, ConnectionState& connection, SceneStates& scenes, JobWatch& job, RunsHistory& runs,
                     ReviewWorkflow& workflow, PaneState& panes, Host& host) {
    if (connection.connecting) return;
    std::optional<FlagClaim> busy = FlagClaim::claim(handles.mutation_busy);
    if (!busy) {
        connection.status_line = "Wait for the current submission or reviewed attempt before reconnecting";
        host.request_render();
        return;
    }
    connection.label = "connecting to local service…";
    connection.connecting = true;
    job.view_loaded = false;
    job.live_watch = LiveJobWatch{};
    if (scenes.scene_a.run_job_id) runs.pending_run_id = scenes.scene_a.run_job_id;
    const Instant now = SteadyClock::now();
    set_scene_selection(scenes.scene_a, std::nullopt, std::string(), {}, now);
    set_scene_selection(scenes.scene_b, std::nullopt, std::string(), {}, now);
    scenes.view_mode = Mode::Replay;
    connection.status_line.clear();
    job.service_log_lines.clear();
    job.evicted_line_count = 0;
    runs.list.clear();
    runs.next_cursor.reset();
    runs.history_loading = false;
    connection.evidence_lines.clear();
    ++panes.diagnostic_generation;
    panes.diagnostic_lines = {"Select Retained diagnostic to verify its pinned evidence"};
    panes.selected_artifact_ref.reset();
    ++panes.artifact_generation;
    workflow.pending_state.reset();
    workflow.state.reset();
    host.request_render();

    ConnectInputs in{worker_link(handles, connection, 0), std::move(*busy), connection.inspected_job_id,
                     connection.read_only, connection.env};
    in.link.captured = purge_queue(*handles.message_queue, *handles.generation);
    host.start_worker([in = std::move(in)]() mutable { connect_worker(std::move(in)); });
}

void open_saved_job(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, PaneState& panes,
                    const std::string& job_id, Host& host) {
    if (!connection.read_only) {
        connection.status_line = "Open history in read-only inspection mode to avoid mixing reviewed actions with another job";
        host.request_render();
        return;
    }
    connection.inspected_job_id = job_id;
    runs.history_loading = false;
    const std::uint64_t generation = purge_queue(*handles.message_queue, *handles.generation);
    job.current_job_id = job_id;
    job.result_text = "Loading selected service job…";
    job.selected_result.reset();
    job.result_json_lines.clear();
    job.service_log_lines.clear();
    clear_arm_and_artifact_selection(panes);
    job.can_cancel = false;
    job.phase = JobPhase::Loading;
    job.ownership = Ownership::Unreported;
    job.view_loaded = false;
    if (panes.pane != Pane::Home) panes.pane = Pane::PairedArmInspector;
    host.start_worker([in = SavedJobInputs{worker_link(handles, connection, generation), job_id}]() mutable {
        saved_job_worker(std::move(in));
    });
    host.request_render();
}

void open_readonly_window(ConnectionState& connection, std::optional<std::string> job_id, Host& host) {
    // The host opens the window and runs connect_service on its own new Workbench.
    if (std::optional<std::string> error = host.open_readonly_window(std::move(job_id)))
        connection.status_line = "Read-only window unavailable: " + display_value(*error);
    host.request_render();
}

void show_runs_sheet(PaneState& panes, RunsHistory& runs, bool open, Host& host) {
    host.dismiss_palette();
    panes.palette_open = false;
    runs.sheet_open = open;
    host.request_render();
}

void close_overlay(PaneState& panes, RunsHistory& runs, Host& host) {
    show_runs_sheet(panes, runs, false, host);
    host.focus_root();
}

void open_palette(PaneState& panes, RunsHistory& runs, Host& host) {
    // The window builds the palette and gives it the focus.
    host.open_palette();
    panes.palette_open = true;
    runs.sheet_open = false;
    host.request_render();
}

}  // namespace lw
