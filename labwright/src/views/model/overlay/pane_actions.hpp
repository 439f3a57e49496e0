// The action rows between a pane's title and its body: which workflow buttons a pane shows,
// in which order, and which are muted. A muted button takes no click; every other one reaches
// the launcher of the action of the same name, which checks again.
#pragma once

#include <vector>

#include "core/workbench.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw {

using ActionRow = std::vector<home::Chip>;

// The gate conditions of the simulation buttons.
bool frozen_plan(const ReviewWorkflow& workflow);
bool plan_to_prepare(const ReviewWorkflow& workflow);

// Zero, one or two rows; `owned_active_job` is the core's owned-active-job test.
std::vector<ActionRow> pane_action_rows(const ConnectionState& connection, const ReviewWorkflow& workflow, const PaneState& panes, bool owned_active_job);
std::vector<ActionRow> pane_action_rows(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow, const PaneState& panes);

}  // namespace lw
