#include "views/model/overlay/pane_actions.hpp"

#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"

namespace lw {
namespace {

// A pane's button: its element id, and the action that id names (element_ids.hpp), which its
// click runs and whose row gives its label and look.
struct PaneButton {
    consteval PaneButton(const char* element_id) : id(element_id), action(element::action_named_by(element_id)) {}
    const char* id;
    Action action;
};

// The pane's buttons; `button` makes one from its id and action.
template <class Button>
auto rows_of(const ConnectionState& connection, const PaneState& panes, const Button& button) {
    std::vector<std::vector<decltype(button(PaneButton{element::cancel}))>> rows;
    const Pane pane = panes.pane;
    if (pane == Pane::Editor && !connection.read_only) {
        rows.push_back({button(PaneButton{element::candidate_create}),
                        button(PaneButton{element::candidate_propose}),
                        button(PaneButton{element::retire_workflow})});
    } else if ((pane == Pane::CandidateDiff || pane == Pane::Review) && !connection.read_only) {
        rows.push_back({button(PaneButton{element::candidate_approve}),
                        button(PaneButton{element::focused_check}),
                        button(PaneButton{element::candidate_commit})});
        rows.push_back({button(PaneButton{element::retire_workflow})});
    } else if (pane == Pane::SimulationPlan) {
        const auto refresh = button(PaneButton{element::simulation_plan});
        if (connection.read_only) {
            rows.push_back({refresh});
        } else {
            rows.push_back({refresh, button(PaneButton{element::simulation_prepare}),
                            button(PaneButton{element::canonical_approve}),
                            button(PaneButton{element::canonical_gate})});
            rows.push_back({button(PaneButton{element::paired_approve}),
                            button(PaneButton{element::paired_run})});
            // The pane shows the simulation steps' refusals, so the way past one for good is here too.
            rows.push_back({button(PaneButton{element::retire_workflow})});
        }
    } else if (pane == Pane::Recovery && !connection.read_only) {
        rows.push_back({button(PaneButton{element::new_attempt}),
                        button(PaneButton{element::resolve_prior}),
                        button(PaneButton{element::recover_workflow}),
                        button(PaneButton{element::cancel})});
        rows.push_back({button(PaneButton{element::retire_workflow})});
    }
    return rows;
}

// The chips, each muted unless `enabled` says its action looks enabled.
template <class Enabled>
std::vector<ActionRow> chip_rows(const ConnectionState& connection, const PaneState& panes, const Enabled& enabled) {
    return rows_of(connection, panes, [&](const PaneButton& b) {
        return home::Chip{b.id, Shown(button_label(b.action)), false, !enabled(b.action)};
    });
}

}  // namespace

std::vector<ActionRow> pane_action_rows(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow, const PaneState& panes) {
    const RuleView view{connection, job, workflow, panes};
    return chip_rows(connection, panes, [&](Action action) { return looks_enabled(action, view); });
}

std::vector<Action> pane_button_actions(const ConnectionState& connection, const PaneState& panes) {
    std::vector<Action> actions;
    for (const auto& row : rows_of(connection, panes, [](const PaneButton& b) { return b.action; }))
        actions.insert(actions.end(), row.begin(), row.end());
    return actions;
}

}  // namespace lw
