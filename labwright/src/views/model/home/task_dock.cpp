#include "views/model/home/task_dock.hpp"

#include <array>

#include "core/result_texts.hpp"
#include "protocol/number_text.hpp"
#include "workflow/element_ids.hpp"

namespace lw::home {

namespace {

struct Lane {
    const char* title;
    const char* description;
};

constexpr std::array<Lane, 3> lanes = {{
    {"Slice preflight", "Check the configured source and sensor slice on the local service."},
    {"Reviewed change", "Create a candidate, review its exact patch, then run a focused software check."},
    {"Simulation evidence", "Inspect the frozen plan before approved evidence gates."},
}};

}  // namespace

std::size_t selected_lane(const JobWatch& job) { return job.result_lane > 2 ? 2 : job.result_lane; }

std::string lane_line(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow) {
    const bool connected = home_connected(connection);
    const Json* result = selected_job_result(connection, job);
    const std::optional<std::size_t> check = result ? check_of(*result) : std::nullopt;
    switch (selected_lane(job)) {
        case 0:
            if (check == 0u) return "Selected preflight job · " + std::string(job_phase_text(job.phase));
            return "No selected preflight job";
        case 1:
            if (check == 1u || (workflow.current_candidate && connected)) return workflow.status;
            return "No active candidate";
        default:
            if (check == 2u) return "Selected simulation job · " + std::string(job_phase_text(job.phase));
            if (workflow.simulation_plan && connected) return workflow.status;
            return "No service plan loaded";
    }
}

TaskDockModel task_dock_model(const ConnectionState& connection, const SceneStates& scenes, const JobWatch& job, const ReviewWorkflow& workflow) {
    const bool connected = home_connected(connection);
    const std::size_t lane = selected_lane(job);
    TaskDockModel m;
    m.height_px = scenes.view_mode == Mode::Replay ? 212 : 42;
    m.tabs = {
        {element::home_dock_task, "Task", true, false},
        {element::home_dock_checks, "Checks", false, false},
        {element::home_dock_diagnostics, "Diagnostics", false, false},
        {element::home_dock_logs, "Logs", false, false},
        {element::home_dock_evidence, "Evidence", false, false},
    };
    for (std::size_t i = 0; i < lanes.size(); ++i)
        m.lanes.push_back({element::home_task_prefix + num::uint_text(i), lanes[i].title, i == lane, false});
    m.body_present = scenes.view_mode == Mode::Replay;
    if (!m.body_present) return m;

    m.lane_title = lanes[lane].title;
    m.lane_description = lanes[lane].description;
    m.lane_line = lane_line(connection, job, workflow);
    switch (lane) {
        case 0:
            if (connection.read_only) break;
            m.buttons.push_back({element::home_run_preflight, "Run preflight", false, !connected});
            m.buttons.push_back({element::home_cancel_job, "Cancel owned job", false, !connected || !is_owned_active_job(job)});
            break;
        case 1:
            if (connection.read_only) break;
            m.buttons.push_back({element::home_start_candidate, "Create candidate", false, !connected});
            m.buttons.push_back({element::home_open_editor, "Open editor", false, false});
            m.buttons.push_back({element::home_open_review, "Review change ↗", false, false});
            break;
        default:
            m.buttons.push_back({element::home_open_plan, "Inspect plan", false, !connected || !workflow.current_candidate});
            m.buttons.push_back({element::home_plan_view, "Plan detail", false, false});
            break;
    }
    m.results = results_model(connection, job);
    return m;
}

}  // namespace lw::home
