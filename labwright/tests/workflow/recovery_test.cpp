// RecoverWorkflow against the scripted service: every stored key is sent again and no key is
// made; the restored records reach the view even when the replay ends on a job.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/core_test_util.hpp"
#include "core/apply.hpp"
#include "review_world.hpp"
#include "step/describe.hpp"
#include "step/steps.hpp"

namespace lw::test {
namespace {

// Gathers the keys in the order the replay is expected to send them: candidate, proposal,
// approval, focused job, commit, preparation, then the canonical slot before the paired one. The
// order matters, since the whole-workflow case compares this list for equality with the requests
// received. A new keyed stage needs its field here, at its place in that order.
std::vector<std::string> stored_keys(const WorkflowCache& c) {
    std::vector<std::string> keys{c.create_key};
    // The pointers reach optional fields: the first dereference asks whether the cache holds the
    // key, the second reads it. The create key is no optional here and goes in unconditionally.
    for (const auto* k : {&c.propose_key, &c.approve_key, &c.submit_key, &c.commit_key, &c.prepare_key,
                          &c.canonical.approve_key, &c.canonical.submit_key, &c.paired.approve_key, &c.paired.submit_key})
        if (*k) keys.push_back(**k);
    return keys;
}

// Keeps the order of the requests and any repeats, so an equality check against stored_keys fails
// on a key sent twice, left out, sent out of turn or newly made.
std::vector<std::string> sent_keys(const ReviewWorld& world) {
    std::vector<std::string> keys;
    for (const auto& k : world.keyed()) keys.push_back(k.key);
    return keys;
}

class Recovery : public ::testing::Test {
protected:
    ReviewWorld world;
    Handles handles;
    // The ASSERT leaves only run(), not the case that called it, so a case goes on to its own
    // expectations even when the step was not found or did not start. The claim made here is what
    // the whole-workflow case later expects to be released.
    void run() { ASSERT_TRUE(run_named_step("recover", handles.takeover(world.client_source()), handles.claim())); }
};

// Takes a cache saved through the last stage, so each optional key has a value to replay. Besides
// the keys, it checks that the replay rewrites nothing in the cache, lets go of the busy flag and
// moves the generation by one, from 5 to 6.
TEST_F(Recovery, WholeWorkflowReplaysEveryStoredKeyInOrderAndMovesTheGenerationFirst) {
    const WorkflowCache saved = *saved_through("done");
    world.save_workflow(saved);
    run();
    EXPECT_EQ(sent_keys(world), stored_keys(saved));
    EXPECT_TRUE(world.audit_failures().empty());
    EXPECT_EQ(*world.workflow(), saved);
    EXPECT_FALSE(handles.busy->load());

    // Each record goes out as its stage ends, under the generation the replay started with;
    // once the replay ends on a job they go out again under the new one, before its status, so
    // that none the pump had not applied yet is dropped with the old generation.
    const std::vector<std::string> records{"CandidateReady: c1", "EditorTextRecovered: speed: 2\n", "ProposalReady: p1",
                                           "ApprovalGranted: a1", "CandidateCommitted: cc1",
                                           "SimulationPlanLoaded: frozen plan1", "CanonicalGatePassed: true",
                                           "SimulationApproved: canonical_gate grant-canonical_gate",
                                           "SimulationApproved: paired_simulation grant-paired_simulation"};
    // Events are sorted by the generation they were posted under, keeping their order within each.
    // An event under a number other than 5 or 6 ends the case, so a second move would be noticed
    // here.
    std::vector<std::string> old_generation;
    std::vector<std::string> new_generation;
    for (const auto& e : handles.taken()) {
        ASSERT_TRUE(e.generation == 5u || e.generation == 6u);
        (e.generation == 5u ? old_generation : new_generation).push_back(describe(e.message));
    }
    EXPECT_EQ(old_generation, records);
    std::vector<std::string> expected = records;
    expected.push_back("WorkflowStatus: Saved workflow resolved to service job 0f04");
    expected.push_back("ConnectionLabel: connected · local service");
    // The size is asserted before the iterator below is advanced by expected.size(), which would
    // otherwise run past the end. Only the first eleven messages, nine records and two lines, are
    // compared, so later messages under the new generation may follow them.
    ASSERT_GE(new_generation.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(new_generation.begin(), new_generation.begin() + expected.size()), expected);
    EXPECT_EQ(handles.generation->load(), 6u);
}

// Runs the replay against a real workbench instead of the bare handles, and applies the whole
// queue in one tick after the generation has already moved. Records posted under the old
// generation alone could be dropped at that point, leaving the view without its plan and grants.
TEST_F(Recovery, TheViewKeepsThePlanAndGrantsOfAReplayThatEndsOnAJob) {
    auto wb = build_workbench(false, env_of({}));
    wb->connection.workspace = fixture_workspace();
    world.save_workflow(*saved_through("done"));
    // The flag is raised by hand because the worker adopts it as already claimed, where the other
    // cases go through handles.claim().
    wb->handles.mutation_busy->store(true);
    recovery_worker({takeover_link(wb->handles, wb->connection), FlagClaim::adopt(wb->handles.mutation_busy), *wb->connection.workspace});
    RecordingHooks hooks;
    tick(*wb, std::move(*take_all(*wb->handles.message_queue)), at(), hooks);
    ASSERT_TRUE(wb->workflow.current_candidate);
    ASSERT_TRUE(wb->workflow.current_commit);
    ASSERT_TRUE(wb->workflow.simulation_plan);
    EXPECT_EQ(wb->workflow.simulation_plan->plan_ref, "plan1");
    ASSERT_TRUE(wb->workflow.canonical_approval);
    ASSERT_TRUE(wb->workflow.paired_approval);
    EXPECT_TRUE(wb->workflow.canonical_gate_ok);
    EXPECT_EQ(wb->workflow.editor_input.text, "speed: 2\n");
    EXPECT_EQ(wb->job.current_job_id, paired_job);
}

// With no later key in the cache, candidate.create is the one keyed request; opening the workspace
// and reading the plan carry on around it. No job ends this replay, so the generation stays at 5.
TEST_F(Recovery, OnlyIdentityAndCreateKeyRecreatesTheCandidateAndReadsThePlan) {
    world.save_workflow(*saved_through("propose"));
    run();
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{"CandidateReady: c1", "SimulationPlanLoaded: frozen plan1",
                                        "WorkflowStatus: Saved workflow stages recovered. Review visible identities and "
                                        "grant availability before a new action."}));
    EXPECT_EQ(world.operations(), (std::vector<std::string>{"workspace.open", "candidate.create", "simulation.plan"}));
    EXPECT_EQ(handles.generation->load(), 5u);
}

TEST_F(Recovery, ApprovalKeyWithoutProposalStopsAfterTheCandidate) {
    WorkflowCache c = *saved_through("propose");
    // Reviewer and rationale are filled in so that the proposal is what the approval lacks. The
    // stop comes before the plan is read, which is why no SimulationPlanLoaded line is expected.
    c.approve_key = "approval-saved";
    c.reviewer = "alice";
    c.rationale = "bounded change";
    world.save_workflow(c);
    run();
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"CandidateReady: c1",
                                                         "WorkflowStatus: Saved workflow recovery blocked or uncertain: "
                                                         "approval replay proposal missing; original keys retained"}));
}

// Two jobs are replayed here, the focused check and the preparation, yet the generation goes from
// 5 to 6 only: the move belongs to the job the replay ends on, not to each job it passes.
TEST_F(Recovery, FocusedAndPreparationKeysEndOnThePreparationJobWithOneMove) {
    world.save_workflow(*saved_through("approve-canonical"));
    run();
    const auto lines = handles.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WorkflowStatus: Saved workflow resolved to service job 0f02"),
              lines.end());
    EXPECT_EQ(handles.generation->load(), 6u);
}

TEST_F(Recovery, SlotWithoutApprovalKeyIsSkippedWhole) {
    WorkflowCache c = *saved_through("approve-canonical");
    c.plan_ref = "plan1";
    // A submit key with no approval key beside it: the job must not be sent without its grant, so
    // both requests of the slot are expected to be absent, not just the approval.
    c.canonical.submit_key = "simulation-job-orphan";
    world.save_workflow(c);
    run();
    EXPECT_TRUE(world.keys_of("simulation.approve").empty());
    EXPECT_TRUE(world.keys_of("job.submit/canonical_gate").empty());
}

// One answer of the replay that differs from what the cache holds for its stage.
struct Difference {
    const char* script_key;  // the request whose answer differs
    Json answer;
    const char* text;        // the stop, naming the field
    const char* next;        // the later request that must not be sent
};

// Takes the record by value, so each row alters its own copy and differs from the fixture in one
// member.
Json with(Json record, const char* member, const char* value) {
    record[member] = value;
    return record;
}

// Gives the grant the reference that the whole replay shows for this slot. A row that changes
// another member is then stopped by that member and not by the identity check.
Json canonical_grant() {
    Json grant = fixtures::simulation_approval("canonical_gate");
    grant["approval_ref"] = "grant-canonical_gate";
    return grant;
}

TEST(RecoveryFaults, ADifferingAnswerStopsBeforeTheNextStageAndKeepsTheCache) {
    namespace fx = fixtures;
    // Each row breaks one answer in one field, and the expected text names that field. A changed
    // identity reports an identity mismatch or, for jobs and grants, the stage's own wording.
    const std::vector<Difference> table{
        {"candidate.create", with(fx::candidate(), "candidate_id", "c9"), "candidate replay identity mismatch",
         "candidate.propose"},
        {"candidate.create", with(fx::candidate(), "source_hash", "s9"), "candidate replay source_hash mismatch",
         "candidate.propose"},
        {"candidate.create", with(fx::candidate(), "environment_hash", "e9"),
         "candidate replay environment_hash mismatch", "candidate.propose"},
        {"candidate.propose", with(fx::proposal(), "proposal_id", "p9"), "proposal replay identity mismatch",
         "candidate.approve"},
        {"candidate.propose", with(fx::proposal(), "patch_sha256", "ffff"), "proposal replay patch_sha256 mismatch",
         "candidate.approve"},
        {"candidate.propose", with(fx::proposal(), "candidate_id", "c9"), "proposal replay candidate_id mismatch",
         "candidate.approve"},
        {"candidate.approve", with(fx::approval(), "approval_ref", "a9"), "approval replay identity mismatch",
         "job.submit/focused_check"},
        {"candidate.approve", with(fx::approval(), "patch_sha256", "ffff"), "approval replay patch_sha256 mismatch",
         "job.submit/focused_check"},
        {"candidate.approve", with(fx::approval(), "proposal_id", "p9"), "approval replay proposal_id mismatch",
         "job.submit/focused_check"},
        {"job.submit/focused_check", fx::submitted("0f99"), "focused replay job mismatch", "candidate.commit"},
        {"candidate.commit", with(fx::candidate_commit(), "candidate_commit", "cc9"),
         "candidate commit replay identity mismatch", "job.submit/simulation_prepare"},
        {"candidate.commit", with(fx::candidate_commit(), "proposal_id", "p9"),
         "candidate commit replay proposal_id mismatch", "job.submit/simulation_prepare"},
        {"job.submit/simulation_prepare", fx::submitted("0f99"), "simulation preparation replay mismatch",
         "simulation.approve"},
        {"simulation.approve", with(canonical_grant(), "approval_ref", "grant-9"), "simulation grant replay mismatch",
         "job.submit/canonical_gate"},
        {"simulation.approve", with(canonical_grant(), "plan_ref", "plan9"),
         "simulation grant replay plan_ref mismatch", "job.submit/canonical_gate"},
        {"simulation.approve", with(canonical_grant(), "candidate_id", "c9"),
         "simulation grant replay candidate_id mismatch", "job.submit/canonical_gate"},
        {"simulation.approve", with(canonical_grant(), "canonical_job_id", "0f03"),
         "simulation grant replay canonical_job_id mismatch", "job.submit/canonical_gate"},
        {"job.submit/canonical_gate", fx::submitted("0f99"), "simulation job replay mismatch", "simulation.approve"},
    };
    const WorkflowCache saved = *saved_through("done");
    for (const Difference& row : table) {
        SCOPED_TRACE(std::string(row.script_key) + ": " + row.text);
        // World and handles are made anew for each row, so a scripted answer, a received request
        // or a moved generation cannot carry over to the next one.
        ReviewWorld world;
        Handles handles;
        world.save_workflow(saved);
        world.svc.answer(row.script_key, Reply::ok(row.answer));
        ASSERT_TRUE(run_named_step("recover", handles.takeover(world.client_source()), handles.claim()));
        const auto lines = handles.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::string("WorkflowStatus: Saved workflow recovery blocked or uncertain: ") +
                                    row.text + "; original keys retained");
        // The differing value must not reach the cache: the saved one stays, so a later recovery
        // compares against the same identities. The generation stays at 5 even in rows where
        // earlier jobs were replayed without a difference.
        EXPECT_EQ(*world.workflow(), saved);
        EXPECT_EQ(handles.generation->load(), 5u);
        // The stop comes at the differing answer: nothing of a later stage goes out.
        const auto ops = world.operations();
        const auto differing = std::find(ops.begin(), ops.end(), row.script_key);
        ASSERT_NE(differing, ops.end());
        // The search starts after the differing request because an operation can occur twice. In
        // the last row the canonical job differs and the next request is simulation.approve, which
        // was already sent once for the canonical grant; only a second one, for the paired slot,
        // would be wrong.
        EXPECT_EQ(std::find(differing + 1, ops.end(), row.next), ops.end());
    }
}

// An absent value is no mismatch: there is nothing to compare, so the answer's value is written to
// the cache. A value that is present and differs stops the replay, as the table above shows.
TEST_F(Recovery, AMissingValueIsFilledFromTheAnswer) {
    WorkflowCache c = *saved_through("focused");
    c.patch_sha256.reset();
    c.approval_ref.reset();
    world.save_workflow(c);
    run();
    EXPECT_EQ(world.workflow()->patch_sha256, "patch1");
    EXPECT_EQ(world.workflow()->approval_ref, "a1");
}

// Not even workspace.open goes out, and the text ends differently from the other stops: with no
// key saved, there are none to call retained.
TEST_F(Recovery, NoCacheSendsNothing) {
    run();
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"WorkflowStatus: Saved workflow recovery blocked or uncertain: "
                                                         "no workflow cache to recover; no key was saved, so nothing was sent"}));
    EXPECT_TRUE(world.operations().empty());
}

// The plan is read after every keyed stage: while its answer is still awaited, the records of
// the stages that answered are already on their way to the view.
TEST_F(Recovery, EachStageIsShownAsItEnds) {
    world.save_workflow(*saved_through("done"));
    std::vector<std::string> shown_while_the_plan_waits;
    world.also_on_request([&](const ReceivedRequest& r) {
        // Only the first plan request takes the snapshot; a later one would otherwise add messages
        // queued after the moment under test.
        if (r.operation != "simulation.plan" || !shown_while_the_plan_waits.empty()) return;
        // The queue is emptied before the sleep, so what is collected was posted by the time the
        // plan's request arrived. Records held back until the end of the replay would be missing
        // here.
        for (const auto& e : handles.taken()) shown_while_the_plan_waits.push_back(describe(e.message));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a slow plan
    });
    run();
    // The hook refers to a local vector, while the world is a fixture member that outlives this
    // body, so the hook is removed before the vector goes.
    world.also_on_request(nullptr);
    // These are the records that come ahead of SimulationPlanLoaded in the whole replay; the gate
    // and the grants follow the plan and so are not expected yet.
    EXPECT_EQ(shown_while_the_plan_waits,
              (std::vector<std::string>{"CandidateReady: c1", "EditorTextRecovered: speed: 2\n", "ProposalReady: p1",
                                        "ApprovalGranted: a1", "CandidateCommitted: cc1"}));
}

}  // namespace
}  // namespace lw::test
