// The simulation launchers: read the plan, prepare it, grant one action on the frozen plan,
// run the granted action. Each checks that the records on screen belong together before
// anything is sent; the workers check them again against the service and the cache.
#include "client/review_operations.hpp"
#include "protocol/display_text.hpp"
#include "core/result_texts.hpp"
#include "protocol/utf8.hpp"
#include "workflow/launchers.hpp"
#include "workflow/simulation_workers.hpp"
#include "records/check_names.hpp"

namespace lw {

namespace {

std::optional<SimulationApproval>& approval_of(ReviewWorkflow& workflow, SimulationAction action) {
    switch (action) {
    case SimulationAction::CanonicalGate: return workflow.canonical_approval;
    case SimulationAction::PairedSimulation: return workflow.paired_approval;
    }
    return workflow.paired_approval;  // not reached: the switch names every action
}

}  // namespace

void refresh_simulation_plan(ReviewWorkflow& workflow, const ThreadHandles& handles, const ConnectionState& connection, Host& host) {
    if (!workflow.current_candidate) return refuse(workflow, host, "Recover a candidate before inspecting its simulation plan");
    // Reading the plan changes nothing, so read-only inspection may do it too.
    auto claim = FlagClaim::claim(handles.mutation_busy);
    if (!claim) return refuse_until(workflow, host, "Another service/cache operation is in flight", PassingRefusal::Until::step_ends);
    progress(workflow, host, "Reading candidate simulation readiness from the service…");
    PlanInputs in{worker_link(handles, connection), *claim, workflow.current_candidate->candidate_id};
    host.start_worker([in]() mutable { plan_worker(std::move(in)); });
}

void on_prepare_simulation(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow,
                           PaneState& panes, Host& host) {
    if (is_active_status(job.phase))
        return refuse_until(workflow, host,
                            active_job_refusal(job, "Wait for the active service job before preparation", "before preparation"),
                            PassingRefusal::Until::job_settles);
    if (!workflow.current_candidate || !workflow.current_commit || !workflow.simulation_plan)
        return refuse(workflow, host, "Commit the reviewed candidate, then inspect the backend simulation plan");
    const std::string& id = workflow.current_candidate->candidate_id;
    const SimulationPlan& plan = *workflow.simulation_plan;
    if (workflow.current_commit->candidate_id != id || plan.candidate_id != id || !preparable_plan(plan))
        return refuse(workflow, host, "Simulation preparation is blocked by the displayed plan or candidate identity");
    if (!guard_service_operation(connection, workflow, handles, host)) return;
    workflow.status = "Submitting the explicit, cancellable simulation preparation job…";
    show_pending_submission(job, runs, workflow, panes);
    host.request_render();
    PrepareInputs in{takeover_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_candidate,
                     workflow.current_commit->candidate_commit};
    host.start_worker([in]() mutable { prepare_worker(std::move(in)); });
}

void on_approve_simulation(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const PaneState& panes,
                           SimulationAction action, Host& host) {
    const std::string name(simulation_action_name(action));
    if (!workflow.current_candidate || !workflow.simulation_plan)
        return refuse(workflow, host, "Inspect the frozen backend plan before approval");
    const SimulationPlan& plan = *workflow.simulation_plan;
    if (!plan.plan_ref) return refuse(workflow, host, "Backend has not frozen a plan reference");
    if (panes.pane != Pane::SimulationPlan || !frozen_plan(plan) || plan.candidate_id != workflow.current_candidate->candidate_id)
        return refuse(workflow, host, "Open and review a blocker-free frozen plan before granting this action");
    std::string reviewer = std::string(utf8::trim_white_space(workflow.simulation_reviewer_input.text));
    std::string rationale = std::string(utf8::trim_white_space(workflow.simulation_rationale_input.text));
    if (reviewer.empty() || reviewer.size() > max_reviewer_bytes || rationale.empty() ||
        rationale.size() > max_rationale_bytes)
        return refuse(workflow, host, "Bounded simulation reviewer and rationale are required");
    if (!guard_service_operation(connection, workflow, handles, host)) return;
    const std::string plan_ref = *plan.plan_ref;
    progress(workflow, host, "Requesting an explicit one-use " + name + " grant for frozen plan " + display_value(plan_ref) + "…");
    SimulationApproveInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_candidate, plan_ref,
                               action, std::move(reviewer), std::move(rationale)};
    host.start_worker([in]() mutable { simulation_approve_worker(std::move(in)); });
}

void run_simulation(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes, SimulationAction action, Host& host) {
    const std::string name(simulation_action_name(action));
    if (is_active_status(job.phase))
        return refuse_until(workflow, host,
                            active_job_refusal(job, "Wait for the active service job before another simulation action",
                                               "before another simulation action"),
                            PassingRefusal::Until::job_settles);
    if (!workflow.current_candidate || !workflow.simulation_plan) return refuse(workflow, host, "Inspect a frozen simulation plan first");
    const std::optional<SimulationApproval>& approval = approval_of(workflow, action);
    if (!approval) return refuse(workflow, host, "Explicit " + name + " approval required");
    const SimulationPlan& plan = *workflow.simulation_plan;
    if (!plan.plan_ref) return refuse(workflow, host, "Frozen plan reference missing");
    if (!frozen_plan(plan) || !approval->grant_available || approval->action.value() != action ||
        approval->plan_ref != *plan.plan_ref || approval->candidate_id != workflow.current_candidate->candidate_id)
        return refuse(workflow, host, name + " is blocked by plan or grant state; refresh and review");
    if (!guard_service_operation(connection, workflow, handles, host)) return;
    const std::string plan_ref = *plan.plan_ref;
    workflow.status = "Submitting approved " + name + " against frozen plan " + display_value(plan_ref) + "…";
    SimulationRunInputs in{takeover_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_candidate, plan_ref,
                           *approval, action};
    show_pending_submission(job, runs, workflow, panes);
    host.request_render();
    host.start_worker([in]() mutable { simulation_run_worker(std::move(in)); });
}

}  // namespace lw
