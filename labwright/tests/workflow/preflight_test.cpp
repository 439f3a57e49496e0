// The slice preflight road with the pending cache: submission, resolution, new attempts.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "review_world.hpp"
#include "step/steps.hpp"

namespace lw::test {
namespace {

class Preflight : public ::testing::Test {
protected:
    ReviewWorld world;
    Handles handles;
    void run(const std::string& step) { ASSERT_TRUE(run_named_step(step, handles.link(world.client_source()), handles.claim())); }
    void save_pending(const Pending& p) { ASSERT_TRUE(lw::save_pending(world.pending_path(), p)); }
    Pending saved_without_job() const { return Pending{"slice", "s1", "e1", "approval-7", "ui-1-2", std::nullopt, std::nullopt}; }
    const std::string submit = "job.submit/slice_preflight";
};

TEST_F(Preflight, FreshSubmissionSavesItsKeyFirstAndFollowsTheJob) {
    run("preflight");
    const auto taken = handles.taken();
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken[0].generation, 6u);
    const auto& view = std::get<msg::JobView>(taken[0].message);
    EXPECT_EQ(view.job_id, preflight_job);
    EXPECT_EQ(job_phase_text(view.phase), "accepted");
    EXPECT_EQ(view.ownership.text(), "checking service ownership");
    EXPECT_TRUE(world.audit_failures().empty());
    const Pending p = *world.pending();
    EXPECT_EQ(p.job_id, preflight_job);
    EXPECT_EQ(world.keys_of(submit), (std::vector<std::string>{p.idempotency_key}));
    EXPECT_FALSE(handles.busy->load());
}

// While it lives no file of this process can grow: a write fails as on a full disk.
class FullDisk {
public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, before_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    rlimit before_{};
    void (*handler_)(int) = nullptr;
};

// Without a key on disk the text does not point at one: not when the first save fails, nor
// when the service fails before anything was saved. A saved key is pointed at again.
TEST_F(Preflight, WithoutAStoredKeyTheTextSaysNothingWasSubmitted) {
    {
        FullDisk full;
        run("preflight");
    }
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: blocked",
                                                         "StatusLine: Submission or local precondition unresolved: File "
                                                         "too large (os error 27). No key was stored, so nothing was "
                                                         "submitted."}));
    EXPECT_FALSE(world.pending());
    EXPECT_TRUE(world.keys_of(submit).empty());

    world.svc.answer_once("workspace.open", Reply::reset());
    run("preflight");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: unresolved",
                                                         "StatusLine: Submission or local precondition unresolved: "
                                                         "Connection reset by peer (os error 104). No key was stored, so "
                                                         "nothing was submitted."}));

    save_pending(saved_without_job());
    world.svc.answer_once("workspace.open", Reply::reset());
    run("preflight");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: unresolved",
                                                         "StatusLine: Submission or local precondition unresolved: "
                                                         "Connection reset by peer (os error 104). If the request may have "
                                                         "reached the service, retry with the stored key and unchanged "
                                                         "approval."}));
}

TEST_F(Preflight, ResetKeepsTheKeyAndTheNextSubmissionSendsItAgain) {
    world.svc.answer_once(submit, Reply::reset());
    run("preflight");
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{"JobPhase: unresolved",
                                        "StatusLine: Submission or local precondition unresolved: Connection reset by peer "
                                        "(os error 104). If the request may have reached the service, retry with the stored "
                                        "key and unchanged approval."}));
    EXPECT_FALSE(world.pending()->job_id);
    run("preflight");
    const auto keys = world.keys_of(submit);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(world.pending()->job_id, preflight_job);
}

TEST_F(Preflight, RefusalAndChangedApprovalTexts) {
    world.svc.answer_once(submit, Reply::refuse("stale_source", "source moved"));
    run("preflight");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: refused",
                                                         "StatusLine: Submission refused by service (stale_source): source "
                                                         "moved. Review and resolve the saved attempt before a new key."}));
    Pending other = *world.pending();
    other.approval_ref = "approval-8";
    save_pending(other);
    world.svc.clear_log();
    run("preflight");
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{
                  "JobPhase: blocked",
                  "StatusLine: Submission or local precondition unresolved: prior submission has different source, "
                  "environment, context or approval; resolve its saved key/job before starting a reviewed attempt. If the "
                  "request may have reached the service, retry with the stored key and unchanged approval."}));
    EXPECT_EQ(world.operations(), (std::vector<std::string>{"workspace.open"}));
}

TEST_F(Preflight, ActivePriorJobBlocksSubmissionAndNewAttempt) {
    Pending p = saved_without_job();
    p.job_id = "0a0a";
    save_pending(p);
    world.set_job("0a0a", "running");
    run("preflight");
    EXPECT_EQ(handles.lines().back(),
              "StatusLine: Submission or local precondition unresolved: prior job 0a0a is still active; reconnect to "
              "inspect it. If the request may have reached the service, retry with the stored key and unchanged approval.");
    PreflightInputs in{handles.link(world.client_source()), handles.claim(), fixture_workspace(), "approval-7"};
    new_attempt_worker(in);
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{"StatusLine: New attempt blocked: previous job 0a0a is still active; new attempt blocked"}));
    EXPECT_EQ(*world.pending(), p);
    EXPECT_TRUE(world.keys_of(submit).empty());
}

TEST_F(Preflight, FinishedPriorJobGetsANewKey) {
    Pending p = saved_without_job();
    p.job_id = "0a0a";
    save_pending(p);
    world.set_job("0a0a", "failed");
    run("preflight");
    const auto keys = world.keys_of(submit);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_NE(keys[0], "ui-1-2");
}

TEST_F(Preflight, DefinitiveStaleRefusalIsStoredAndPermitsANewAttempt) {
    save_pending(saved_without_job());
    world.svc.answer_once(submit, Reply::refuse("stale_approval", "approval expired"));
    run("resolve");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "StatusLine: Prior submission resolution: stale_approval: approval expired. A definitive "
                                   "stale refusal permits a new reviewed attempt; transport uncertainty keeps the original "
                                   "key."}));
    EXPECT_EQ(world.pending()->definitive_refusal, "stale_approval");
    EXPECT_EQ(world.keys_of(submit), (std::vector<std::string>{"ui-1-2"}));

    PreflightInputs in{handles.link(world.client_source()), handles.claim(), fixture_workspace(), "approval-7"};
    new_attempt_worker(in);
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{"StatusLine: New reviewed attempt prepared with a fresh key. Press P to submit."}));
    const Pending fresh = *world.pending();
    EXPECT_NE(fresh.idempotency_key, "ui-1-2");
    EXPECT_FALSE(fresh.definitive_refusal);
    EXPECT_EQ(world.keys_of(submit).size(), 1u);  // nothing sent for the new attempt
}

TEST_F(Preflight, OtherRefusalCodesAreNotDefinitive) {
    for (const char* code : {"STALE_APPROVAL", "busy"}) {
        save_pending(saved_without_job());
        world.svc.answer_once(submit, Reply::refuse(code, "no"));
        run("resolve");
        handles.lines();
        EXPECT_FALSE(world.pending()->definitive_refusal) << code;
        PreflightInputs in{handles.link(world.client_source()), handles.claim(), fixture_workspace(), "approval-7"};
        new_attempt_worker(in);
        EXPECT_EQ(handles.lines(), (std::vector<std::string>{"StatusLine: New attempt blocked: previous submission "
                                                             "acknowledgment is unknown; use Resolve prior submission "
                                                             "before starting a new attempt"}))
            << code;
    }
}

TEST_F(Preflight, ResolutionRecordsTheJobAndFollowsIt) {
    save_pending(saved_without_job());
    run("resolve");
    const auto taken = handles.taken();
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken[0].generation, 6u);
    EXPECT_EQ(std::get<msg::StatusLine>(taken[0].message).text, "Prior submission resolved to job 0f05");
    EXPECT_EQ(world.pending()->job_id, preflight_job);
    EXPECT_EQ(world.keys_of(submit), (std::vector<std::string>{"ui-1-2"}));
    EXPECT_TRUE(world.audit_failures().empty());
}

TEST_F(Preflight, NothingToResolve) {
    run("resolve");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "StatusLine: Prior submission resolution: no stored submission to resolve. A definitive "
                                   "stale refusal permits a new reviewed attempt; transport uncertainty keeps the original "
                                   "key."}));
    EXPECT_FALSE(handles.busy->load());
}

}  // namespace
}  // namespace lw::test
