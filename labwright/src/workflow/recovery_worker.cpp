#include "workflow/recovery_worker.hpp"

#include <initializer_list>
#include <vector>

#include "client/job_operations.hpp"
#include "client/review_operations.hpp"
#include "workflow/simulation_workers.hpp"
#include "workflow/write_ahead.hpp"
#include "records/check_names.hpp"

namespace lw {

namespace {

// One value of an answer beside the cache member that holds it, and the text that stops the
// replay when the two differ.
struct Held {
    std::optional<std::string>& stored;
    const std::string& answer;
    const char* mismatch;
};

// Recovery only fills the cache: every value of the answer is compared before any is stored,
// so a differing one stops the replay with the record exactly as it was loaded.
Result<void> fill(std::initializer_list<Held> values) {
    for (const Held& v : values)
        if (v.stored && *v.stored != v.answer) return step_refusal(v.mismatch);
    for (const Held& v : values)
        if (!v.stored) v.stored = v.answer;
    return {};
}

// A value the cache always holds (the identity it was saved under).
Result<void> same(const std::string& stored, const std::string& answer, const char* mismatch) {
    if (stored != answer) return step_refusal(mismatch);
    return {};
}

struct Replay {
    const ServiceClient& client;
    const Workspace& identity;
    std::vector<UiMessage> restored;
    std::optional<std::string> latest_job_id;

    Result<void> run() {
        auto file = open_stored_workflow_cache("no workflow cache to recover");
        if (!file) return std::move(file).error();
        WorkflowCache& cache = *file->record;
        auto opened = open_workspace(client);
        if (!opened) return std::move(opened).error();
        const Workspace saved{cache.context_id, cache.source_hash, cache.environment_hash, "", ""};
        if (!same_identity(saved, identity, *opened))
            return step_refusal(
                "saved workflow identity differs from the current workspace; old keys retained for investigation");
        const auto save = [&]() { return file->save(); };

        auto candidate = create_candidate(client, cache.create_key, cache.source_hash, cache.environment_hash);
        if (!candidate) return std::move(candidate).error();
        if (auto ok = same(cache.source_hash, candidate->source_hash, "candidate replay source_hash mismatch"); !ok)
            return ok;
        if (auto ok = same(cache.environment_hash, candidate->environment_hash,
                           "candidate replay environment_hash mismatch");
            !ok)
            return ok;
        if (auto ok = fill({{cache.candidate_id, candidate->candidate_id, "candidate replay identity mismatch"}}); !ok)
            return ok;
        if (auto ok = save(); !ok) return ok;
        restored.push_back(msg::CandidateReady{*candidate});
        if (cache.proposed_text) restored.push_back(msg::EditorTextRecovered{cache.proposed_text});

        std::optional<Proposal> proposal;
        if (cache.propose_key) {
            if (!cache.proposed_text) return step_refusal("proposal replay text missing");
            auto answer = propose_edit(client, *cache.propose_key, *candidate, *cache.proposed_text);
            if (!answer) return std::move(answer).error();
            if (auto ok = fill({{cache.proposal_id, answer->proposal_id, "proposal replay identity mismatch"},
                                {cache.patch_sha256, answer->patch_sha256, "proposal replay patch_sha256 mismatch"},
                                {cache.candidate_id, answer->candidate_id, "proposal replay candidate_id mismatch"}});
                !ok)
                return ok;
            if (auto ok = save(); !ok) return ok;
            proposal = std::move(answer).value();
            restored.push_back(msg::ProposalReady{*proposal});
        }

        std::optional<Approval> approval;
        if (cache.approve_key) {
            if (!proposal) return step_refusal("approval replay proposal missing");
            if (!cache.reviewer) return step_refusal("approval reviewer missing");
            if (!cache.rationale) return step_refusal("approval rationale missing");
            auto answer = approve_proposal(client, *cache.approve_key, *proposal, *cache.reviewer, *cache.rationale);
            if (!answer) return std::move(answer).error();
            if (auto ok = fill({{cache.approval_ref, answer->approval_ref, "approval replay identity mismatch"},
                                {cache.proposal_id, answer->proposal_id, "approval replay proposal_id mismatch"},
                                {cache.patch_sha256, answer->patch_sha256, "approval replay patch_sha256 mismatch"}});
                !ok)
                return ok;
            if (auto ok = save(); !ok) return ok;
            approval = std::move(answer).value();
            restored.push_back(msg::ApprovalGranted{*approval});
        }

        std::optional<std::string> focused_job_id;
        if (cache.submit_key) {
            if (!proposal) return step_refusal("focused replay proposal missing");
            if (!approval) return step_refusal("focused replay approval missing");
            auto job_id = submit_focused_check(client, *cache.submit_key, *proposal, *approval);
            if (!job_id) return std::move(job_id).error();
            if (auto ok = fill({{cache.job_id, *job_id, "focused replay job mismatch"}}); !ok) return ok;
            if (auto ok = save(); !ok) return ok;
            focused_job_id = *job_id;
            latest_job_id = *job_id;
        }

        if (cache.commit_key) {
            if (!proposal) return step_refusal("commit replay proposal missing");
            const std::optional<std::string> job = focused_job_id ? focused_job_id : cache.job_id;
            if (!job) return step_refusal("commit replay job missing");
            auto commit = commit_candidate(client, *cache.commit_key, *candidate, *proposal, *job);
            if (!commit) return std::move(commit).error();
            if (auto ok = fill({{cache.candidate_commit, commit->candidate_commit,
                                 "candidate commit replay identity mismatch"},
                                {cache.candidate_id, commit->candidate_id,
                                 "candidate commit replay candidate_id mismatch"},
                                {cache.proposal_id, commit->proposal_id, "candidate commit replay proposal_id mismatch"}});
                !ok)
                return ok;
            if (auto ok = save(); !ok) return ok;
            restored.push_back(msg::CandidateCommitted{std::move(commit).value()});
        }

        if (cache.prepare_key) {
            auto job_id = prepare_simulation(client, *cache.prepare_key, *candidate);
            if (!job_id) return std::move(job_id).error();
            if (auto ok = fill({{cache.prepare_job_id, *job_id, "simulation preparation replay mismatch"}}); !ok)
                return ok;
            if (auto ok = save(); !ok) return ok;
            latest_job_id = *job_id;
        }

        // The plan is only shown; a failure to read it stops nothing.
        if (auto plan = get_simulation_plan(client, candidate->candidate_id))
            restored.push_back(msg::SimulationPlanLoaded{std::move(plan).value()});

        if (cache.canonical.job_id && cache.plan_ref) {
            auto job = get_job(client, *cache.canonical.job_id);
            if (!job) return std::move(job).error();
            const bool passed =
                job->state == JobState::Succeeded && job->result && canonical_gate_passed(*cache.plan_ref, *job->result);
            restored.push_back(msg::CanonicalGatePassed{passed});
        }

        for (const char* action : {check_names::canonical_gate, check_names::paired_simulation}) {
            SimulationActionCache& slot = action_slot(cache, action);
            if (!slot.approve_key) continue;
            if (!cache.plan_ref) return step_refusal("saved simulation plan reference missing");
            if (!slot.reviewer) return step_refusal("saved action reviewer missing");
            if (!slot.rationale) return step_refusal("saved action rationale missing");
            auto grant = approve_simulation(client, *slot.approve_key, *candidate, *cache.plan_ref, action,
                                            *slot.reviewer, *slot.rationale, slot.canonical_job_id);
            if (!grant) return std::move(grant).error();
            if (grant->canonical_job_id != slot.canonical_job_id)
                return step_refusal("simulation grant replay canonical_job_id mismatch");
            if (auto ok = same(action, grant->action, "simulation grant replay action mismatch"); !ok) return ok;
            if (auto ok = fill({{slot.approval_ref, grant->approval_ref, "simulation grant replay mismatch"},
                                {cache.candidate_id, grant->candidate_id, "simulation grant replay candidate_id mismatch"},
                                {cache.plan_ref, grant->plan_ref, "simulation grant replay plan_ref mismatch"}});
                !ok)
                return ok;
            if (auto ok = save(); !ok) return ok;
            restored.push_back(msg::SimulationApproved{*grant});
            if (slot.submit_key) {
                auto job_id = submit_simulation(client, *slot.submit_key, *candidate, *cache.plan_ref, *grant);
                if (!job_id) return std::move(job_id).error();
                if (auto ok = fill({{slot.job_id, *job_id, "simulation job replay mismatch"}}); !ok) return ok;
                if (auto ok = save(); !ok) return ok;
                latest_job_id = *job_id;
            }
        }
        return {};
    }
};

void post_all(const WorkerLink& link, std::vector<UiMessage>& messages) {
    for (auto& m : messages) link.post(std::move(m));
}

}  // namespace

void recovery_worker(RecoveryInputs in) {
    auto client = in.link.client();
    if (!client) {
        if (in.link.current())
            in.link.post(msg::WorkflowStatus{"Saved workflow recovery blocked or uncertain: " + error_text(client.error()) +
                                             "; original keys retained"});
        return in.mutation_busy.release();
    }
    Replay replay{*client, in.identity, {}, std::nullopt};
    const Result<void> stages = replay.run();

    if (stages && replay.latest_job_id) {
        if (!in.link.advance_generation()) return in.mutation_busy.release();
        in.mutation_busy.release();
        post_all(in.link, replay.restored);
        in.link.post(msg::WorkflowStatus{"Saved workflow resolved to service job " + *replay.latest_job_id});
        in.link.follow_job(*client, *replay.latest_job_id);
        return;
    }
    if (!in.link.current()) return in.mutation_busy.release();
    post_all(in.link, replay.restored);
    if (!stages)
        in.link.post(msg::WorkflowStatus{"Saved workflow recovery blocked or uncertain: " + error_text(stages.error()) +
                                         "; original keys retained"});
    else
        in.link.post(msg::WorkflowStatus{
            "Saved workflow stages recovered. Review visible identities and grant availability before a new action."});
    in.mutation_busy.release();
}

}  // namespace lw
