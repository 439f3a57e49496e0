// The task dock at the bottom of the centre column: its tab bar (detail panes and the three
// lane entries) and, in Replay only, the body with the selected lane, its task buttons and
// the results of the selected job.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/enum_rows.hpp"
#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"
#include "views/model/home/home_rows.hpp"
#include "views/model/home/results.hpp"

namespace lw::home {

// The dock's tabs, left of the lane entries; Task is the one shown.
enum class DockTab : std::uint8_t { Task, Checks, Diagnostics, Logs, Evidence };

struct DockTabRow {
    DockTab value;
    const char* id;
    Words label;
};

inline constexpr std::array dock_tab_rows{
    DockTabRow{DockTab::Task, element::home_dock_task, "Task"},
    DockTabRow{DockTab::Checks, element::home_dock_checks, "Checks"},
    DockTabRow{DockTab::Diagnostics, element::home_dock_diagnostics, "Diagnostics"},
    DockTabRow{DockTab::Logs, element::home_dock_logs, "Logs"},
    DockTabRow{DockTab::Evidence, element::home_dock_evidence, "Evidence"},
};
static_assert(rows_in_enum_order<DockTab>(dock_tab_rows), "dock_tab_rows holds one row per tab, in tab order");

namespace dock_fault {
void pane_opener_without_label();  // not constexpr: reaching it stops the build
}

// A lane's task button, in the order the lane shows them. Its click runs the action its id
// names (element_ids.hpp); a button that looks by that action's row takes its label (unless it
// gives its own) and its look from the row, and one that only opens a pane gives its label and
// is never muted.
enum class ButtonLook : std::uint8_t { ActionRow, PaneOpener };

struct LaneButton {
    consteval LaneButton(DockLane in, const char* element_id, ButtonLook button_look, const char* text = nullptr, bool also_read_only = false)
        : lane(in), id(element_id), read_only_too(also_read_only) {
        if (text) label = Words(std::string_view(text));
        if (button_look == ButtonLook::ActionRow) action = element::action_named_by(element_id);
        if (!label && !action) dock_fault::pane_opener_without_label();
    }
    DockLane lane;
    const char* id;
    std::optional<Action> action;  // the action whose row gives its look
    std::optional<Words> label;
    bool read_only_too = false;  // shown in a read-only window as well
};

inline constexpr std::array lane_buttons{
    LaneButton{DockLane::SlicePreflight, element::home_run_preflight, ButtonLook::ActionRow},
    LaneButton{DockLane::SlicePreflight, element::home_cancel_job, ButtonLook::ActionRow},
    LaneButton{DockLane::ReviewedChange, element::home_start_candidate, ButtonLook::ActionRow},
    LaneButton{DockLane::ReviewedChange, element::home_open_editor, ButtonLook::PaneOpener, "Open editor"},
    LaneButton{DockLane::ReviewedChange, element::home_open_review, ButtonLook::PaneOpener, "Review change ↗"},
    LaneButton{DockLane::SimulationEvidence, element::home_open_plan, ButtonLook::ActionRow, "Inspect plan", true},
    LaneButton{DockLane::SimulationEvidence, element::home_plan_view, ButtonLook::PaneOpener, "Plan detail", true},
};

struct TaskDockModel {
    int height_px = 212;
    std::vector<Chip> tabs;     // by DockTab
    std::vector<Chip> lanes;    // named home-task-0 … by DockLane; a click shows its lane
    bool body_present = false;  // Replay only
    Shown lane_title;
    Shown lane_description;
    Shown lane_line;
    std::vector<Chip> buttons;  // the selected lane's task buttons
    ResultsModel results;
    bool operator==(const TaskDockModel&) const = default;
};


// The one line about the selected lane.
Shown lane_line(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow);

// The buttons of an action's row take their label and look from the row (workflow/actions.hpp),
// and are muted as well while the window is not connected.
TaskDockModel task_dock_model(const ConnectionState& connection, const SceneStates& scenes, const JobWatch& job, const ReviewWorkflow& workflow,
                              const PaneState& panes);

// For each task button the lane shows, in order, the action whose row gives its look; none for
// a button that only opens a pane.
std::vector<std::optional<Action>> lane_button_actions(const ConnectionState& connection, DockLane lane);

}  // namespace lw::home
