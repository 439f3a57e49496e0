// The action rows between a pane's title and its body: which workflow buttons a pane shows,
// in which order, and which are muted (each by its action row's rule). Each button is named by
// its element id alone, and the action is the one that id names (element_ids.hpp). A muted
// button takes no click; every other one reaches that action's launcher, which checks again.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "core/workbench.hpp"
#include "workflow/action_rules.hpp"
#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw {

using ActionRow = std::vector<home::Chip>;

// A pane's button: its element id, and the action that id names (element_ids.hpp), which its
// click runs and whose row gives its label and look.
struct PaneButton {
    const char* id = nullptr;
    Action action{};
};

// One row of buttons, on one pane, in a writable or a read-only window. A button's id must
// name an action, or the table does not build (`element::fault::id_runs_no_action`).
struct PaneButtonRow {
    consteval PaneButtonRow(Pane shown_on, bool in_read_only_window, std::initializer_list<const char*> element_ids)
        : pane(shown_on), read_only(in_read_only_window) {
        for (const char* id : element_ids) buttons[count++] = PaneButton{id, element::action_named_by(id)};
    }
    Pane pane;
    bool read_only;
    std::array<PaneButton, 4> buttons{};
    std::size_t count = 0;
};

// Every pane's rows, in the order they show; a pane without a row shows none.
inline constexpr PaneButtonRow pane_button_rows[] = {
    {Pane::Editor, false, {element::candidate_create, element::candidate_propose, element::retire_workflow}},
    {Pane::CandidateDiff, false, {element::candidate_approve, element::focused_check, element::candidate_commit}},
    {Pane::CandidateDiff, false, {element::retire_workflow}},
    {Pane::Review, false, {element::candidate_approve, element::focused_check, element::candidate_commit}},
    {Pane::Review, false, {element::retire_workflow}},
    {Pane::SimulationPlan, true, {element::simulation_plan}},
    {Pane::SimulationPlan, false,
     {element::simulation_plan, element::simulation_prepare, element::canonical_approve, element::canonical_gate}},
    {Pane::SimulationPlan, false, {element::paired_approve, element::paired_run}},
    // The pane shows the simulation steps' refusals, so the way past one for good is here too.
    {Pane::SimulationPlan, false, {element::retire_workflow}},
    {Pane::Recovery, false, {element::new_attempt, element::resolve_prior, element::recover_workflow, element::cancel}},
    {Pane::Recovery, false, {element::retire_workflow}},
};

// Zero, one or two rows, each button muted by its action's rule (workflow/actions.hpp).
std::vector<ActionRow> pane_action_rows(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow, const PaneState& panes);

// The actions of the buttons the pane shows, row after row.
std::vector<Action> pane_button_actions(const ConnectionState& connection, const PaneState& panes);

}  // namespace lw
