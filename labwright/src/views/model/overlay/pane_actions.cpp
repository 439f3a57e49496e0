#include "views/model/overlay/pane_actions.hpp"

#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"

namespace lw {
namespace {

// The pane's buttons; `button` makes one from its id and action.
template <class Button>
auto rows_of(const ConnectionState& connection, const PaneState& panes, const Button& button) {
    std::vector<std::vector<decltype(button("", Action::StartCandidate))>> rows;
    const Pane pane = panes.pane;
    if (pane == Pane::Editor && !connection.read_only) {
        rows.push_back({button(element::candidate_create, Action::StartCandidate),
                        button(element::candidate_propose, Action::ProposeEdit),
                        button(element::retire_workflow, Action::RetireWorkflow)});
    } else if ((pane == Pane::CandidateDiff || pane == Pane::Review) && !connection.read_only) {
        rows.push_back({button(element::candidate_approve, Action::ApproveEdit),
                        button(element::focused_check, Action::RunFocused),
                        button(element::candidate_commit, Action::CommitReviewed)});
        rows.push_back({button(element::retire_workflow, Action::RetireWorkflow)});
    } else if (pane == Pane::SimulationPlan) {
        const auto refresh = button(element::simulation_plan, Action::RefreshSimulationPlan);
        if (connection.read_only) {
            rows.push_back({refresh});
        } else {
            rows.push_back({refresh, button(element::simulation_prepare, Action::PrepareSimulation),
                            button(element::canonical_approve, Action::ApproveCanonical),
                            button(element::canonical_gate, Action::RunCanonical)});
            rows.push_back({button(element::paired_approve, Action::ApprovePaired),
                            button(element::paired_run, Action::RunPaired)});
        }
    } else if (pane == Pane::Recovery && !connection.read_only) {
        rows.push_back({button(element::new_attempt, Action::NewReviewedAttempt),
                        button(element::resolve_prior, Action::ResolvePrior),
                        button(element::recover_workflow, Action::RecoverWorkflow),
                        button(element::cancel, Action::CancelJob)});
        rows.push_back({button(element::retire_workflow, Action::RetireWorkflow)});
    }
    return rows;
}

// The chips, each muted unless `enabled` says its action looks enabled.
template <class Enabled>
std::vector<ActionRow> chip_rows(const ConnectionState& connection, const PaneState& panes, const Enabled& enabled) {
    return rows_of(connection, panes, [&](const char* id, Action action) {
        return home::Chip{id, std::string(button_label(action)), false, !enabled(action)};
    });
}

}  // namespace

std::vector<ActionRow> pane_action_rows(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow, const PaneState& panes) {
    const RuleView view{connection, job, workflow, panes};
    return chip_rows(connection, panes, [&](Action action) { return looks_enabled(action, view); });
}

std::vector<Action> pane_button_actions(const ConnectionState& connection, const PaneState& panes) {
    std::vector<Action> actions;
    for (const auto& row : rows_of(connection, panes, [](const char*, Action action) { return action; }))
        actions.insert(actions.end(), row.begin(), row.end());
    return actions;
}

}  // namespace lw
