// The simulation launchers: read the plan, prepare it, grant one action on the frozen plan,
// run the granted action. Each checks that the records on screen belong together before
// anything is sent; the workers check them again against the service and the cache.
#include "client/review_operations.hpp"
#include "protocol/display_text.hpp"
#include "core/result_texts.hpp"
#include "protocol/utf8.hpp"
#include "workflow/actions.hpp"
#include "workflow/launchers.hpp"
#include "workflow/simulation_workers.hpp"
#include "records/check_names.hpp"

namespace lw {

void refresh_simulation_plan(ReviewWorkflow& workflow, const ThreadHandles& handles, const ConnectionState& connection, const JobWatch& job,
                             PaneState& panes, Host& host) {
    if (refused(Action::RefreshSimulationPlan, {connection, job, workflow, panes}, workflow, host)) return;
    // Reading the plan changes nothing, so read-only inspection may do it too.
    auto claim = FlagClaim::claim(handles.mutation_busy);
    if (!claim) return refuse_until(workflow, host, "Another service/cache operation is in flight", MomentLine::Until::step_ends);
    // The first check ran before the flag was held, so it is repeated now that the claim stands
    // and before anything is sent.
    if (refused_once_claimed(Action::RefreshSimulationPlan, {connection, job, workflow, panes}, workflow, *claim, host)) return;
    progress(workflow, host, "Reading candidate simulation readiness from the service…");
    ask(panes.mover, PageAnswer::Plan);
    // Copies what the worker needs, so it reads nothing of the workflow from its own thread. The
    // candidate is dereferenced without a test: the checks above must have turned away a workflow
    // that has none.
    PlanInputs in{worker_link(handles, connection), *claim, workflow.current_candidate->candidate_id};
    // `mutable` lets the lambda move its captured inputs into the worker; in a const closure the
    // move would turn into a copy.
    host.start_worker([in]() mutable { plan_worker(std::move(in)); });
}

// The preparation names both the candidate and its commit, so it needs current_candidate and
// current_commit to be present; the refusal check has to ensure that before either is
// dereferenced.
void on_prepare_simulation(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow,
                           PaneState& panes, Host& host) {
    if (refused(Action::PrepareSimulation, {connection, job, workflow, panes}, workflow, host)) return;
    if (!guard_service_operation(Action::PrepareSimulation, connection, workflow, job, panes, handles, host)) return;
    progress(workflow, host, "Submitting the explicit, cancellable simulation preparation job…");
    show_pending_submission(job, runs, workflow, panes);
    // The flag is adopted here, not claimed as in refresh_simulation_plan: this counts on
    // guard_service_operation having raised mutation_busy. From here on the claim travels with the
    // worker's inputs.
    PrepareInputs in{takeover_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_candidate,
                     workflow.current_commit->candidate_commit};
    host.start_worker([in]() mutable { prepare_worker(std::move(in)); });
}

void on_approve_simulation(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                           const PaneState& panes, SimulationAction action, Host& host) {
    const Shown name = simulation_action_word(action);
    // The canonical gate and the paired simulation are separate actions, so each has refusals of
    // its own.
    const Action approve = action == SimulationAction::CanonicalGate ? Action::ApproveCanonical : Action::ApprovePaired;
    if (refused(approve, {connection, job, workflow, panes}, workflow, host)) return;
    // The trimmed texts are copied before the guard, so later typing in the input boxes cannot
    // alter the request. The worker compares these same trimmed texts with the ones saved beside
    // an approval key.
    std::string reviewer = std::string(utf8::trim_white_space(workflow.simulation_reviewer_input.text));
    std::string rationale = std::string(utf8::trim_white_space(workflow.simulation_rationale_input.text));
    if (!guard_service_operation(approve, connection, workflow, job, panes, handles, host)) return;
    // The reference of the plan on screen is what the grant is bound to; the worker reads the plan
    // again and refuses if it is no longer this one.
    const std::string plan_ref = *workflow.simulation_plan->plan_ref;
    progress(workflow, host, "Requesting an explicit one-use " + name + " grant for frozen plan " + display_value(plan_ref) + "…");
    SimulationApproveInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_candidate, plan_ref,
                               action, std::move(reviewer), std::move(rationale)};
    host.start_worker([in]() mutable { simulation_approve_worker(std::move(in)); });
}

void run_simulation(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes, SimulationAction action, Host& host) {
    const Shown name = simulation_action_word(action);
    const Action run = action == SimulationAction::CanonicalGate ? Action::RunCanonical : Action::RunPaired;
    if (refused(run, {connection, job, workflow, panes}, workflow, host)) return;
    // A reference into the workflow, not a copy, so it must be used before anything changes the
    // workflow's approvals.
    const std::optional<SimulationApproval>& approval = approval_of(workflow, action);
    if (!guard_service_operation(run, connection, workflow, job, panes, handles, host)) return;
    const std::string plan_ref = *workflow.simulation_plan->plan_ref;
    progress(workflow, host, "Submitting approved " + name + " against frozen plan " + display_value(plan_ref) + "…");
    // The approval is copied into the inputs before show_pending_submission, which receives the
    // workflow to change; the other way round, `approval` could be read after it was altered.
    SimulationRunInputs in{takeover_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_candidate, plan_ref,
                           *approval, action};
    show_pending_submission(job, runs, workflow, panes);
    host.request_render();
    host.start_worker([in]() mutable { simulation_run_worker(std::move(in)); });
}

}  // namespace lw
