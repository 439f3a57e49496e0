// The status texts of the overlay view: the three status lines under the tab bar and, for the
// Service result pane, the window's own status and provenance lines and the explanation lines
// of a retained result. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw {

// "status-line-1": the demo fixture line in the demo panes (log and diff), else the selected job line.
Shown overlay_status_line_1(const JobWatch& job, const PaneState& panes);
// "status-line-2": the workflow status on one line of at most 150 characters.
Shown overlay_status_line_2(const ReviewWorkflow& workflow);

// "status-line-3": a clickable scene-run line while scene A shows a run and no job is
// current, else a fixed pointer to the Result pane.
struct StatusLine3 {
    Shown text;
    home::Slot colour = home::slot_secondary;
    std::optional<std::string> run_job_id;  // present: the line is clickable
    bool operator==(const StatusLine3&) const = default;
};
StatusLine3 overlay_status_line_3(const SceneStates& scenes, const JobWatch& job);

// The 11 lines that follow the result JSON in the Service result list.
std::vector<Shown> ui_status_lines(const ConnectionState& connection, const JobWatch& job, const RunsHistory& runs, const ReviewWorkflow& workflow, bool owned_active_job, std::uint64_t lost_lines);
std::vector<Shown> ui_status_lines(const ConnectionState& connection, const JobWatch& job, const RunsHistory& runs, const ReviewWorkflow& workflow);

// The reason, phase and next-action lines of a selected result (empty without one).
std::vector<Shown> result_explanation_lines(const std::optional<Json>& result);

}  // namespace lw
