#include "views/model/home/task_dock.hpp"

#include <array>

#include "core/result_texts.hpp"
#include "protocol/enum_rows.hpp"
#include "protocol/number_text.hpp"
#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"

namespace lw::home {

namespace {

struct LaneRow {
    DockLane value;
    const char* title;
    const char* description;
};

constexpr std::array lane_rows{
    LaneRow{DockLane::SlicePreflight, "Slice preflight", "Check the configured source and sensor slice on the local service."},
    LaneRow{DockLane::ReviewedChange, "Reviewed change",
            "Create a candidate, review its exact patch, then run a focused software check."},
    LaneRow{DockLane::SimulationEvidence, "Simulation evidence", "Inspect the frozen plan before approved evidence gates."},
};
static_assert(rows_in_enum_order<DockLane>(lane_rows), "lane_rows holds one row per lane, in lane order");

}  // namespace

std::string lane_line(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow) {
    const bool connected = home_connected(connection);
    const Json* result = selected_job_result(connection, job);
    const std::optional<DockLane> check = result ? check_of(*result) : std::nullopt;
    switch (job.result_lane) {
        case DockLane::SlicePreflight:
            if (check == DockLane::SlicePreflight) return "Selected preflight job · " + std::string(job_phase_text(job.phase));
            return "No selected preflight job";
        case DockLane::ReviewedChange:
            if (check == DockLane::ReviewedChange || (workflow.current_candidate && connected)) return workflow.status;
            return "No active candidate";
        case DockLane::SimulationEvidence:
            if (check == DockLane::SimulationEvidence) return "Selected simulation job · " + std::string(job_phase_text(job.phase));
            if (workflow.simulation_plan && connected) return workflow.status;
            return "No service plan loaded";
    }
    return {};
}

TaskDockModel task_dock_model(const ConnectionState& connection, const SceneStates& scenes, const JobWatch& job, const ReviewWorkflow& workflow) {
    const bool connected = home_connected(connection);
    const DockLane lane = job.result_lane;
    TaskDockModel m;
    m.height_px = scenes.view_mode == Mode::Replay ? 212 : 42;
    for (const DockTabRow& row : dock_tab_rows) m.tabs.push_back({row.id, row.label, row.value == DockTab::Task, false});
    for (std::size_t i = 0; i < lane_rows.size(); ++i)
        m.lanes.push_back({element::home_task_prefix + num::uint_text(i), lane_rows[i].title, lane_rows[i].value == lane, false});
    m.body_present = scenes.view_mode == Mode::Replay;
    if (!m.body_present) return m;

    m.lane_title = row_of(lane_rows, lane).title;
    m.lane_description = row_of(lane_rows, lane).description;
    m.lane_line = lane_line(connection, job, workflow);
    switch (lane) {
        case DockLane::SlicePreflight:
            if (connection.read_only) break;
            m.buttons.push_back({element::home_run_preflight, "Run preflight", false, !connected});
            m.buttons.push_back({element::home_cancel_job, std::string(button_label(Action::CancelJob)), false, !connected || !is_owned_active_job(job)});
            break;
        case DockLane::ReviewedChange:
            if (connection.read_only) break;
            m.buttons.push_back({element::home_start_candidate, std::string(button_label(Action::StartCandidate)), false, !connected});
            m.buttons.push_back({element::home_open_editor, "Open editor", false, false});
            m.buttons.push_back({element::home_open_review, "Review change ↗", false, false});
            break;
        case DockLane::SimulationEvidence:
            m.buttons.push_back({element::home_open_plan, "Inspect plan", false, !connected || !workflow.current_candidate});
            m.buttons.push_back({element::home_plan_view, "Plan detail", false, false});
            break;
    }
    m.results = results_model(connection, job);
    return m;
}

}  // namespace lw::home
