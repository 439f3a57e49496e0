#include "workflow/click_listeners.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/theme.hpp"
#include "protocol/number_text.hpp"
#include "workflow/actions.hpp"
#include "workflow/launchers.hpp"
#include "records/check_names.hpp"

namespace lw {

namespace {

void show(Workbench& wb, Host& host, Pane pane) {
    wb.pane = pane;
    host.request_render();
}

// The value an element id carries after its fixed prefix ("runs-row-" then a job id); none
// for an id of another kind. Every id with a value is read through here.
std::optional<std::string_view> value_after(std::string_view id, std::string_view prefix) {
    if (!id.starts_with(prefix)) return std::nullopt;
    return id.substr(prefix.size());
}

// An index that follows a fixed prefix: plain decimal digits only.
std::optional<std::size_t> index_after(std::string_view id, std::string_view prefix) {
    const std::optional<std::string_view> value = value_after(id, prefix);
    if (!value) return std::nullopt;
    const std::optional<std::uint64_t> n = num::parse_uint(*value);
    if (!n) return std::nullopt;
    return static_cast<std::size_t>(*n);
}

// The attempt artifact kind that a "next chunk" continues.
std::string chunk_kind(const std::string& kind) {
    if (kind == "log") return "log";
    if (kind == "verdict") return "verdict";
    return "proof";
}

// Fixed ids of both views whose listener takes no value.
bool fixed_click(Workbench& wb, Host& host, std::string_view id) {
    // Home screen.
    if (id == "mode-replay") return dispatch_action(Action::ModeReplay, page_of(wb), wb, host), true;
    if (id == "mode-live") return dispatch_action(Action::ModeLive, page_of(wb), wb, host), true;
    if (id == "mode-compare") return set_mode(wb, Mode::Compare, host), true;
    if (id == "palette-open") return open_palette(wb, host), true;
    if (id == "theme-toggle") return toggle_theme(), true;
    if (id == "scene-toggle-rays") {
        wb.scene_a.show_rays = !wb.scene_a.show_rays;
        host.request_render();
        return true;
    }
    if (id == "scene-play") return dispatch_action(Action::PlayPause, page_of(wb), wb, host), true;
    if (id == "home-readonly" || id == "detail-readonly") return open_readonly_window(wb, std::nullopt, host), true;
    if (id == "home-more-history" || id == "more-history") return load_history_page(wb, host), true;
    if (id == "home-dock-task" || id == "back-home") return show(wb, host, Pane::Home), true;
    if (id == "home-dock-checks" || id == "home-result-detail" || id == "home-open-inspector")
        return show(wb, host, Pane::ServiceResult), true;
    if (id == "home-dock-diagnostics" || id == "retained-diagnostic") return verify_retained_diagnostic(wb, host), true;
    if (id == "home-dock-logs") return show(wb, host, Pane::ServiceLogs), true;
    if (id == "home-dock-evidence") return show(wb, host, Pane::EvidenceGaps), true;
    if (id == "home-start-candidate" || id == "candidate-create") return start_candidate(wb, host), true;
    if (id == "home-open-editor" || id == "candidate-editor") return show(wb, host, Pane::Editor), true;
    if (id == "home-run-preflight") return on_submit_preflight(wb, host), true;
    if (id == "home-cancel-job" || id == "live-stop" || id == "cancel") return cancel_job(wb, host), true;
    if (id == "home-open-review" || id == "candidate-review") return show(wb, host, Pane::Review), true;
    if (id == "home-open-plan" || id == "simulation-plan") return refresh_simulation_plan(wb, host), true;
    if (id == "home-plan-view" || id == "plan-view") return show(wb, host, Pane::SimulationPlan), true;
    if (id == "runs-close") return close_overlay(wb, host), true;
    if (id == "home-runs") {
        close_palette(wb, host);
        wb.runs_sheet_open = !wb.runs_sheet_open;
        host.request_render();
        return true;
    }
    if (id == "home-connect" || id == "service") return connect_service(wb, host), true;

    // Overlay view.
    if (id == "demo-view") return show(wb, host, Pane::DemoLog), true;
    if (id == "diff") return show(wb, host, Pane::DemoDiff), true;
    if (id == "stream") return start_demo_stream(wb, host), true;
    if (id == "candidate-propose") return on_propose_edit(wb, host), true;
    if (id == "candidate-approve") return approve_edit(wb, host), true;
    if (id == "focused-check") return run_focused_check(wb, host), true;
    if (id == "candidate-commit") return commit_reviewed(wb, host), true;
    if (id == "new-attempt") return new_reviewed_attempt(wb, host), true;
    if (id == "resolve-prior") return resolve_prior(wb, host), true;
    if (id == "recover-workflow") return recover_workflow(wb, host), true;
    if (id == "simulation-prepare") return on_prepare_simulation(wb, host), true;
    if (id == "canonical-approve") return on_approve_simulation(wb, check_names::canonical_gate, host), true;
    if (id == "canonical-gate") return run_simulation(wb, check_names::canonical_gate, host), true;
    if (id == "paired-approve") return on_approve_simulation(wb, check_names::paired_simulation, host), true;
    if (id == "paired-run") return run_simulation(wb, check_names::paired_simulation, host), true;
    if (id == "arm-prev") return select_attempt(wb, wb.selected_attempt == 0 ? 0 : wb.selected_attempt - 1, host), true;
    if (id == "arm-next") return select_attempt(wb, wb.selected_attempt + 1, host), true;
    if (id == "arm-proof") return read_attempt_artifact(wb, "proof", 0, host), true;
    if (id == "arm-verdict") return read_attempt_artifact(wb, "verdict", 0, host), true;
    if (id == "arm-log") return read_attempt_artifact(wb, "log", 0, host), true;
    if (id == "arm-next-chunk") {
        if (wb.arm_evidence_offset) read_attempt_artifact(wb, chunk_kind(wb.arm_artifact_kind), *wb.arm_evidence_offset, host);
        return true;
    }
    if (id == "review-bindings") {
        wb.show_review_bindings = !wb.show_review_bindings;
        host.request_render();
        return true;
    }
    if (id == "service-result-view") return show(wb, host, Pane::ServiceResult), true;
    if (id == "logs") return show(wb, host, Pane::ServiceLogs), true;
    if (id == "service-artifacts") return show(wb, host, Pane::ServiceArtifacts), true;
    if (id == "evidence-gaps") return show(wb, host, Pane::EvidenceGaps), true;
    if (id == "arm-inspector") return show(wb, host, Pane::PairedArmInspector), true;
    if (id == "recovery-inspector") return show(wb, host, Pane::Recovery), true;
    if (id == "status-line-3") {
        // Only while the line names the home screen's scene run, that is with no current job.
        if (wb.scene_a.run_job_id && !wb.current_job_id) open_readonly_window(wb, *wb.scene_a.run_job_id, host);
        return true;
    }
    return false;
}

}  // namespace

void open_home_run(Workbench& wb, Host& host, std::string_view job_id) {
    const JobSummary* run = find_run(wb, job_id);
    if (!run) return;
    const std::string id = run->id;
    if (is_scene_operation(run->operation)) {
        load_run_scene(wb, id, host);
        host.request_render();
    } else {
        open_history_job(wb, host, id);
    }
}

void choose_run(Workbench& wb, Host& host, std::string_view job_id) {
    open_home_run(wb, host, job_id);
    close_overlay(wb, host);
}

void open_history_job(Workbench& wb, Host& host, std::string_view job_id) {
    if (wb.read_only) open_saved_job(wb, std::string(job_id), host);
    else open_readonly_window(wb, std::string(job_id), host);
}

void choose_palette_arm(Workbench& wb, Host& host, std::string_view control, std::uint32_t seed) {
    if (const auto i = find_arm(wb, control, seed)) select_arm_row(wb, *i);
    close_overlay(wb, host);
}

void choose_palette_command(Workbench& wb, Host& host) { close_overlay(wb, host); }

bool dispatch_click(Workbench& wb, Host& host, std::string_view id) {
    if (fixed_click(wb, host, id)) return true;
    if (const auto job_id = value_after(id, "home-history-")) {
        open_home_run(wb, host, *job_id);
        return true;
    }
    if (const auto job_id = value_after(id, "runs-row-")) {
        choose_run(wb, host, *job_id);
        return true;
    }
    if (const auto job_id = value_after(id, "history-")) {
        open_history_job(wb, host, *job_id);
        return true;
    }
    if (const auto artifact_id = value_after(id, "artifact-")) {
        read_artifact_metadata(wb, std::string(*artifact_id), host);
        return true;
    }
    if (const auto i = index_after(id, "scene-arm-")) {
        select_arm_row(wb, *i);
        host.request_render();
        return true;
    }
    if (const auto i = index_after(id, "home-task-")) {
        wb.result_lane = *i;
        host.request_render();
        return true;
    }
    if (const auto i = index_after(id, "run-")) {
        if (wb.pane == Pane::DemoLog || wb.pane == Pane::DemoDiff) {
            wb.list_index = std::min<std::size_t>(*i, 3);
            wb.pane = Pane::DemoLog;
            host.request_render();
        }
        return true;
    }
    return false;
}

}  // namespace lw
