// The simulation steps after a commit: refresh the plan, prepare it, approve one action on
// the frozen plan, run the approved action; and the two predicates that they and the
// recovery share. Keys live in the workflow cache, one slot per action (write_ahead.hpp).
#pragma once

#include <string>

#include "client/workflow_cache.hpp"
#include "records/check_names.hpp"
#include "records/records.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {


struct PlanInputs {
    WorkerLink link;
    FlagClaim mutation_busy;
    std::string candidate_id;
};

struct PrepareInputs {
    TakeoverLink link;
    FlagClaim mutation_busy;
    Candidate candidate;
    std::string candidate_commit;
};

struct SimulationApproveInputs {
    WorkerLink link;
    FlagClaim mutation_busy;
    Candidate candidate;
    std::string plan_ref;
    SimulationAction action;
    std::string reviewer;  // trimmed by the launcher
    std::string rationale;
};

struct SimulationRunInputs {
    TakeoverLink link;
    FlagClaim mutation_busy;
    Candidate candidate;
    std::string plan_ref;
    SimulationApproval approval;
    SimulationAction action;
};

// The end of a failed preparation or run: "{head}{word}: {way on}; {error}", the way on that
// `step`'s row names for the refusal, else "inspect or recover the saved key" (see
// `submission_failure_tail`).
Shown simulation_submission_failure_text(const Shown& head, KeyedStep step, const Shown& word, const ClientError& error,
                                        SavedKey key);

// The result object's "check" is "canonical_gate", "outcome" "pass", "plan_ref" this plan
// reference (strings) and "cleanup_verified" the boolean true.
bool canonical_gate_passed(const std::string& plan_ref, const Json& result);

// a equals b and a equals c in context, source hash and environment hash.
bool same_identity(const Workspace& a, const Workspace& b, const Workspace& c);

// A fresh plan answer is still the frozen, blocker-free plan of this reference.
bool frozen_plan_matches(const SimulationPlan& plan, const std::string& plan_ref);

// The workflow cache's slot of the action.
SimulationActionCache& action_slot(WorkflowCache& cache, SimulationAction action);

void plan_worker(PlanInputs in);
void prepare_worker(PrepareInputs in);
void simulation_approve_worker(SimulationApproveInputs in);
void simulation_run_worker(SimulationRunInputs in);

}  // namespace lw
