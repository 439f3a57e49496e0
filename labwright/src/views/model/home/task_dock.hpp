// The task dock at the bottom of the centre column: its tab bar (detail panes and the three
// lane entries) and, in Replay only, the body with the selected lane, its task buttons and
// the results of the selected job.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "views/model/home/home_rows.hpp"
#include "views/model/home/results.hpp"

namespace lw::home {

struct TaskDockModel {
    int height_px = 212;
    std::vector<Chip> tabs;     // Task, Checks, Diagnostics, Logs, Evidence
    std::vector<Chip> lanes;    // home-task-0 … by DockLane
    bool body_present = false;  // Replay only
    std::string lane_title;
    std::string lane_description;
    std::string lane_line;
    std::vector<Chip> buttons;  // the selected lane's task buttons
    ResultsModel results;
    bool operator==(const TaskDockModel&) const = default;
};


// The one line about the selected lane.
std::string lane_line(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow);

TaskDockModel task_dock_model(const ConnectionState& connection, const SceneStates& scenes, const JobWatch& job, const ReviewWorkflow& workflow);

}  // namespace lw::home
