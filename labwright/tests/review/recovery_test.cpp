// RecoverWorkflow against the scripted service: every stored key is sent again and no key is
// made; the restored records reach the view even when the replay ends on a job.
#include <gtest/gtest.h>

#include "core/core_test_util.hpp"
#include "core/apply.hpp"
#include "review_world.hpp"
#include "step/describe.hpp"
#include "step/steps.hpp"

namespace lw::test {
namespace {

// Builds the order a replay must follow: create, propose, approve, submit, commit and prepare,
// then approve and submit for the canonical slot, and the same pair for the paired slot. An unset
// optional key is skipped, so a cache saved halfway gives a shorter list. The create key is taken
// without a test.
std::vector<std::string> stored_keys(const WorkflowCache& c) {
    std::vector<std::string> keys{c.create_key};
    for (const auto* k : {&c.propose_key, &c.approve_key, &c.submit_key, &c.commit_key, &c.prepare_key,
                          &c.canonical.approve_key, &c.canonical.submit_key, &c.paired.approve_key, &c.paired.submit_key})
        if (*k) keys.push_back(**k);
    return keys;
}

// Keeps the order in which keyed() returns the requests, so comparing it with stored_keys catches
// a swapped, missing, repeated or freshly made key.
std::vector<std::string> sent_keys(const ReviewWorld& world) {
    std::vector<std::string> keys;
    for (const auto& k : world.keyed()) keys.push_back(k.key);
    return keys;
}

class Recovery : public ::testing::Test {
protected:
    ReviewWorld world;
    Handles handles;
    // The ASSERT returns only from run() itself. A calling test goes on after a failure here, so
    // it still needs its own checks.
    void run() { ASSERT_TRUE(run_named_step("recover", handles.link(world.client_source()), handles.claim())); }
};

TEST_F(Recovery, WholeWorkflowReplaysEveryStoredKeyInOrderAndMovesTheGenerationFirst) {
    const WorkflowCache saved = *saved_through("done");
    world.save_workflow(saved);
    run();
    EXPECT_EQ(sent_keys(world), stored_keys(saved));
    EXPECT_TRUE(world.audit_failures().empty());
    // A replay only reads the cache: the stored record must equal the copy taken before the run,
    // or a second recovery would start from other keys.
    EXPECT_EQ(*world.workflow(), saved);
    EXPECT_FALSE(handles.busy->load());

    const auto taken = handles.taken();
    std::vector<std::string> lines;
    for (const auto& e : taken) {
        lines.push_back(describe(e.message));
        // Everything, the restored records included, goes out under the new generation.
        EXPECT_EQ(e.generation, 6u) << lines.back();
    }
    // Guards the iterator range below, since begin() + 11 on a shorter list would be undefined.
    // Messages after the eleventh are allowed and not compared.
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 11),
              (std::vector<std::string>{"CandidateReady: c1", "EditorTextRecovered: speed: 2\n", "ProposalReady: p1",
                                        "ApprovalGranted: a1", "CandidateCommitted: cc1",
                                        "SimulationPlanLoaded: frozen plan1", "CanonicalGatePassed: true",
                                        "SimulationApproved: canonical_gate grant-canonical_gate",
                                        "SimulationApproved: paired_simulation grant-paired_simulation",
                                        "WorkflowStatus: Saved workflow resolved to service job 0f04",
                                        "ConnectionLabel: connected · local service"}));
    // The tests below that reach no job end at 5, so 6 means exactly one move although several
    // jobs were replayed.
    EXPECT_EQ(handles.generation->load(), 6u);
}

TEST_F(Recovery, TheViewKeepsThePlanAndGrantsOfAReplayThatEndsOnAJob) {
    auto wb = build_workbench(false, env_of({}));
    wb->workspace = fixture_workspace();
    world.save_workflow(*saved_through("done"));
    // The flag is raised before the worker gets its claim, because the claim adopts a flag that is
    // already set.
    wb->mutation_busy->store(true);
    recovery_worker({worker_link(*wb), FlagClaim::adopt(wb->mutation_busy), *wb->workspace});
    RecordingHooks hooks;
    // The worker was called directly on this thread, so its messages are all queued by now and one
    // tick applies them together.
    tick(*wb, std::move(*take_all(*wb->message_queue)), at(), hooks);
    ASSERT_TRUE(wb->current_candidate);
    ASSERT_TRUE(wb->current_commit);
    ASSERT_TRUE(wb->simulation_plan);
    EXPECT_EQ(wb->simulation_plan->plan_ref, "plan1");
    ASSERT_TRUE(wb->canonical_approval);
    ASSERT_TRUE(wb->paired_approval);
    EXPECT_TRUE(wb->canonical_gate_ok);
    EXPECT_EQ(wb->pending_editor_text, "speed: 2\n");
    // The paired submit is the last key in the replay order, so its job is the one the view ends
    // on.
    EXPECT_EQ(wb->current_job_id, paired_job);
}

TEST_F(Recovery, OnlyIdentityAndCreateKeyRecreatesTheCandidateAndReadsThePlan) {
    // A cache saved through "propose" holds no propose key yet, which is why candidate.propose is
    // absent from the operations expected below.
    world.save_workflow(*saved_through("propose"));
    run();
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{"CandidateReady: c1", "SimulationPlanLoaded: frozen plan1",
                                        "WorkflowStatus: Saved workflow stages recovered. Review visible identities and "
                                        "grant availability before a new action."}));
    EXPECT_EQ(world.operations(), (std::vector<std::string>{"workspace.open", "candidate.create", "simulation.plan"}));
    // No job was resolved, so the generation does not move.
    EXPECT_EQ(handles.generation->load(), 5u);
}

TEST_F(Recovery, ApprovalKeyWithoutProposalStopsAfterTheCandidate) {
    WorkflowCache c = *saved_through("propose");
    // The reviewer and rationale are filled in as well, so that the missing proposal is the only
    // thing that can stop the replay.
    c.approve_key = "approval-saved";
    c.reviewer = "alice";
    c.rationale = "bounded change";
    world.save_workflow(c);
    run();
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"CandidateReady: c1",
                                                         "WorkflowStatus: Saved workflow recovery blocked or uncertain: "
                                                         "approval replay proposal missing; original keys retained"}));
}

TEST_F(Recovery, FocusedAndPreparationKeysEndOnThePreparationJobWithOneMove) {
    world.save_workflow(*saved_through("approve-canonical"));
    run();
    const auto lines = handles.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WorkflowStatus: Saved workflow resolved to service job 0f02"),
              lines.end());
    // The replay passes both a focused and a preparation submit, yet the generation goes from 5 to
    // 6 only once.
    EXPECT_EQ(handles.generation->load(), 6u);
}

TEST_F(Recovery, SlotWithoutApprovalKeyIsSkippedWhole) {
    WorkflowCache c = *saved_through("approve-canonical");
    // With a plan reference present, the missing approval key is what sets this slot apart: its
    // submit key alone must not be sent.
    c.plan_ref = "plan1";
    c.canonical.submit_key = "simulation-job-orphan";
    world.save_workflow(c);
    run();
    EXPECT_TRUE(world.keys_of("simulation.approve").empty());
    EXPECT_TRUE(world.keys_of("job.submit/canonical_gate").empty());
}

TEST_F(Recovery, ADifferingAnswerStopsAndKeepsTheCache) {
    const WorkflowCache saved = *saved_through("done");
    world.save_workflow(saved);
    Json other = fixtures::proposal();
    // The saved workflow belongs to proposal p1, so an answer naming p9 under the same key is a
    // mismatch and not a result to accept.
    other["proposal_id"] = "p9";
    world.svc.answer("candidate.propose", Reply::ok(other));
    run();
    const auto lines = handles.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "WorkflowStatus: Saved workflow recovery blocked or uncertain: proposal replay identity "
                            "mismatch; original keys retained");
    EXPECT_EQ(*world.workflow(), saved);
    EXPECT_EQ(handles.generation->load(), 5u);
}

TEST_F(Recovery, NoCacheSendsNothing) {
    run();
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"WorkflowStatus: Saved workflow recovery blocked or uncertain: "
                                                         "no workflow cache to recover; original keys retained"}));
    // The missing cache is noticed before the first request, so not even workspace.open goes out.
    EXPECT_TRUE(world.operations().empty());
}

}  // namespace
}  // namespace lw::test
