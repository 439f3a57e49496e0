// The connection, saved-job and read-only-window launchers, and the two overlay steps.
#include <utility>

#include "workflow/connect_workers.hpp"
#include "workflow/launchers.hpp"
#include "protocol/utf8.hpp"

namespace lw {

void connect_service(Workbench& wb, Host& host) {
    if (wb.connecting) return;
    std::optional<FlagClaim> busy = FlagClaim::claim(wb.mutation_busy);
    if (!busy) {
        wb.status_line = "Wait for the current submission or reviewed attempt before reconnecting";
        host.request_render();
        return;
    }
    wb.connection_label = "connecting to local service…";
    wb.connecting = true;
    wb.job_view_loaded = false;
    wb.live_watch = LiveJobWatch{};
    if (wb.scene_a.run_job_id) wb.pending_run_id = wb.scene_a.run_job_id;
    const Instant now = SteadyClock::now();
    set_scene_selection(wb.scene_a, std::nullopt, std::string(), {}, now);
    set_scene_selection(wb.scene_b, std::nullopt, std::string(), {}, now);
    wb.view_mode = Mode::Replay;
    wb.status_line.clear();
    wb.service_log_lines.clear();
    wb.evicted_line_count = 0;
    wb.runs_list.clear();
    wb.runs_next_cursor.reset();
    wb.history_loading = false;
    wb.evidence_lines.clear();
    ++wb.diagnostic_generation;
    wb.diagnostic_lines = {"Select Retained diagnostic to verify its pinned evidence"};
    wb.selected_artifact_ref.reset();
    ++wb.artifact_generation;
    wb.pending_state.reset();
    wb.workflow_state.reset();
    host.request_render();

    ConnectInputs in{worker_link(wb, 0), std::move(*busy), wb.inspected_job_id, wb.read_only, wb.env};
    in.link.captured = purge_queue(*wb.message_queue, *wb.generation);
    host.start_worker([in = std::move(in)]() mutable { connect_worker(std::move(in)); });
}

void open_saved_job(Workbench& wb, const std::string& job_id, Host& host) {
    if (!wb.read_only) {
        wb.status_line = "Open history in read-only inspection mode to avoid mixing reviewed actions with another job";
        host.request_render();
        return;
    }
    wb.inspected_job_id = job_id;
    wb.history_loading = false;
    const std::uint64_t generation = purge_queue(*wb.message_queue, *wb.generation);
    wb.current_job_id = job_id;
    wb.job_result_text = "Loading selected service job…";
    wb.selected_result.reset();
    wb.result_json_lines.clear();
    wb.service_log_lines.clear();
    clear_arm_and_artifact_selection(wb);
    wb.job_owned = false;
    wb.job_phase = JobPhase::Loading;
    wb.job_ownership = Ownership::Unreported;
    wb.job_view_loaded = false;
    if (wb.pane != Pane::Home) wb.pane = Pane::PairedArmInspector;
    host.start_worker([in = SavedJobInputs{worker_link(wb, generation), job_id}]() mutable {
        saved_job_worker(std::move(in));
    });
    host.request_render();
}

void open_readonly_window(ConnectionState& connection, std::optional<std::string> job_id, Host& host) {
    // The host opens the window and runs connect_service on its own new Workbench.
    if (std::optional<std::string> error = host.open_readonly_window(std::move(job_id)))
        connection.status_line = "Read-only window unavailable: " + utf8::isolated(*error);
    host.request_render();
}

void close_palette(PaneState& panes, Host& host) {
    host.dismiss_palette();
    panes.palette_open = false;
}

void close_overlay(Workbench& wb, Host& host) {
    close_palette(wb, host);
    wb.runs_sheet_open = false;
    host.focus_root();
    host.request_render();
}

void open_palette(Workbench& wb, Host& host) {
    // The window builds the palette and gives it the focus.
    host.open_palette();
    wb.palette_open = true;
    wb.runs_sheet_open = false;
    host.request_render();
}

}  // namespace lw
