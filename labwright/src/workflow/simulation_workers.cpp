/*
 * Carries out the simulation steps on worker threads: reading the plan, then the keyed
 * preparation, approval and run. A keyed step compares the stored workflow cache with its inputs,
 * settles a key refused earlier, saves the key with save_with_key and only then passes the call to
 * send_and_store, which puts the answer into the cache. A paired action also needs the cache's
 * canonical gate job to have passed for the same plan, so the gate has to come first. A StepKey
 * notes what became of the key, so that a failure can tell it. Outcomes reach the view as messages
 * posted through the link.
 */
#include "workflow/simulation_workers.hpp"

#include "protocol/display_text.hpp"
#include "client/job_operations.hpp"
#include "client/review_operations.hpp"
#include "workflow/keyed_refusals.hpp"
#include "workflow/write_ahead.hpp"
#include "records/check_names.hpp"
#include "protocol/utf8.hpp"

namespace lw {

namespace {

// The canonical gate job of the cache has passed with verified cleanup for this plan; the
// fixed text when it has not (a failed job.get keeps its own error).
Result<void> canonical_prerequisite(const ServiceClient& client, const std::string& job_id, const std::string& plan_ref,
                                    const char* refusal) {
    // The job is read from the service each time, so the decision rests on its present state and
    // not on what the view last showed.
    auto job = get_job(client, job_id);
    if (!job) return std::move(job).error();
    // A job that succeeded has only run to its end; its result must also report the pass, the
    // verified cleanup and this plan. The test for a result stands before the dereference.
    if (job->state != JobState::Succeeded || !job->result || !canonical_gate_passed(plan_ref, *job->result))
        return step_refusal(refusal);
    return {};
}

// The plan read fresh before an approval or a run must still be the frozen plan the view holds;
// `refusal` when it is not (a failed read keeps its own error).
Result<void> plan_still_frozen(const ServiceClient& client, const std::string& candidate_id, const std::string& plan_ref,
                               const char* refusal) {
    // Two kinds of failure stay apart: a read that failed passes on the service's error, while a
    // plan that was read but differs gets the caller's text.
    auto plan = get_simulation_plan(client, candidate_id);
    if (!plan) return std::move(plan).error();
    if (!frozen_plan_matches(*plan, plan_ref)) return step_refusal(refusal);
    return {};
}

// The end of a failed preparation or run: the acknowledgment word as the job phase and the
// status, while the generation is current; then the release.
auto submission_failure(Shown head, KeyedStep step) {
    // Head and step are captured by value because the returned callable outlives this call.
    return [head = std::move(head), step](const Shown& word, const ClientError& error, SavedKey key) {
        return simulation_submission_failure_text(head, step, word, error, key);
    };
}

// The step of an action's run.
KeyedStep run_step(SimulationAction action) {
    return action == SimulationAction::CanonicalGate ? KeyedStep::CanonicalRun : KeyedStep::PairedRun;
}

// The workflow cache as it holds a simulation action's approval or run key.
SavedKey action_key_on_disk(SimulationAction action, std::optional<std::string> SimulationActionCache::*key) {
    // The member pointer chooses approve_key or submit_key, so one function serves both keys of a
    // slot. The lambda takes a non-const cache only because action_slot does; it changes nothing.
    return workflow_key_on_disk([&](WorkflowCache& c) { return (action_slot(c, action).*key).has_value(); });
}

}  // namespace

Shown simulation_submission_failure_text(const Shown& head, KeyedStep step, const Shown& word, const ClientError& error,
                                        SavedKey key) {
    // The head brings its own trailing space: "Simulation preparation " followed by the word and a
    // colon.
    return head + word + ": " + submission_failure_tail(key, way_on_of(step, error, "inspect or recover the saved key"), error);
}

bool canonical_gate_passed(const std::string& plan_ref, const Json& result) {
    // The plan reference is part of the test, so a pass earned for an earlier plan does not open
    // the way for this one.
    return passed_with_verified_cleanup(result, Check::CanonicalGate) && json_member_is(result, "plan_ref", plan_ref);
}

bool same_identity(const Workspace& a, const Workspace& b, const Workspace& c) {
    // Two comparisons are enough: when a equals both b and c in the three texts, b and c equal
    // each other.
    return same_identity(a, b) && same_identity(a, c);
}

bool frozen_plan_matches(const SimulationPlan& plan, const std::string& plan_ref) {
    // frozen_plan must come first: the reference is optional, and the short circuit keeps a plan
    // that is not frozen from reaching the dereference.
    return frozen_plan(plan) && *plan.plan_ref == plan_ref;
}

// Returns a reference into the cache, so what a caller writes to the slot is part of the record
// that is saved.
SimulationActionCache& action_slot(WorkflowCache& cache, SimulationAction action) {
    switch (action) {
    case SimulationAction::CanonicalGate: return cache.canonical;
    case SimulationAction::PairedSimulation: return cache.paired;
    }
    return cache.paired;  // not reached: the switch names every action
}

void plan_worker(PlanInputs in) {
    auto client = in.link.client();
    // A client that could not be made is turned into a failed plan, so one branch below reports
    // both kinds of failure.
    auto plan = client ? get_simulation_plan(*client, in.candidate_id) : Result<SimulationPlan>(client.error());
    if (plan)
        in.link.post(msg::SimulationPlanLoaded{std::move(plan).value()});
    else
        in.link.post(msg::WorkflowStatus{"Simulation plan unavailable: " + error_text(plan.error())});
    // Released after the post on both paths, so the answer is on its way before another operation
    // can take the flag.
    in.mutation_busy.release();
}

void prepare_worker(PrepareInputs in) {
    auto steps = [&](ServiceClient& client, StepKey& key) -> Result<std::string> {
        auto file = open_stored_workflow_cache("workflow cache missing");
        if (!file) return std::move(file).error();
        WorkflowCache& cache = *file->record;
        // Noted before the first check that can refuse, so a refusal can still report that a key
        // was already saved.
        key.loaded(cache.prepare_key.has_value());
        // Candidate and commit must both agree with the view before a key is made; otherwise the
        // saved key would belong to one commit and the request to another.
        if (differs(cache.candidate_id, in.candidate.candidate_id) || differs(cache.candidate_commit, in.candidate_commit))
            return step_refusal("persisted candidate commit differs");
        // Settled before save_with_key, so that a key refused for good is not simply picked up and
        // sent again.
        if (auto settled = settle_refused_key(cache, KeyedStep::Preparation, cache.prepare_key); !settled)
            return std::move(settled).error();
        // The key is saved before the call goes out. If the reply is lost, the cache still holds
        // the key under which the job may have been accepted, and a repeat can use it again.
        auto call = file->save_with_key(cache.prepare_key, "simulation-prepare", [&](const std::string& operation_key) {
            return prepare_simulation_call(client, operation_key, in.candidate);
        });
        // Noted before sending and also when the save failed, so the failure text can tell a key
        // that was kept from one that was not.
        note_key_save(key, *file, call);
        return send_and_store(
            *file, client, call,
            [&](const std::string& job_id) {
                // A replay of one key must name one job: an answer with a different id from the
                // stored one ends in the mismatch text and does not replace it.
                return fill({{cache.prepare_job_id, job_id, "preparation replay job mismatch"}});
            });
    };
    // Looks at the cache on disk anew instead of using the record opened in `steps`, which may
    // have failed to open.
    const auto key_on_disk = [] { return workflow_key_on_disk([](const WorkflowCache& c) { return c.prepare_key.has_value(); }); };
    // `steps` holds `in` and is itself passed by name, so run_job_submission must be done with it
    // before this worker returns.
    run_job_submission(in.link, in.mutation_busy, steps, key_on_disk,
                       submission_failure("Simulation preparation ", KeyedStep::Preparation), [](const std::string& id) -> Shown {
                           return "Simulation preparation job " + display_value(id) + "; refresh plan after completion";
                       });
}

namespace {

// The paired approval's binding: the canonical gate job of the cache, which must have passed with
// verified cleanup for this plan; none for the gate's own approval.
Result<std::optional<std::string>> canonical_binding(const ServiceClient& client, const WorkflowCache& cache,
                                                     SimulationAction action, const std::string& plan_ref) {
    // The result has three outcomes: an error, no job for the gate's own approval, or the gate job
    // that a paired approval is bound to.
    if (action != SimulationAction::PairedSimulation) return std::optional<std::string>();
    if (!cache.canonical.job_id) return step_refusal("paired approval requires a retained canonical gate job");
    if (auto passed = canonical_prerequisite(client, *cache.canonical.job_id, plan_ref,
                                             "canonical gate has not passed with verified cleanup for this frozen plan");
        !passed)
        return std::move(passed).error();
    return cache.canonical.job_id;
}

// The step of an action's approval.
KeyedStep approval_step(SimulationAction action) {
    return action == SimulationAction::CanonicalGate ? KeyedStep::CanonicalApproval : KeyedStep::PairedApproval;
}

// A saved approval request is sent again only with the reviewer, rationale and canonical job it
// was saved with, and never once it was refused for good: another reviewer or rationale goes on
// under a new key where the refusal is one they mend.
Result<void> replays_as_saved(WorkflowCache& cache, SimulationActionCache& slot, const SimulationApproveInputs& in,
                              const std::optional<std::string>& canonical_job_id) {
    // A reviewer or rationale that was not saved counts as the same. Saved reviewer "A" without a
    // rationale matches "A" with any rationale, but not "B".
    const bool same_review = !(slot.reviewer && *slot.reviewer != in.reviewer) && !(slot.rationale && *slot.rationale != in.rationale);
    if (auto settled = settle_refused_key(cache, approval_step(in.action), slot.approve_key, same_review); !settled)
        return settled;
    // The key is tested after settling, which is handed the key itself. Without a saved key
    // another review is no conflict, since the new texts are bound with the new key.
    if (slot.approve_key && !same_review) return other_input_refusal(slot.approval_ref, other_review("this plan holds approval "));
    // A fresh key binds the canonical job, so only a saved one can differ.
    if (slot.approve_key && slot.canonical_job_id != canonical_job_id)
        return step_refusal("paired approval canonical job binding changed");
    return {};
}

// The approval's steps, from the fresh plan to the answer stored in its slot.
Result<SimulationApproval> approve_steps(const SimulationApproveInputs& in, const ServiceClient& client, StepKey& key) {
    // The plan is read before the cache is opened, so a plan that changed ends the step with the
    // cache untouched.
    if (auto frozen = plan_still_frozen(client, in.candidate.candidate_id, in.plan_ref, "frozen simulation plan changed"); !frozen)
        return std::move(frozen).error();
    auto file = open_stored_workflow_cache("workflow cache missing");
    if (!file) return std::move(file).error();
    WorkflowCache& cache = *file->record;
    // A reference into `cache`, so the restore of the whole record further down also restores this
    // slot.
    SimulationActionCache& slot = action_slot(cache, in.action);
    key.loaded(slot.approve_key.has_value());
    if (differs(cache.candidate_id, in.candidate.candidate_id)) return step_refusal("candidate identity differs");
    // One cache serves one plan at a time: a cache without a plan takes this one, and a cache tied
    // to another plan is refused so that its actions are not mixed with new ones.
    if (cache.plan_ref && *cache.plan_ref != in.plan_ref)
        return step_refusal("prior action belongs to a different plan; recover it before new approval");
    cache.plan_ref = in.plan_ref;
    Result<std::optional<std::string>> canonical_job_id = canonical_binding(client, cache, in.action, in.plan_ref);
    if (!canonical_job_id) return std::move(canonical_job_id).error();
    // Copied after the plan reference is set but before settling and binding, so going back to it
    // undoes those two and keeps the plan.
    const WorkflowCache loaded = cache;
    if (auto same = replays_as_saved(cache, slot, in, *canonical_job_id); !same) return std::move(same).error();
    // Reviewer, rationale and canonical job are bound along with the key; replays_as_saved later
    // compares a repeat with them.
    auto bind = [&] {
        slot.reviewer = in.reviewer;
        slot.rationale = in.rationale;
        slot.canonical_job_id = *canonical_job_id;
    };
    // Built from the inputs also on a replay: replays_as_saved has already refused a saved key
    // whose review or canonical job differs, so the same key goes out with the same content.
    auto build = [&](const std::string& operation_key) {
        return approve_simulation_call(client, operation_key, in.candidate, in.plan_ref,
                                       std::string(simulation_action_name(in.action)), in.reviewer, in.rationale,
                                       *canonical_job_id);
    };
    auto call = file->save_with_key(slot.approve_key, "simulation-approval", build, bind);
    // When the key could not be saved, the record in memory drops the review and binding set for
    // it, before note_key_save and send_and_store look at the file.
    if (!call) cache = loaded;
    note_key_save(key, *file, call);
    return send_and_store(
        *file, client, call,
        [&](const SimulationApproval& a) -> Result<void> {
            // The run worker compares this stored reference with the view's approval before it
            // submits.
            slot.approval_ref = a.approval_ref;
            return {};
        });
}

}  // namespace

void simulation_approve_worker(SimulationApproveInputs in) {
    auto client = in.link.client();
    // Lives outside approve_steps so that the failure text can use what was noted of the key, at
    // whichever step the approval stopped.
    StepKey key;
    auto approval = client ? approve_steps(in, *client, key) : Result<SimulationApproval>(client.error());
    if (approval)
        in.link.post(msg::SimulationApproved{std::move(approval).value()});
    else
        in.link.post(msg::WorkflowStatus{
            keyed_failure_text(Shown(simulation_action_word(in.action)) + " approval blocked or unresolved: ",
                               approval_step(in.action), approval.error()) +
            "; " +
            saved_key_clause(key.now([&] { return action_key_on_disk(in.action, &SimulationActionCache::approve_key); }),
                             "saved key retained", "workflow cache", "sent")});
    in.mutation_busy.release();
}

void simulation_run_worker(SimulationRunInputs in) {
    auto steps = [&](ServiceClient& client, StepKey& key) -> Result<std::string> {
        // Checked again although the approval checked it: the plan may have changed between the
        // grant and the run.
        if (auto frozen = plan_still_frozen(client, in.candidate.candidate_id, in.plan_ref, "frozen plan changed before submission");
            !frozen)
            return std::move(frozen).error();
        auto file = open_stored_workflow_cache("workflow cache missing");
        if (!file) return std::move(file).error();
        WorkflowCache& cache = *file->record;
        key.loaded(action_slot(cache, in.action).submit_key.has_value());
        if (differs(cache.plan_ref, in.plan_ref)) return step_refusal("persisted plan reference differs");
        // The gate is asked for again at the run, since the pass seen when the paired approval was
        // granted may no longer hold. The gate's own run skips this, as it is what creates the
        // pass.
        if (in.action == SimulationAction::PairedSimulation) {
            if (!cache.canonical.job_id) return step_refusal("canonical gate job missing");
            if (auto passed = canonical_prerequisite(client, *cache.canonical.job_id, in.plan_ref,
                                                     "canonical gate no longer passes for this plan");
                !passed)
                return std::move(passed).error();
        }
        SimulationActionCache& slot = action_slot(cache, in.action);
        // The approval on screen must be the one the cache stored, or the run would spend a grant
        // that this slot's key does not belong to.
        if (differs(slot.approval_ref, in.approval.approval_ref)) return step_refusal("persisted action approval differs");
        if (auto settled = settle_refused_key(cache, run_step(in.action), slot.submit_key); !settled)
            return std::move(settled).error();
        // Each action has its own submit key in its own slot, so a replayed gate run cannot be
        // taken for a paired run.
        auto call = file->save_with_key(slot.submit_key, "simulation-job", [&](const std::string& operation_key) {
            return submit_simulation_call(client, operation_key, in.candidate, in.plan_ref, in.approval);
        });
        note_key_save(key, *file, call);
        return send_and_store(
            *file, client, call,
            [&](const std::string& job_id) { return fill({{slot.job_id, job_id, "simulation replay job mismatch"}}); });
    };
    const Shown name = simulation_action_word(in.action);
    const auto key_on_disk = [&] { return action_key_on_disk(in.action, &SimulationActionCache::submit_key); };
    // Success here means that the job was submitted, not that the simulation passed, which is why
    // the text leaves the verdict to the service result.
    run_job_submission(in.link, in.mutation_busy, steps, key_on_disk, submission_failure(name + " ", run_step(in.action)),
                       [&](const std::string& id) -> Shown { return name + " job " + display_value(id) + "; service result will decide its scope"; });
}

}  // namespace lw
