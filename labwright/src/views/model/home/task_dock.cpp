/*
 * Turns the selected lane and the current job into the dock's tabs, lane chips and, in Replay, its
 * body. One constant table gives the lane texts and another the buttons, and a shared filter
 * decides which buttons a lane shows. The model builder and the action list both walk the button
 * table through that filter, so their entries line up by position. The lane's status line comes
 * from the selected job's result first and from workflow state second.
 */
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
    Words title;
    Words description;
};

constexpr std::array lane_rows{
    LaneRow{DockLane::SlicePreflight, "Slice preflight", "Check the configured source and sensor slice on the local service."},
    LaneRow{DockLane::ReviewedChange, "Reviewed change",
            "Create a candidate, review its exact patch, then run a focused software check."},
    LaneRow{DockLane::SimulationEvidence, "Simulation evidence", "Inspect the frozen plan before approved evidence gates."},
};
// The lane chips take their number from the row's place, so "home-task-1" means ReviewedChange
// only while the rows follow the enum.
static_assert(rows_in_enum_order<DockLane>(lane_rows), "lane_rows holds one row per lane, in lane order");

// A read-only window keeps just the buttons marked read_only_too: with the present table both
// SimulationEvidence buttons stay and the other two lanes show none.
bool shows(const LaneButton& button, const ConnectionState& connection, DockLane lane) {
    return button.lane == lane && (button.read_only_too || !connection.read_only);
}

}  // namespace

// The job counts for a lane only if its result names that lane's check. A selected simulation job
// therefore leaves the preflight lane at "No selected preflight job".
Shown lane_line(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow) {
    const bool connected = lw::connected(connection);
    const Json* result = selected_job_result(connection, job);
    const std::optional<DockLane> check = result ? check_of(*result) : std::nullopt;
    switch (job.result_lane.value()) {
        case DockLane::SlicePreflight:
            if (check == DockLane::SlicePreflight) return "Selected preflight job · " + Shown(job_phase_word(job.phase));
            return "No selected preflight job";
        case DockLane::ReviewedChange:
            // The workflow status is shown for a matching result or for a current candidate. The
            // candidate counts only while connected, so one left over after a disconnect does not
            // keep the line alive.
            if (check == DockLane::ReviewedChange || (workflow.current_candidate && connected)) return Shown(workflow.status);
            return "No active candidate";
        case DockLane::SimulationEvidence:
            // A matching job result wins over a loaded plan, so the job's phase is shown before
            // the workflow status.
            if (check == DockLane::SimulationEvidence) return "Selected simulation job · " + Shown(job_phase_word(job.phase));
            if (workflow.simulation_plan && connected) return Shown(workflow.status);
            return "No service plan loaded";
    }
    // Reached only if the lane holds a value outside the enum; the line is then empty.
    return {};
}

TaskDockModel task_dock_model(const ConnectionState& connection, const SceneStates& scenes, const JobWatch& job, const ReviewWorkflow& workflow,
                              const PaneState& panes) {
    const bool connected = lw::connected(connection);
    const DockLane lane = job.result_lane.value();
    TaskDockModel m;
    // The tall height goes with body_present below, which tests the same mode; changing one test
    // alone would leave an empty body or a squeezed one.
    m.height_px = scenes.view_mode == Mode::Replay ? 212 : 42;
    for (const DockTabRow& row : dock_tab_rows) m.tabs.push_back({row.id, row.label, row.value == DockTab::Task, false});
    for (std::size_t i = 0; i < lane_rows.size(); ++i)
        m.lanes.push_back({"home-task-" + num::uint_text(i), lane_rows[i].title, lane_rows[i].value == lane, false});
    m.body_present = scenes.view_mode == Mode::Replay;
    // Outside Replay the lane texts, buttons and results keep their defaults, so job progress does
    // not make two such models differ.
    if (!m.body_present) return m;

    m.lane_title = row_of(lane_rows, lane).title;
    m.lane_description = row_of(lane_rows, lane).description;
    m.lane_line = lane_line(connection, job, workflow);
    const RuleView view{connection, job, workflow, panes};
    for (const LaneButton& button : lane_buttons) {
        if (!shows(button, connection, lane)) continue;
        // The button's own label wins over the action row's. Dereferencing the action is sound
        // because LaneButton's constructor stops the build when a button has neither. "Inspect
        // plan" has both: its own label, but the row's look.
        const Shown label = button.label ? Shown(*button.label) : Shown(button_label(*button.action));
        // A row's button is muted until the window is connected, then by the row's rule.
        const bool muted = button.action && (!connected || !looks_enabled(*button.action, view));
        m.buttons.push_back({button.id, label, false, muted});
    }
    m.results = results_model(connection, job);
    return m;
}

// Place n here matches place n in the model's buttons because both use the same table and filter.
// This list ignores the view mode, so the match holds only while the dock has its body.
std::vector<std::optional<Action>> lane_button_actions(const ConnectionState& connection, DockLane lane) {
    std::vector<std::optional<Action>> actions;
    for (const LaneButton& button : lane_buttons)
        if (shows(button, connection, lane)) actions.push_back(button.action);
    return actions;
}

}  // namespace lw::home
