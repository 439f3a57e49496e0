#include "views/model/overlay/pane_actions.hpp"
#include "workflow/element_ids.hpp"


namespace lw {
namespace {

home::Chip button(const char* id, const char* label, bool enabled) { return {id, label, false, !enabled}; }

}  // namespace

bool frozen_plan(const ReviewWorkflow& workflow) {
    const auto& plan = workflow.simulation_plan;
    return plan && frozen_plan(*plan);
}

bool plan_to_prepare(const ReviewWorkflow& workflow) {
    const auto& plan = workflow.simulation_plan;
    return plan && workflow.current_commit && preparable_plan(*plan);
}

std::vector<ActionRow> pane_action_rows(const ConnectionState& connection, const ReviewWorkflow& workflow, const PaneState& panes, bool owned_active_job) {
    std::vector<ActionRow> rows;
    const Pane pane = panes.pane;
    if (pane == Pane::Editor && !connection.read_only) {
        rows.push_back({button(element::candidate_create, "Create candidate", true),
                        button(element::candidate_propose, "Propose edit", workflow.current_candidate.has_value())});
    } else if ((pane == Pane::CandidateDiff || pane == Pane::Review) && !connection.read_only) {
        const bool focused_grant = workflow.current_approval && workflow.current_approval->grant_available;
        rows.push_back({button(element::candidate_approve, "Approve exact patch", workflow.current_proposal.has_value()),
                        button(element::focused_check, "Run focused check", focused_grant),
                        button(element::candidate_commit, "Commit candidate", workflow.focused_check_passed)});
    } else if (pane == Pane::SimulationPlan) {
        const home::Chip refresh = button(element::simulation_plan, "Refresh plan", workflow.current_candidate.has_value());
        if (connection.read_only) {
            rows.push_back({refresh});
        } else {
            const bool frozen = frozen_plan(workflow);
            const bool canonical_grant = frozen && workflow.canonical_approval && workflow.canonical_approval->grant_available;
            const bool paired_ready = frozen && workflow.canonical_gate_ok;
            const bool paired_grant = paired_ready && workflow.paired_approval && workflow.paired_approval->grant_available;
            rows.push_back({refresh, button(element::simulation_prepare, "Prepare simulation", plan_to_prepare(workflow)),
                            button(element::canonical_approve, "Approve canonical", frozen),
                            button(element::canonical_gate, "Run canonical", canonical_grant)});
            rows.push_back({button(element::paired_approve, "Approve paired run", paired_ready),
                            button(element::paired_run, "Run paired simulation", paired_grant)});
        }
    } else if (pane == Pane::Recovery && !connection.read_only) {
        rows.push_back({button(element::new_attempt, "New reviewed attempt", true),
                        button(element::resolve_prior, "Resolve prior", true),
                        button(element::recover_workflow, "Recover saved keys", true),
                        button(element::cancel, "Cancel owned job", owned_active_job)});
    }
    return rows;
}

std::vector<ActionRow> pane_action_rows(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow, const PaneState& panes) { return pane_action_rows(connection, workflow, panes, is_owned_active_job(job)); }

}  // namespace lw
