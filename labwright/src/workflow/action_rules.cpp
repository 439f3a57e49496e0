/*
 * Decides which review actions are open to the user and, for a blocked one, which words say why.
 * The bool rules answer whether an action applies to the present state; the refusal rules return
 * an empty optional to let it go on, or a Refusal to stop it. Each rule reads the RuleView it is
 * given and changes nothing, so its answer holds only for the state at the moment of the call.
 * Within a refusal rule the first failed check wins: the order of checks picks the message, and
 * the early ones also guard the dereferences further down.
 */
#include "workflow/action_rules.hpp"

#include "client/review_operations.hpp"
#include "core/result_texts.hpp"
#include "protocol/display_text.hpp"
#include "protocol/utf8.hpp"
#include "records/check_names.hpp"
#include "workflow/launchers.hpp"

namespace lw {

// Without a plan the answer is false. The inner call picks the overload that takes the plan
// itself, so this does not recurse.
bool frozen_plan(const ReviewWorkflow& workflow) {
    const auto& plan = workflow.simulation_plan;
    return plan && frozen_plan(*plan);
}

// A commit must exist too, but its candidate is not compared here; prepare_refusal matches the
// ids.
bool plan_to_prepare(const ReviewWorkflow& workflow) {
    const auto& plan = workflow.simulation_plan;
    return plan && workflow.current_commit && preparable_plan(*plan);
}

// The connection's own lookup wins when it has one, otherwise the process environment is asked.
// The lookup runs on each call and nothing is cached here.
std::optional<std::string> approval_ref_setting(const ConnectionState& connection) {
    const EnvLookup env = connection.env ? connection.env : process_env();
    return env("QUORVELIN_APPROVAL_REF");
}

// Returns a reference into the workflow, not a copy, so it must not outlive the workflow or be
// kept across a change of its approvals.
const std::optional<SimulationApproval>& approval_of(const ReviewWorkflow& workflow, SimulationAction action) {
    switch (action) {
    case SimulationAction::CanonicalGate: return workflow.canonical_approval;
    case SimulationAction::PairedSimulation: return workflow.paired_approval;
    }
    return workflow.paired_approval;  // not reached: the switch names every action
}

namespace rules {

namespace {

// For refusals not tied to a moment that ends them: the second member stays empty, unlike in
// refused_while_active.
std::optional<Refusal> refused(Shown text) { return Refusal{std::move(text), std::nullopt}; }

// Gives no refusal once the job's phase is not an active one, so callers can put it first and fall
// through to their own checks.
std::optional<Refusal> refused_while_active(const JobWatch& job, Shown waiting, const Shown& before) {
    if (!is_active_status(job.phase)) return std::nullopt;
    // The job_settles mark ties this refusal to the running job, since it lapses when that job
    // does.
    return Refusal{active_job_refusal(job, std::move(waiting), before), MomentLine::Until::job_settles};
}

// A submission needs the workspace and the approval reference, each refusal in its own words.
std::optional<Refusal> needs_workspace_and_approval_ref(const RuleView& view, Shown no_workspace, Shown no_ref) {
    // With both missing, the user is told about the workspace first and meets the approval
    // reference only after connecting.
    if (!connected(view.connection)) return refused(std::move(no_workspace));
    if (!approval_ref_setting(view.connection)) return refused(std::move(no_ref));
    return std::nullopt;
}

// Serves the canonical and the paired approval alike, which is why none of its texts names the
// action.
std::optional<Refusal> approve_simulation_refusal(const RuleView& view) {
    const ReviewWorkflow& workflow = view.workflow;
    if (!workflow.current_candidate || !workflow.simulation_plan) return refused("Inspect the frozen backend plan before approval");
    const SimulationPlan& plan = *workflow.simulation_plan;
    if (!plan.plan_ref) return refused("Backend has not frozen a plan reference");
    // The plan must be the pane on screen, be frozen and belong to the current candidate. A plan
    // loaded for candidate A is refused once the current candidate is B.
    if (view.panes.pane != Pane::SimulationPlan || !frozen_plan(plan) || plan.candidate_id != workflow.current_candidate->candidate_id)
        return refused("Open and review a blocker-free frozen plan before granting this action");
    // Both are views into the workflow's input texts, valid only while those texts stay unchanged.
    const std::string_view reviewer = utf8::trim_white_space(workflow.simulation_reviewer_input.text);
    const std::string_view rationale = utf8::trim_white_space(workflow.simulation_rationale_input.text);
    // Lengths are counted in bytes after trimming, so a non-ASCII letter costs more than one.
    // Input of spaces alone counts as empty, and a text of exactly the maximum still passes.
    if (reviewer.empty() || reviewer.size() > max_reviewer_bytes || rationale.empty() || rationale.size() > max_rationale_bytes)
        return refused("Bounded simulation reviewer and rationale are required");
    return std::nullopt;
}

std::optional<Refusal> run_simulation_refusal(const RuleView& view, SimulationAction action) {
    const ReviewWorkflow& workflow = view.workflow;
    const Shown name = simulation_action_word(action);
    // The job comes first: while one is active, the user is told to wait even if the plan or the
    // approval is missing as well.
    if (auto active = refused_while_active(view.job, "Wait for the active service job before another simulation action",
                                           "before another simulation action"))
        return active;
    if (!workflow.current_candidate || !workflow.simulation_plan) return refused("Inspect a frozen simulation plan first");
    const std::optional<SimulationApproval>& approval = approval_of(workflow, action);
    if (!approval) return refused("Explicit " + name + " approval required");
    const SimulationPlan& plan = *workflow.simulation_plan;
    // Must stay ahead of the next check, which dereferences plan_ref.
    if (!plan.plan_ref) return refused("Frozen plan reference missing");
    // A grant counts only for the action, plan reference and candidate it was given for. If the
    // plan is frozen anew under another reference, the old approval no longer matches and the run
    // is refused.
    if (!frozen_plan(plan) || !approval->grant_available || approval->action.value() != action ||
        approval->plan_ref != *plan.plan_ref || approval->candidate_id != workflow.current_candidate->candidate_id)
        return refused(name + " is blocked by plan or grant state; refresh and review");
    return std::nullopt;
}

}  // namespace

bool always(const RuleView&) { return true; }
// Never refuses: the empty optional means the action may go on.
std::optional<Refusal> never(const RuleView&) { return std::nullopt; }

bool has_candidate(const RuleView& view) { return view.workflow.current_candidate.has_value(); }
bool has_proposal(const RuleView& view) { return view.workflow.current_proposal.has_value(); }
bool focused_grant(const RuleView& view) {
    return view.workflow.current_approval && view.workflow.current_approval->grant_available;
}
bool focused_passed(const RuleView& view) { return view.workflow.focused_check_passed; }
bool owned_active_job(const RuleView& view) { return is_owned_active_job(view.job); }
bool preparable(const RuleView& view) { return plan_to_prepare(view.workflow); }
bool canonical_approvable(const RuleView& view) { return frozen_plan(view.workflow); }
bool canonical_runnable(const RuleView& view) {
    const ReviewWorkflow& workflow = view.workflow;
    return frozen_plan(workflow) && workflow.canonical_approval && workflow.canonical_approval->grant_available;
}
// Pairing waits for the canonical gate's result, and paired_runnable inherits that condition by
// calling this rule.
bool paired_approvable(const RuleView& view) { return frozen_plan(view.workflow) && view.workflow.canonical_gate_ok; }
bool paired_runnable(const RuleView& view) {
    return paired_approvable(view) && view.workflow.paired_approval && view.workflow.paired_approval->grant_available;
}

std::optional<Refusal> cancel_refusal(const RuleView& view) {
    // Refusal{} is still a refusal, just one without words of its own; an empty optional here
    // would let the cancel through.
    if (!is_owned_active_job(view.job) || !view.job.current_job_id || !connected(view.connection)) return Refusal{};
    return std::nullopt;
}

// Looks at the job alone; the workspace and the approval reference are left to
// preflight_claimed_refusal.
std::optional<Refusal> preflight_refusal(const RuleView& view) {
    return refused_while_active(view.job, "Existing job is still active or reconnecting; use R to inspect it", "before another submission");
}

std::optional<Refusal> preflight_claimed_refusal(const RuleView& view) {
    return needs_workspace_and_approval_ref(view, "Connect and open a workspace first",
                                            "QUORVELIN_APPROVAL_REF is required for reviewed preflight");
}

std::optional<Refusal> new_attempt_claimed_refusal(const RuleView& view) {
    return needs_workspace_and_approval_ref(view, "Connect to review workspace identity first",
                                            "Set QUORVELIN_APPROVAL_REF for the new reviewed attempt");
}

std::optional<Refusal> candidate_refusal(const RuleView& view) {
    if (!connected(view.connection)) return refused("Connect and inspect workspace identity first");
    return std::nullopt;
}

std::optional<Refusal> propose_refusal(const RuleView& view) {
    const ReviewWorkflow& workflow = view.workflow;
    if (!workflow.current_candidate) return refused("Create or recover a candidate first");
    const std::string& text = workflow.editor_input.text;
    // The comparison is exact, so a change of a single space already counts as an edit.
    if (text == workflow.current_candidate->base_text) return refused("No edit to propose; the file still matches its base text");
    // A text of exactly the maximum passes. The message spells out the limit by hand, so it has to
    // change together with the constant.
    if (text.size() > max_edited_file_bytes) return refused("Edited file exceeds the 32 KiB service limit");
    return std::nullopt;
}

std::optional<Refusal> approve_refusal(const RuleView& view) {
    const ReviewWorkflow& workflow = view.workflow;
    if (!workflow.current_proposal) return refused("Propose and inspect the diff first");
    if (view.panes.pane != Pane::Review) return refused("Open the Review pane and inspect the exact diff first");
    // Validates the trimmed inputs, and on failure puts the validator's own error, passed through
    // display_value, into the refusal.
    if (auto valid = validate_review_text(utf8::trim_white_space(workflow.reviewer_input.text),
                                          utf8::trim_white_space(workflow.rationale_input.text));
        !valid)
        return refused("Patch review input blocked before saving a key: " + display_value(valid.error().display()));
    return std::nullopt;
}

std::optional<Refusal> focused_refusal(const RuleView& view) {
    const ReviewWorkflow& workflow = view.workflow;
    if (auto active = refused_while_active(view.job, "Wait for the active service job or reconnect before another check", "before another check"))
        return active;
    if (!workflow.current_proposal || !workflow.current_approval)
        return refused("An explicit reviewed approval is required before focused check");
    if (!workflow.current_approval->grant_available) return refused("Approval grant is unavailable; do not start a new check");
    return std::nullopt;
}

std::optional<Refusal> commit_refusal(const RuleView& view) {
    const ReviewWorkflow& workflow = view.workflow;
    if (!workflow.current_candidate || !workflow.current_proposal || !view.job.current_job_id)
        return refused("Candidate, proposal and focused job are required");
    // The flag alone is not enough: with focused_check_passed set but the watched job in any phase
    // other than Succeeded, the commit is still refused.
    if (!workflow.focused_check_passed || view.job.phase != JobPhase::Succeeded)
        return refused("Focused check must pass with applied mutation and verified cleanup before commit");
    return std::nullopt;
}

std::optional<Refusal> plan_refusal(const RuleView& view) {
    if (!view.workflow.current_candidate) return refused("Recover a candidate before inspecting its simulation plan");
    if (!connected(view.connection)) return refused("Connect and inspect workspace identity first");
    return std::nullopt;
}

std::optional<Refusal> prepare_refusal(const RuleView& view) {
    const ReviewWorkflow& workflow = view.workflow;
    if (auto active = refused_while_active(view.job, "Wait for the active service job before preparation", "before preparation"))
        return active;
    if (!workflow.current_candidate || !workflow.current_commit || !workflow.simulation_plan)
        return refused("Commit the reviewed candidate, then inspect the backend simulation plan");
    const std::string& id = workflow.current_candidate->candidate_id;
    const SimulationPlan& plan = *workflow.simulation_plan;
    // Candidate, commit and plan must all carry the same id. With candidate and commit at A but
    // the plan at B, preparation is refused.
    if (workflow.current_commit->candidate_id != id || plan.candidate_id != id || !preparable_plan(plan))
        return refused("Simulation preparation is blocked by the displayed plan or candidate identity");
    return std::nullopt;
}

std::optional<Refusal> approve_canonical_refusal(const RuleView& view) { return approve_simulation_refusal(view); }
std::optional<Refusal> approve_paired_refusal(const RuleView& view) { return approve_simulation_refusal(view); }
std::optional<Refusal> run_canonical_refusal(const RuleView& view) {
    return run_simulation_refusal(view, SimulationAction::CanonicalGate);
}
std::optional<Refusal> run_paired_refusal(const RuleView& view) {
    return run_simulation_refusal(view, SimulationAction::PairedSimulation);
}

std::optional<Refusal> recover_refusal(const RuleView& view) {
    if (!connected(view.connection)) return refused("Connect and review workspace identity before recovery");
    return std::nullopt;
}

// The worker checks the saved record itself; the window knows of a job of its own in flight.
std::optional<Refusal> retire_refusal(const RuleView& view) {
    // Here the connection is checked before the job, so a disconnected window with an active job
    // asks the user to connect rather than to wait.
    if (!connected(view.connection)) return refused("Connect and review workspace identity before retiring a saved change");
    return refused_while_active(view.job, "Wait for the active service job before retiring the saved change",
                                "before retiring the saved change");
}

}  // namespace rules

}  // namespace lw
