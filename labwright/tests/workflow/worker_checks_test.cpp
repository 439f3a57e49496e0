// The checks each worker makes before anything is saved or sent, and the rules of single
// steps that the step table does not reach.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "client/cache_files.hpp"
#include "client/cache_text_reader.hpp"
#include "review_world.hpp"
#include "step/steps.hpp"

namespace lw::test {
namespace {

class Checks : public ::testing::Test {
protected:
    ReviewWorld world;
    Handles handles;

    void run(const std::string& step) { ASSERT_TRUE(run_named_step(step, handles.takeover(world.client_source()), handles.claim())); }
    bool cache_file_exists() const {
        struct stat st {};
        return ::lstat(world.workflow_path().c_str(), &st) == 0;
    }
    std::size_t keyed_count() const { return world.keyed().size(); }
};

TEST_F(Checks, ChangedWorkspaceIdentityIsRefusedBeforeAnySave) {
    Json moved = fixtures::workspace();
    moved["source_hash"] = "s2";
    world.svc.answer("workspace.open", Reply::ok(moved));
    run("candidate");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "WorkflowStatus: Candidate blocked or unresolved: workspace changed; reconnect and "
                                   "review before candidate creation"}));
    EXPECT_FALSE(cache_file_exists());
    EXPECT_EQ(keyed_count(), 0u);

    run("preflight");
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{
                  "JobPhase: blocked",
                  "StatusLine: Submission or local precondition unresolved: workspace changed since connect; reconnect, "
                  "review identity and approval, then submit. No key was saved, so nothing was submitted."}));
    struct stat st {};
    EXPECT_NE(::lstat(world.pending_path().c_str(), &st), 0);

    world.save_workflow(*saved_through("done"));
    const WorkflowCache before = *world.workflow();
    run("recover");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "WorkflowStatus: Saved workflow recovery blocked or uncertain: Retire saved change, then "
                                   "Create candidate for a fresh change; the saved workflow identity differs from the "
                                   "current workspace; old keys retained for investigation; original keys retained"}));
    EXPECT_EQ(*world.workflow(), before);
    EXPECT_EQ(keyed_count(), 0u);
}

TEST_F(Checks, CandidateOfAnotherIdentityInTheCacheIsKept) {
    WorkflowCache other = new_workflow_cache("slice", "s0", "e1", "candidate-old");
    world.save_workflow(other);
    run("candidate");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "WorkflowStatus: Candidate blocked or unresolved: Retire saved change, then Create "
                                   "candidate for a fresh change; the prior candidate is bound to another "
                                   "source/environment"}));
    EXPECT_EQ(*world.workflow(), other);
    EXPECT_EQ(keyed_count(), 0u);
}

TEST_F(Checks, CandidateReplayWithAnotherIdKeepsTheLaterKeys) {
    world.save_workflow(*saved_through("focused"));
    Json other = fixtures::candidate();
    other["candidate_id"] = "c9";
    world.svc.answer("candidate.create", Reply::ok(other));
    run("candidate");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"WorkflowStatus: Candidate blocked or unresolved: candidate "
                                                         "replay changed ID: Retire saved change keeps the saved keys "
                                                         "aside before a fresh candidate; saved review and job keys "
                                                         "retained"}));
    EXPECT_EQ(*world.workflow(), *saved_through("focused"));
    EXPECT_EQ(world.keys_of("candidate.create"), (std::vector<std::string>{"candidate-saved"}));
}

TEST_F(Checks, FirstApprovalSavesReviewerAndRationaleAndALaterOneMustMatchThem) {
    world.save_workflow(*saved_through("approve"));
    run("approve");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"ApprovalGranted: a1"}));
    const WorkflowCache saved = *world.workflow();
    EXPECT_EQ(saved.reviewer, "alice");
    EXPECT_EQ(saved.rationale, "bounded change");
    ASSERT_TRUE(saved.approve_key);
    EXPECT_EQ(saved.approve_key->rfind("approval-", 0), 0u);

    ApproveInputs other{handles.link(world.client_source()), handles.claim(), fixture_proposal(), "bob", "bounded change"};
    approve_worker(other);
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "WorkflowStatus: Approval blocked or unresolved: Retire saved change, then Create "
                                   "candidate to approve with another reviewer or rationale; this "
                                   "proposal holds approval a1"}));
    EXPECT_EQ(world.keys_of("candidate.approve").size(), 1u);
    EXPECT_EQ(*world.workflow(), saved);
}

TEST_F(Checks, ProposalWithAnotherTextAfterASavedRequestIsRefused) {
    WorkflowCache c = *saved_through("propose");
    c.propose_key = "proposal-saved";
    c.proposed_text = "speed: 3\n";
    world.save_workflow(c);
    run("propose");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "WorkflowStatus: Proposal blocked or unresolved: Recover saved keys to finish the saved "
                                   "request, or Retire saved change, then Create candidate; a different "
                                   "proposal is already pending"}));
    EXPECT_EQ(keyed_count(), 0u);
}

TEST_F(Checks, CommitGatesOnTheFreshFocusedResult) {
    world.save_workflow(*saved_through("commit"));
    Json result = focused_pass_result();
    result["mutation"] = "reverted";
    world.set_job(focused_job, "succeeded", result);
    run("commit");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "WorkflowStatus: Candidate commit blocked or unresolved: fresh backend focused result "
                                   "no longer meets commit gates; no key was saved, so nothing was sent"}));
    EXPECT_FALSE(world.workflow()->commit_key);
    EXPECT_EQ(keyed_count(), 0u);
}

TEST_F(Checks, WorkerImageUnavailableSaysNothingWasConsumed) {
    world.save_workflow(*saved_through("focused"));
    world.svc.answer_once("job.submit/focused_check", Reply::refuse("worker_image_unavailable", "image gone"));
    run("focused");
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{
                  "JobPhase: refused",
                  "WorkflowStatus: Focused check refused: restore the exact reviewed image locally, then Run focused "
                  "check again while the grant remains available; worker_image_unavailable: image gone. No job was "
                  "created, candidate edit applied, or approval consumed; an expired grant needs a new review."}));
}

TEST_F(Checks, FocusedCheckHandsTheViewToItsJobUnderANewGeneration) {
    world.save_workflow(*saved_through("focused"));
    run("focused");
    const auto taken = handles.taken();
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken[0].generation, 6u);
    EXPECT_EQ(std::get<msg::WorkflowStatus>(taken[0].message).text, "Focused check job 0f01 · awaiting backend result");
    EXPECT_EQ(handles.generation->load(), 6u);
    EXPECT_FALSE(handles.busy->load());
}

TEST_F(Checks, RunWithABlockerOrAnUnfrozenPlanSendsNothing) {
    world.save_workflow(*saved_through("run-canonical"));
    Json blocked = fixtures::simulation_plan();
    blocked["blockers"] = Json::array({"world missing"});
    world.svc.answer_once("simulation.plan", Reply::ok(blocked));
    run("run-canonical");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: refused",
                                                         "WorkflowStatus: canonical_gate refused: frozen plan changed "
                                                         "before submission; no key was saved, so nothing was submitted"}));
    Json preparing = fixtures::simulation_plan();
    preparing["status"] = "preparing";
    world.svc.answer_once("simulation.plan", Reply::ok(preparing));
    run("approve-canonical");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"WorkflowStatus: canonical_gate approval blocked or "
                                                         "unresolved: frozen simulation plan changed; saved key retained"}));
    EXPECT_EQ(keyed_count(), 0u);
    EXPECT_EQ(*world.workflow(), *saved_through("run-canonical"));
}

TEST_F(Checks, PairedStepsNeedThePassedCanonicalGateOfThePlan) {
    world.save_workflow(*saved_through("run-canonical"));
    run("approve-paired");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "WorkflowStatus: paired_simulation approval blocked or unresolved: paired approval "
                                   "requires a retained canonical gate job; no key was saved, so nothing was sent"}));

    world.save_workflow(*saved_through("approve-paired"));
    world.set_job(canonical_job, "succeeded", canonical_pass_result("plan0"));
    run("approve-paired");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "WorkflowStatus: paired_simulation approval blocked or unresolved: canonical gate has "
                                   "not passed with verified cleanup for this frozen plan; no key was saved, so nothing was sent"}));
    world.save_workflow(*saved_through("run-paired"));
    run("run-paired");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: refused",
                                                         "WorkflowStatus: paired_simulation refused: canonical gate no "
                                                         "longer passes for this plan; no key was saved, so nothing was submitted"}));
    EXPECT_EQ(keyed_count(), 0u);
}

TEST_F(Checks, PairedGrantStaysBoundToItsCanonicalJob) {
    WorkflowCache c = *saved_through("run-paired");
    c.paired.canonical_job_id = "0e0e";  // granted for an earlier gate job
    world.save_workflow(c);
    run("approve-paired");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"WorkflowStatus: paired_simulation approval blocked or "
                                                         "unresolved: paired approval canonical job binding changed; "
                                                         "saved key retained"}));
    EXPECT_EQ(keyed_count(), 0u);
}

TEST_F(Checks, ReplayedPreparationWithAnotherJobKeepsTheStoredId) {
    world.save_workflow(*saved_through("approve-canonical"));
    world.svc.answer("job.submit/simulation_prepare", Reply::ok(fixtures::submitted("0bad")));
    run("prepare");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: acknowledgment unresolved",
                                                         "WorkflowStatus: Simulation preparation acknowledgment "
                                                         "unresolved: inspect or recover the saved key; preparation "
                                                         "replay job mismatch"}));
    EXPECT_EQ(world.workflow()->prepare_job_id, prepare_job);
}

// A member of another name in the workflow cache, however deep it nests, is skipped: the step
// sends its saved key. One past the skipping bound makes the file unreadable, and the step says so.
TEST_F(Checks, AWorkflowCacheWithADeeplyNestedMemberOfAnotherName) {
    struct Case {
        std::size_t depth;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {30, {"WorkflowStatus: Focused check job 0f01 · awaiting backend result"}},
        {1000, {"WorkflowStatus: Focused check job 0f01 · awaiting backend result"}},
        {static_cast<std::size_t>(max_skipped_json_depth) + 1,
         {"JobPhase: refused",
          "WorkflowStatus: Focused check refused: the saved record is unreadable: Retire saved change keeps it aside, "
          "then Create candidate starts anew (labwright-workflow.json: its text does not read as a saved "
          "change: JSON depth exceeds 10000 at line 1 column 10005); the workflow cache holds no usable saved key, so "
          "nothing was submitted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        ReviewWorld each;
        WorkflowCache saved = *saved_through("focused");
        saved.submit_key = "focused-saved";
        each.save_workflow(saved);
        std::string text = *write_workflow_cache_json(saved);
        text.insert(1, "\"x\":" + std::string(c.depth, '[') + std::string(c.depth, ']') + ",");
        ASSERT_LE(text.size(), max_cache_file_bytes);
        {
            std::ofstream out(each.workflow_path(), std::ios::binary | std::ios::trunc);
            out << text;
        }
        Handles own;
        ASSERT_TRUE(run_named_step("focused", own.takeover(each.client_source()), own.claim()));
        const auto lines = own.lines();
        ASSERT_GE(lines.size(), c.lines.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(c.lines.size())), c.lines);
        EXPECT_FALSE(own.busy->load());
        const bool read = c.depth <= static_cast<std::size_t>(max_skipped_json_depth);
        EXPECT_EQ(each.keys_of("job.submit/focused_check"),
                  read ? std::vector<std::string>{"focused-saved"} : std::vector<std::string>{});
        if (read) {
            // The answer is stored beside the key; the member of another name is not written back.
            ASSERT_TRUE(each.workflow());
            EXPECT_EQ(each.workflow()->job_id, focused_job);
        } else {
            std::ifstream in(each.workflow_path(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);  // left for the user to inspect
        }
    }
}

TEST_F(Checks, GateAndIdentityPredicates) {
    const Json pass = canonical_pass_result("plan1");
    EXPECT_TRUE(canonical_gate_passed("plan1", pass));
    EXPECT_FALSE(canonical_gate_passed("plan2", pass));
    for (const char* member : {"check", "outcome", "cleanup_verified", "plan_ref"}) {
        Json missing = pass;
        missing.erase(member);
        EXPECT_FALSE(canonical_gate_passed("plan1", missing)) << member;
    }
    Json text_flag = pass;
    text_flag["cleanup_verified"] = "true";
    EXPECT_FALSE(canonical_gate_passed("plan1", text_flag));
    Json upper = pass;
    upper["outcome"] = "PASS";
    EXPECT_FALSE(canonical_gate_passed("plan1", upper));
    EXPECT_FALSE(canonical_gate_passed("plan1", Json::array()));

    const Workspace a{"slice", "s1", "e1", "x", "y"};
    EXPECT_TRUE(same_identity(a, Workspace{"slice", "s1", "e1", "", ""}, a));
    EXPECT_FALSE(same_identity(a, a, Workspace{"slice", "s1", "e2", "x", "y"}));
    EXPECT_FALSE(same_identity(a, Workspace{"other", "s1", "e1", "x", "y"}, a));
}

}  // namespace
}  // namespace lw::test
