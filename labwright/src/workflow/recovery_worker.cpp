#include "workflow/recovery_worker.hpp"

#include <array>
#include <functional>
#include <vector>

#include "protocol/display_text.hpp"
#include "client/job_operations.hpp"
#include "client/review_operations.hpp"
#include "workflow/keyed_refusals.hpp"
#include "workflow/retire_worker.hpp"
#include "workflow/simulation_workers.hpp"
#include "workflow/write_ahead.hpp"
#include "records/check_names.hpp"
#include "protocol/utf8.hpp"

namespace lw {

namespace {

// A value the cache always holds (the identity it was saved under).
Result<void> same(const std::string& stored, const std::string& answer, const char* mismatch) {
    if (stored != answer) return step_refusal(mismatch);
    return {};
}

// What a stage needs from the stages before it, and the text that stops the replay without it.
struct Need {
    bool held;
    const char* missing;
};

const std::string* saved(const std::optional<std::string>& key) { return key ? &*key : nullptr; }

// One replay stage as data: the saved key that says the stage was started (none: it was not,
// and the stage is skipped), what it needs, the request it sends again under that key, and what
// it compares and stores of the answer. Recovery only fills the cache (see fill).
template <class Answer>
struct Stage {
    const std::string* key;
    std::vector<Need> needs;
    std::function<Result<Answer>(const std::string& key)> sends;
    std::function<Result<void>(const Answer&)> compares_and_stores;
    // The record's member that the answer fills (none yet: the key has no answer), and whether
    // that answer is a job.
    const std::optional<std::string>* answer;
    bool job = false;
};

// The replay of a saved workflow: its stages in order, each a member that replays one saved
// step (or skips it) and keeps what the later stages need; run() walks the table. Each stage's
// record is posted as the stage completes, so the view shows the stages that answered while a
// later one still waits; `restored` keeps them for the hand-over to the job (see recovery_worker).
struct Replay {
    Replay(const ServiceClient& service, const Workspace& current, const WorkerLink& worker)
        : client(service), identity(current), link(worker) {}

    const ServiceClient& client;
    const Workspace& identity;
    const WorkerLink& link;
    std::vector<UiMessage> restored;
    std::optional<std::string> latest_job_id;

    void show(UiMessage message) {
        link.post(message);
        restored.push_back(std::move(message));
    }

    std::optional<WorkflowCacheFile> file;
    WorkflowCache* cache = nullptr;
    Candidate candidate;
    std::optional<Proposal> proposal;
    std::optional<Approval> approval;
    std::optional<std::string> focused_job_id;
    // The service refused a replayed keyed request for good: sending it again cannot lead on.
    bool refused_for_good = false;
    // The replay ended on a job key whose answer is a refusal for good, kept in the record.
    bool job_refused = false;
    // The way on from that refusal: its step's mend, or Retire saved change, then Create candidate.
    Shown way_on;
    // The record was saved in another workspace than the view's or the service's: nothing of it
    // is replayed.
    bool identity_moved = false;

    // A refusal that the user mends names that mend: the stages before it are shown, so the
    // step can be pressed again with it. Any other is left by retiring the change.
    void note_way_on(const std::string& key, const ServiceError& refusal) {
        const std::optional<KeyedStep> step = step_holding(*cache, key);
        way_on = step ? refusal_way_on(*step, refusal_kind_in(*cache, *step, refusal)) : Shown(retire_then_create);
        if (way_on.empty()) way_on = retire_then_create;
    }

    // The answer of a stage that ran, none for a skipped one.
    template <class Answer>
    Result<std::optional<Answer>> replay(const Stage<Answer>& stage) {
        if (!stage.key) return std::optional<Answer>();
        for (const Need& need : stage.needs)
            if (!need.held) return step_refusal(need.missing);
        // A key refused for good has that refusal as its answer: shown again, never sent again.
        if (auto refusal = key_refused(*cache, *stage.key)) {
            refused_for_good = true;
            job_refused = stage.job && !*stage.answer;
            note_way_on(*stage.key, *refusal);
            return ClientError::refusal(std::move(*refusal));
        }
        const bool unanswered = !*stage.answer;
        // send_and_store keeps a refusal for good as the key's answer before it returns it; a
        // refusal it could not save comes back as the save's failure, and the key stays open.
        auto answer = send_and_store(*file, *stage.key, stage.sends, stage.compares_and_stores);
        if (!answer) {
            const auto& refusal = answer.error().service;
            refused_for_good = refusal && !refusal->retryable;
            job_refused = refused_for_good && stage.job && unanswered;
            if (refused_for_good) note_way_on(*stage.key, *refusal);
            return std::move(answer).error();
        }
        return std::optional<Answer>(std::move(answer).value());
    }

    // Runs a stage and keeps its answer in `out` (none when it was skipped).
    template <class Answer>
    Result<void> replay_into(std::optional<Answer>& out, const Stage<Answer>& stage) {
        auto answer = replay(stage);
        if (!answer) return std::move(answer).error();
        out = std::move(answer).value();
        return {};
    }

    Result<void> open_cache() {
        auto opened_file = open_stored_workflow_cache("no workflow cache to recover");
        if (!opened_file) return std::move(opened_file).error();
        file = std::move(opened_file).value();
        cache = &*file->record;
        auto opened = open_workspace(client);
        if (!opened) return std::move(opened).error();
        identity_moved = !recovery_reaches_keys(*cache, identity, *opened);
        if (identity_moved)
            return step_refusal(
                std::string(retire_then_create.view()) +
                "; the saved workflow identity differs from the current workspace; old keys retained for investigation");
        return {};
    }

    Result<void> replay_candidate() {
        WorkflowCache& c = *cache;
        std::optional<Candidate> created;
        if (auto done = replay_into(created, Stage<Candidate>{
                                                 &c.create_key,
                                                 {},
                                                 [&](const std::string& key) {
                                                     return create_candidate(client, key, c.source_hash,
                                                                             c.environment_hash);
                                                 },
                                                 [&](const Candidate& a) -> Result<void> {
                                                     if (auto ok = same(c.source_hash, a.source_hash,
                                                                        "candidate replay source_hash mismatch");
                                                         !ok)
                                                         return ok;
                                                     if (auto ok = same(c.environment_hash, a.environment_hash,
                                                                        "candidate replay environment_hash mismatch");
                                                         !ok)
                                                         return ok;
                                                     return fill({{c.candidate_id, a.candidate_id,
                                                                   "candidate replay identity mismatch"}});
                                                 },
                                                 &c.candidate_id,
                                             });
            !done)
            return done;
        candidate = std::move(*created);  // the creation key is always saved, so the stage ran
        show(msg::CandidateReady{candidate});
        if (c.proposed_text) show(msg::EditorTextRecovered{*c.proposed_text});
        return {};
    }

    Result<void> replay_proposal() {
        WorkflowCache& c = *cache;
        if (auto done = replay_into(proposal, Stage<Proposal>{
                                                  saved(c.propose_key),
                                                  {{c.proposed_text.has_value(), "proposal replay text missing"}},
                                                  [&](const std::string& key) {
                                                      return propose_edit(client, key, candidate, *c.proposed_text);
                                                  },
                                                  [&](const Proposal& a) {
                                                      return fill({{c.proposal_id, a.proposal_id,
                                                                    "proposal replay identity mismatch"},
                                                                   {c.patch_sha256, a.patch_sha256,
                                                                    "proposal replay patch_sha256 mismatch"},
                                                                   {c.candidate_id, a.candidate_id,
                                                                    "proposal replay candidate_id mismatch"}});
                                                  },
                                                  &c.proposal_id,
                                              });
            !done)
            return done;
        if (proposal) show(msg::ProposalReady{*proposal});
        return {};
    }

    Result<void> replay_approval() {
        WorkflowCache& c = *cache;
        if (auto done = replay_into(approval, Stage<Approval>{
                                                  saved(c.approve_key),
                                                  {{proposal.has_value(), "approval replay proposal missing"},
                                                   {c.reviewer.has_value(), "approval reviewer missing"},
                                                   {c.rationale.has_value(), "approval rationale missing"}},
                                                  [&](const std::string& key) {
                                                      return approve_proposal(client, key, *proposal, *c.reviewer,
                                                                              *c.rationale);
                                                  },
                                                  [&](const Approval& a) {
                                                      return fill({{c.approval_ref, a.approval_ref,
                                                                    "approval replay identity mismatch"},
                                                                   {c.proposal_id, a.proposal_id,
                                                                    "approval replay proposal_id mismatch"},
                                                                   {c.patch_sha256, a.patch_sha256,
                                                                    "approval replay patch_sha256 mismatch"}});
                                                  },
                                                  &c.approval_ref,
                                              });
            !done)
            return done;
        if (approval) show(msg::ApprovalGranted{*approval});
        return {};
    }

    Result<void> replay_focused_check() {
        WorkflowCache& c = *cache;
        if (auto done = replay_into(focused_job_id,
                                    Stage<std::string>{
                                        saved(c.submit_key),
                                        {{proposal.has_value(), "focused replay proposal missing"},
                                         {approval.has_value(), "focused replay approval missing"}},
                                        [&](const std::string& key) {
                                            return submit_focused_check(client, key, *proposal, *approval);
                                        },
                                        [&](const std::string& job_id) {
                                            return fill({{c.job_id, job_id, "focused replay job mismatch"}});
                                        },
                                        &c.job_id,
                                        true,
                                    });
            !done)
            return done;
        if (focused_job_id) latest_job_id = *focused_job_id;
        return {};
    }

    Result<void> replay_commit() {
        WorkflowCache& c = *cache;
        const std::optional<std::string> commit_job = focused_job_id ? focused_job_id : c.job_id;
        std::optional<CandidateCommit> commit;
        if (auto done = replay_into(commit, Stage<CandidateCommit>{
                                                saved(c.commit_key),
                                                {{proposal.has_value(), "commit replay proposal missing"},
                                                 {commit_job.has_value(), "commit replay job missing"}},
                                                [&](const std::string& key) {
                                                    return commit_candidate(client, key, candidate, *proposal,
                                                                            *commit_job);
                                                },
                                                [&](const CandidateCommit& a) {
                                                    return fill({{c.candidate_commit, a.candidate_commit,
                                                                  "candidate commit replay identity mismatch"},
                                                                 {c.candidate_id, a.candidate_id,
                                                                  "candidate commit replay candidate_id mismatch"},
                                                                 {c.proposal_id, a.proposal_id,
                                                                  "candidate commit replay proposal_id mismatch"}});
                                                },
                                                &c.candidate_commit,
                                            });
            !done)
            return done;
        if (commit) show(msg::CandidateCommitted{std::move(*commit)});
        return {};
    }

    Result<void> replay_preparation() {
        WorkflowCache& c = *cache;
        std::optional<std::string> prepare_job_id;
        if (auto done = replay_into(prepare_job_id,
                                    Stage<std::string>{
                                        saved(c.prepare_key),
                                        {},
                                        [&](const std::string& key) { return prepare_simulation(client, key, candidate); },
                                        [&](const std::string& job_id) {
                                            return fill({{c.prepare_job_id, job_id, "simulation preparation replay mismatch"}});
                                        },
                                        &c.prepare_job_id,
                                        true,
                                    });
            !done)
            return done;
        if (prepare_job_id) latest_job_id = *prepare_job_id;
        return {};
    }

    // The plan is only shown; a failure to read it stops nothing.
    Result<void> read_plan() {
        if (auto plan = get_simulation_plan(client, candidate.candidate_id))
            show(msg::SimulationPlanLoaded{std::move(plan).value()});
        return {};
    }

    Result<void> check_canonical_gate() {
        WorkflowCache& c = *cache;
        if (c.canonical.job_id && c.plan_ref) {
            auto job = get_job(client, *c.canonical.job_id);
            if (!job) return std::move(job).error();
            const bool passed =
                job->state == JobState::Succeeded && job->result && canonical_gate_passed(*c.plan_ref, *job->result);
            show(msg::CanonicalGatePassed{passed});
        }
        return {};
    }

    // Each simulation action: its grant, then its run.
    Result<void> replay_simulation_actions() {
        WorkflowCache& cache = *this->cache;
        for (const WordRow<SimulationAction>& row : simulation_action_rows) {
            const std::string action(row.name);
            SimulationActionCache& slot = action_slot(cache, row.value);
            auto grant = replay<SimulationApproval>({
                saved(slot.approve_key),
                {{cache.plan_ref.has_value(), "saved simulation plan reference missing"},
                 {slot.reviewer.has_value(), "saved action reviewer missing"},
                 {slot.rationale.has_value(), "saved action rationale missing"}},
                [&](const std::string& key) {
                    return approve_simulation(client, key, candidate, *cache.plan_ref, action, *slot.reviewer,
                                              *slot.rationale, slot.canonical_job_id);
                },
                [&](const SimulationApproval& a) -> Result<void> {
                    if (a.canonical_job_id != slot.canonical_job_id)
                        return step_refusal("simulation grant replay canonical_job_id mismatch");
                    if (a.action.value() != row.value) return step_refusal("simulation grant replay action mismatch");
                    return fill({{slot.approval_ref, a.approval_ref, "simulation grant replay mismatch"},
                                 {cache.candidate_id, a.candidate_id, "simulation grant replay candidate_id mismatch"},
                                 {cache.plan_ref, a.plan_ref, "simulation grant replay plan_ref mismatch"}});
                },
                &slot.approval_ref,
            });
            if (!grant) return std::move(grant).error();
            if (!*grant) continue;
            show(msg::SimulationApproved{**grant});
            auto job_id = replay<std::string>({
                saved(slot.submit_key),
                {},
                [&](const std::string& key) { return submit_simulation(client, key, candidate, *cache.plan_ref, **grant); },
                [&](const std::string& id) { return fill({{slot.job_id, id, "simulation job replay mismatch"}}); },
                &slot.job_id,
                true,
            });
            if (!job_id) return std::move(job_id).error();
            if (*job_id) latest_job_id = **job_id;
        }
        return {};
    }
    // The stages in their order: each needs what the ones before it kept.
    static constexpr std::array stages{
        &Replay::open_cache,        &Replay::replay_candidate,   &Replay::replay_proposal,
        &Replay::replay_approval,   &Replay::replay_focused_check, &Replay::replay_commit,
        &Replay::replay_preparation, &Replay::read_plan,         &Replay::check_canonical_gate,
        &Replay::replay_simulation_actions,
    };

    Result<void> run() {
        for (const auto stage : stages)
            if (auto done = (this->*stage)(); !done) return done;
        return {};
    }
};

// "Saved workflow recovery blocked or uncertain: {}; original keys retained", or what is true
// of the keys when no readable cache holds any.
}  // namespace

Shown recovery_blocked_text(const ClientError& error, bool cache_read, const Shown& way_on) {
    const SavedKey keys =
        cache_read ? SavedKey::saved
                   : key_on_disk<WorkflowCache>(workflow_cache_path(), &load_workflow_cache, [](const WorkflowCache&) { return true; });
    return "Saved workflow recovery blocked or uncertain: " + (way_on.empty() ? Shown() : way_on + "; ") + error_text(error) +
           "; " + saved_key_clause(keys, "original keys retained", "workflow cache", "sent");
}

void recovery_worker(RecoveryInputs in) {
    auto client = in.link.client();
    if (!client) {
        if (in.link.current()) in.link.post(msg::WorkflowStatus{recovery_blocked_text(client.error(), false)});
        return in.mutation_busy.release();
    }
    Replay replay(*client, in.identity, in.link);
    const Result<void> stages = replay.run();
    // The replay has made its last save: the next step, in this window or another, may write
    // while the job it ended on is followed.
    if (replay.file) replay.file->release();

    if (stages && replay.latest_job_id) {
        if (!in.link.advance_generation()) return in.mutation_busy.release();
        in.mutation_busy.release();
        // The records went out under the old generation; those the pump had not applied yet
        // would be dropped with it, so they follow the job again. A second apply of one already
        // shown changes nothing: each replaces the view's record by the same one.
        for (UiMessage& m : replay.restored) in.link.post(std::move(m));
        in.link.post(msg::WorkflowStatus{"Saved workflow resolved to service job " + display_value(*replay.latest_job_id)});
        in.link.follow_job(*client, *replay.latest_job_id);
        return;
    }
    if (!in.link.current()) return in.mutation_busy.release();
    if (!stages) {
        // A replayed step refused for good is mended in its step or left by retiring the change:
        // the keys before it have their answers, and those after it, which no recovery replays,
        // Retire's question names.
        Shown text = recovery_blocked_text(stages.error(), replay.file.has_value(), replay.refused_for_good ? replay.way_on : Shown());
        // The lost acknowledgment the window waited on has its answer now: refused; or no
        // recovery reaches its key any more, so its answer stays unknown and Retire asks about it.
        if (in.acknowledgment_unresolved) {
            if (replay.job_refused) in.link.post(msg::JobPhase{JobPhase::Refused});
            else if (replay.identity_moved || (replay.refused_for_good && open_job_key(*replay.cache)))
                in.link.post(msg::JobPhase{JobPhase::Unresolved});
        }
        in.link.post(msg::WorkflowStatus{std::move(text)});
    }
    else
        in.link.post(msg::WorkflowStatus{
            "Saved workflow stages recovered. Review visible identities and grant availability before a new action."});
    in.mutation_busy.release();
}

}  // namespace lw
