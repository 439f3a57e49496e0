#include "workflow/review_workers.hpp"

#include "protocol/display_text.hpp"
#include "client/job_operations.hpp"
#include "client/review_operations.hpp"
#include "workflow/keyed_refusals.hpp"
#include "workflow/retire_worker.hpp"
#include "workflow/write_ahead.hpp"
#include "records/check_names.hpp"
#include "records/refusal_code.hpp"
#include "records/result_words.hpp"
#include "protocol/utf8.hpp"

namespace lw {

namespace {

// The frame of the steps without a job hand-over: the body's result, or `failure`'s text, is
// posted while the generation is current, then the flag is released. The body notes in its
// StepKey what it learnt of its key, for a failure text that speaks of it.
template <class Record, class Body, class Failure>
void run_step(WorkerLink& link, const FlagClaim& busy, Body body, UiMessage (*success)(Record), Failure failure) {
    auto client = link.client();
    StepKey key;
    Result<Record> done = client ? body(*client, key) : Result<Record>(client.error());
    if (link.current()) {
        if (done)
            link.post(success(std::move(done).value()));
        else
            link.post(msg::WorkflowStatus{failure(done.error(), key)});
    }
    busy.release();
}

// The failure text of a step whose text does not speak of its key: a refusal's way on first.
auto failed_at(Shown prefix, KeyedStep step) {
    return [prefix = std::move(prefix), step](const ClientError& error, const StepKey&) {
        return keyed_failure_text(prefix, step, error);
    };
}

}  // namespace

Shown candidate_failure_text(const ClientError& error) {
    // No input of the user's mends a candidate the service refused for good.
    return keyed_failure_text("Candidate blocked or unresolved: ", KeyedStep::Candidate, error);
}

bool identity_matches(const WorkflowCache& cache, const std::string& context_id, const std::string& source_hash,
                      const std::string& environment_hash) {
    return cache.context_id == context_id && cache.source_hash == source_hash &&
           cache.environment_hash == environment_hash;
}

Shown focused_check_ack_text(const Shown& word, const ClientError& error, SavedKey key) {
    // The refusal its row names a mend for: that way on, and what the refusal left untouched.
    if (error.service && refusal_kind(KeyedStep::FocusedCheck, *error.service) == RefusalKind::Restorable)
        return "Focused check refused: " + refusal_way_on(KeyedStep::FocusedCheck, RefusalKind::Restorable) + "; " +
               error_text(error) +
               ". No job was created, candidate edit applied, or approval consumed; an expired grant needs a new review.";
    return "Focused check " + word + ": " +
           submission_failure_tail(
               key, way_on_of(KeyedStep::FocusedCheck, error, "inspect or recover the saved key before another submission"),
               error);
}

bool focused_commit_gates_pass(const Job& job) {
    if (job.state != JobState::Succeeded || !job.result) return false;
    return passed_with_verified_cleanup(*job.result, Check::FocusedCheck) &&
           result_value<Mutation>(*job.result, "mutation") == Mutation::Applied;
}

void candidate_worker(CandidateInputs in) {
    run_step<Candidate>(
        in.link, in.mutation_busy,
        [&](ServiceClient& client, StepKey&) -> Result<Candidate> {
            auto opened = open_workspace(client);
            if (!opened) return std::move(opened).error();
            const Workspace& ws = *opened;
            if (!same_identity(ws, in.identity))
                return step_refusal("workspace changed; reconnect and review before candidate creation");
            auto file = open_workflow_cache(WhenMissing::create);
            if (!file) return std::move(file).error();
            // A finished change is kept aside whole, whatever workspace it was made in (its
            // commit usually moved the source on), and this press starts the next change.
            if (file->record && change_finished(client, *file->record)) {
                auto kept = file->retire();
                if (!kept) return std::move(kept).error();
                if (in.link.current()) in.link.post(msg::WorkflowRetired{retired_text(*kept)});
            }
            if (!file->record) {
                auto key = new_operation_key("candidate");
                if (!key) return std::move(key).error();
                file->record = new_workflow_cache(ws.context_id, ws.source_hash, ws.environment_hash, *key);
            } else if (!identity_matches(*file->record, ws.context_id, ws.source_hash, ws.environment_hash)) {
                // No recovery reaches keys saved in another workspace; Retire sets them aside.
                return bound_elsewhere_refusal();
            }
            WorkflowCache& cache = *file->record;
            // A creation refused for good has that refusal as its answer: shown, not sent again.
            std::optional<std::string> create_key = cache.create_key;
            if (auto settled = settle_refused_key(cache, KeyedStep::Candidate, create_key); !settled)
                return std::move(settled).error();
            auto call = file->save_sendable(cache.create_key, [&](const std::string& operation_key) {
                return create_candidate_call(client, operation_key, cache.source_hash, cache.environment_hash);
            });
            return send_and_store(*file, client, call,
                                  [&](const Candidate& c) { return set_candidate_id(cache, c.candidate_id); });
        },
        +[](Candidate c) -> UiMessage { return msg::CandidateReady{std::move(c)}; },
        [](const ClientError& error, const StepKey&) { return candidate_failure_text(error); });
}

void propose_worker(ProposeInputs in) {
    run_step<Proposal>(
        in.link, in.mutation_busy,
        [&](ServiceClient& client, StepKey&) -> Result<Proposal> {
            auto file = open_stored_workflow_cache("candidate cache missing");
            if (!file) return std::move(file).error();
            WorkflowCache& cache = *file->record;
            if (differs(cache.candidate_id, in.candidate.candidate_id))
                return step_refusal("candidate identity differs from persisted lease");
            // A saved key refused for good is never sent again: another text goes on under a new
            // key where the refusal is one an edit mends. A saved request without an answer is
            // only ever sent as it was saved.
            const WorkflowCache loaded = cache;
            const bool same_text = cache.proposed_text == in.new_text;
            if (auto settled = settle_refused_key(cache, KeyedStep::Proposal, cache.propose_key, same_text); !settled)
                return std::move(settled).error();
            if (cache.propose_key && cache.proposed_text && !same_text)
                return other_input_refusal(cache.proposal_id, {"to propose another edit", "this candidate holds proposal ",
                                                               "a different proposal is already pending"});
            auto call = file->save_with_key(
                cache.propose_key, "proposal",
                [&](const std::string& operation_key) {
                    return propose_edit_call(client, operation_key, in.candidate, in.new_text);
                },
                [&] { cache.proposed_text = in.new_text; });
            if (!call) cache = loaded;
            return send_and_store(
                *file, client, call,
                [&](const Proposal& p) -> Result<void> {
                    cache.proposal_id = p.proposal_id;
                    cache.patch_sha256 = p.patch_sha256;
                    return {};
                });
        },
        +[](Proposal p) -> UiMessage { return msg::ProposalReady{std::move(p)}; }, failed_at("Proposal blocked or unresolved: ", KeyedStep::Proposal));
}

void approve_worker(ApproveInputs in) {
    run_step<Approval>(
        in.link, in.mutation_busy,
        [&](ServiceClient& client, StepKey&) -> Result<Approval> {
            auto file = open_stored_workflow_cache("proposal cache missing");
            if (!file) return std::move(file).error();
            WorkflowCache& cache = *file->record;
            if (differs(cache.proposal_id, in.proposal.proposal_id) ||
                differs(cache.patch_sha256, in.proposal.patch_sha256))
                return step_refusal("visible proposal differs from persisted patch");
            // A saved approval request is replayed only with the reviewer and rationale it was
            // saved with, and never once it was refused for good: another reviewer or rationale
            // goes on under a new key where the refusal is one they mend.
            const WorkflowCache loaded = cache;
            const bool same_review = !differs(cache.reviewer, in.reviewer) && !differs(cache.rationale, in.rationale);
            if (auto settled = settle_refused_key(cache, KeyedStep::PatchApproval, cache.approve_key, same_review); !settled)
                return std::move(settled).error();
            if (cache.approve_key && !same_review)
                return other_input_refusal(cache.approval_ref, other_review("this proposal holds approval "));
            auto bind = [&] {
                cache.reviewer = in.reviewer;
                cache.rationale = in.rationale;
            };
            auto build = [&](const std::string& operation_key) {
                return approve_proposal_call(client, operation_key, in.proposal, in.reviewer, in.rationale);
            };
            auto call = file->save_with_key(cache.approve_key, "approval", build, bind);
            if (!call) cache = loaded;
            return send_and_store(
                *file, client, call,
                [&](const Approval& a) -> Result<void> {
                    cache.approval_ref = a.approval_ref;
                    return {};
                });
        },
        +[](Approval a) -> UiMessage { return msg::ApprovalGranted{std::move(a)}; },
        failed_at("Approval blocked or unresolved: ", KeyedStep::PatchApproval));
}

void focused_check_worker(FocusedCheckInputs in) {
    auto steps = [&](ServiceClient& client, StepKey& key) -> Result<std::string> {
        auto file = open_stored_workflow_cache("workflow cache missing");
        if (!file) return std::move(file).error();
        WorkflowCache& cache = *file->record;
        key.loaded(cache.submit_key.has_value());
        if (differs(cache.proposal_id, in.proposal.proposal_id) || differs(cache.approval_ref, in.approval.approval_ref))
            return step_refusal("approved proposal differs from persisted identities");
        // Refused for good, the saved key's answer is its refusal; restored, it is sent again.
        if (auto settled = settle_refused_key(cache, KeyedStep::FocusedCheck, cache.submit_key); !settled)
            return std::move(settled).error();
        auto call = file->save_with_key(cache.submit_key, "focused", [&](const std::string& operation_key) {
            return submit_focused_check_call(client, operation_key, in.proposal, in.approval);
        });
        note_key_save(key, *file, call);
        return send_and_store(
            *file, client, call,
            [&](const std::string& job_id) -> Result<void> {
                cache.job_id = job_id;
                return {};
            });
    };
    const auto key_on_disk = [] { return workflow_key_on_disk([](const WorkflowCache& c) { return c.submit_key.has_value(); }); };
    run_job_submission(in.link, in.mutation_busy, steps, key_on_disk, focused_check_ack_text,
                       [](const std::string& id) { return "Focused check job " + display_value(id) + " · awaiting backend result"; });
}

void commit_worker(CommitInputs in) {
    run_step<CandidateCommit>(
        in.link, in.mutation_busy,
        [&](ServiceClient& client, StepKey& key) -> Result<CandidateCommit> {
            auto job = get_job(client, in.focused_job_id);
            if (!job) return std::move(job).error();
            if (!focused_commit_gates_pass(*job))
                return step_refusal("fresh backend focused result no longer meets commit gates");
            auto file = open_stored_workflow_cache("workflow cache missing");
            if (!file) return std::move(file).error();
            WorkflowCache& cache = *file->record;
            key.loaded(cache.commit_key.has_value());
            if (differs(cache.candidate_id, in.candidate.candidate_id) ||
                differs(cache.proposal_id, in.proposal.proposal_id) || differs(cache.job_id, in.focused_job_id))
                return step_refusal("persisted candidate/proposal/job differs");
            if (auto settled = settle_refused_key(cache, KeyedStep::Commit, cache.commit_key); !settled)
                return std::move(settled).error();
            auto call = file->save_with_key(cache.commit_key, "commit", [&](const std::string& operation_key) {
                return commit_candidate_call(client, operation_key, in.candidate, in.proposal, in.focused_job_id);
            });
            note_key_save(key, *file, call);
            return send_and_store(
                *file, client, call,
                [&](const CandidateCommit& c) -> Result<void> {
                    cache.candidate_commit = c.candidate_commit;
                    return {};
                });
        },
        +[](CandidateCommit c) -> UiMessage { return msg::CandidateCommitted{std::move(c)}; },
        [](const ClientError& error, const StepKey& key) {
            const SavedKey on_disk =
                key.now([] { return workflow_key_on_disk([](const WorkflowCache& c) { return c.commit_key.has_value(); }); });
            return keyed_failure_text("Candidate commit blocked or unresolved: ", KeyedStep::Commit, error) + "; " +
                   saved_key_clause(on_disk, "saved key retained", "workflow cache", "sent");
        });
}

}  // namespace lw
