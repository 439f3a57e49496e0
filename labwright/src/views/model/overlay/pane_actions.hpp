// The action rows between a pane's title and its body: which workflow buttons a pane shows,
// in which order, and which are muted (each by its action row's rule). Each button is named by
// its element id alone, and the action is the one that id names (element_ids.hpp). A muted
// button takes no click; every other one reaches that action's launcher, which checks again.
#pragma once

#include <vector>

#include "core/workbench.hpp"
#include "workflow/action_rules.hpp"
#include "workflow/actions.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw {

using ActionRow = std::vector<home::Chip>;

// Zero, one or two rows, each button muted by its action's rule (workflow/actions.hpp).
std::vector<ActionRow> pane_action_rows(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow, const PaneState& panes);

// The actions of the buttons the pane shows, row after row.
std::vector<Action> pane_button_actions(const ConnectionState& connection, const PaneState& panes);

}  // namespace lw
