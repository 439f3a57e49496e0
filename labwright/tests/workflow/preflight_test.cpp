// The slice preflight road with the pending cache: submission, resolution, new attempts.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

#include "core/apply.hpp"
#include "core/core_test_util.hpp"
#include "review_world.hpp"
#include "step/steps.hpp"
#include "workflow/actions.hpp"

namespace lw::test {
namespace {

// Runs a named step against a ReviewWorld, which plays the service and holds the pending cache,
// with Handles collecting what the step posts. A test scripts a reply under an operation's name,
// runs the step, then compares three things: the posted lines, the record left in the cache, and
// the keys the service received. A submission is saved before it is sent, so the record and the
// received keys must tell the same story. Reading the posted lines empties them, so each check
// sees what was posted since the previous one.
class Preflight : public ::testing::Test {
protected:
    ReviewWorld world;
    Handles handles;
    // Each call takes a new takeover and a new claim, so one test can run several steps in turn. A
    // failed ASSERT_TRUE here leaves this helper and not the calling test, which goes on to its
    // own checks.
    void run(const std::string& step) { ASSERT_TRUE(run_named_step(step, handles.takeover(world.client_source()), handles.claim())); }
    void save_pending(const Pending& p) { ASSERT_TRUE(lw::save_pending(world.pending_path(), p)); }
    // A submission whose outcome is unknown: it has a key, but neither a job nor a definitive
    // refusal. The initialiser is positional: approval reference fourth, key fifth, then the job
    // id and the refusal. The approval is the one the steps submit with, so the record counts as
    // the same request.
    Pending saved_without_job() const { return Pending{"slice", "s1", "e1", "approval-7", "ui-1-2", std::nullopt, std::nullopt}; }
    // One name serves two uses: it selects the submissions that a scripted reply answers, and it
    // looks up the keys that arrived with them.
    const std::string submit = "job.submit/slice_preflight";
};

// The service received exactly one key and it equals the one in the cache, so the record on disk
// identifies the very request that made the job. The first message posted is already the view of
// that job.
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
    // The claim handed to the step has been given up by the time it returns; a flag left set would
    // keep the busy state beyond the step's end.
    EXPECT_FALSE(handles.busy->load());
}

// While it lives no file of this process can grow: a write fails as on a full disk.
class FullDisk {
public:
    // Going over RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored the write fails with EFBIG instead, the "File too large (os error 27)" that
    // the test expects. The signal is therefore ignored before the limit drops.
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit goes to 0. The hard limit keeps its value, since a process without
        // privileges may raise its soft limit again up to the hard one but could not win back a
        // lowered hard limit.
        const rlimit none{0, before_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    // Undone in the reverse order: the limit goes up first, so at no moment does the zero limit
    // meet the default action of SIGXFSZ.
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    // What the constructor found, kept so that the destructor puts back the caller's own limit and
    // handler and not some assumed default.
    rlimit before_{};
    void (*handler_)(int) = nullptr;
};

// Without a key on disk the text does not point at one: not when the first save fails, nor
// when the service fails before anything was saved. A saved key is pointed at again.
TEST_F(Preflight, WithoutAStoredKeyTheTextSaysNothingWasSubmitted) {
    {
        // The limit holds for the whole process, so the block confines it to this one run. The
        // cache is writable again for the save_pending further down.
        FullDisk full;
        run("preflight");
    }
    // A failed save is a local failure and gives the phase "blocked"; the connection resets below
    // give "unresolved".
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: blocked",
                                                         "StatusLine: Submission or local precondition unresolved: File "
                                                         "too large (os error 27). No key was saved, so nothing was "
                                                         "submitted."}));
    EXPECT_FALSE(world.pending());
    // The save comes before the send, so a save that fails stops the submission: the service has
    // received no key.
    EXPECT_TRUE(world.keys_of(submit).empty());

    // The workspace is opened before a key is made and saved, so a reset at this point leaves no
    // record, and the text must not advise a retry with one.
    world.svc.answer_once("workspace.open", Reply::reset());
    run("preflight");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: unresolved",
                                                         "StatusLine: Submission or local precondition unresolved: "
                                                         "Connection reset by peer (os error 104). No key was saved, so "
                                                         "nothing was submitted."}));

    // Same reset at the same early request, but now a record is in the cache from before. The
    // advice follows what is stored, not how far this run came, because the saved key may have
    // reached the service in an earlier run.
    save_pending(saved_without_job());
    world.svc.answer_once("workspace.open", Reply::reset());
    run("preflight");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: unresolved",
                                                         "StatusLine: Submission or local precondition unresolved: "
                                                         "Connection reset by peer (os error 104). If the request may have "
                                                         "reached the service, retry with the stored key and unchanged "
                                                         "approval."}));
}

// After a reset the client can't tell whether the service took the request. The record stays with
// its key and no job, and the second run finds it and sends that key instead of making another, so
// two submissions arrive under one key and the service can recognise a repeat.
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

// A refused submission leaves its record in the cache, which is why the text points at a saved
// attempt and why the second half can load the record and alter it.
TEST_F(Preflight, RefusalAndChangedApprovalTexts) {
    world.svc.answer_once(submit, Reply::refuse("stale_source", "source moved"));
    run("preflight");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: refused",
                                                         "StatusLine: Submission refused by service (stale_source): source "
                                                         "moved. Review and resolve the saved attempt before a new key."}));
    // Only the approval differs from what was just submitted, so the block that follows comes from
    // that field alone. The step submits approval-7, the record now says approval-8.
    Pending other = *world.pending();
    other.approval_ref = "approval-8";
    save_pending(other);
    // Drops the requests of the first run, so that the operations checked at the end are those of
    // the blocked run: it opened the workspace and sent no submission.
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

// While the saved job is running, both ways to a second job are shut: submitting again and
// starting a new attempt. Neither may touch the record, since it is the link to a job still at
// work, and neither sends a key.
TEST_F(Preflight, ActivePriorJobBlocksSubmissionAndNewAttempt) {
    Pending p = saved_without_job();
    p.job_id = "0a0a";
    save_pending(p);
    world.set_job("0a0a", "running");
    run("preflight");
    // The step posts more than this one line; the last is the one that gives the reason.
    EXPECT_EQ(handles.lines().back(),
              "StatusLine: Submission or local precondition unresolved: prior job 0a0a is still active; reconnect to "
              "inspect it. If the request may have reached the service, retry with the stored key and unchanged approval.");
    PreflightInputs in{handles.takeover(world.client_source()), handles.claim(), fixture_workspace(), "approval-7"};
    new_attempt_worker(in);
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{"StatusLine: New attempt blocked: previous job 0a0a is still active; new attempt blocked"}));
    EXPECT_EQ(*world.pending(), p);
    EXPECT_TRUE(world.keys_of(submit).empty());
}

// The counterpart to the running job: "failed" is a finished state, so the old key is spent. The
// same step now submits without a separate new attempt, and under a key other than ui-1-2.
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

// The full way out of an unknown outcome. Resolving sends the saved key ui-1-2 again, and the
// refusal code stale_approval is written into the record. That stored code is what lets the new
// attempt replace the record with one that has a new key and no refusal.
TEST_F(Preflight, DefinitiveStaleRefusalIsStoredAndPermitsANewAttempt) {
    save_pending(saved_without_job());
    world.svc.answer_once(submit, Reply::refuse("stale_approval", "approval expired"));
    run("resolve");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "StatusLine: Prior submission resolution: stale_approval: approval expired. A definitive "
                                   "stale refusal permits a new reviewed attempt; transport uncertainty keeps the original "
                                   "key."}));
    EXPECT_EQ(world.pending()->definitive_refusal, "stale_approval");
    // Resolving must reuse the saved key: a new one would ask for another job and say nothing
    // about the fate of the first request.
    EXPECT_EQ(world.keys_of(submit), (std::vector<std::string>{"ui-1-2"}));

    PreflightInputs in{handles.takeover(world.client_source()), handles.claim(), fixture_workspace(), "approval-7"};
    new_attempt_worker(in);
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{"StatusLine: New reviewed attempt prepared with a fresh key. Press P to submit."}));
    const Pending fresh = *world.pending();
    EXPECT_NE(fresh.idempotency_key, "ui-1-2");
    EXPECT_FALSE(fresh.definitive_refusal);
    EXPECT_EQ(world.keys_of(submit).size(), 1u);  // nothing sent for the new attempt
}

// Codes are compared with regard to case: STALE_APPROVAL does not count as stale_approval. Neither
// code here is stored as definitive, so the record still has no job and no refusal, the outcome
// stays unknown, and a new attempt is blocked.
TEST_F(Preflight, OtherRefusalCodesAreNotDefinitive) {
    for (const char* code : {"STALE_APPROVAL", "busy"}) {
        save_pending(saved_without_job());
        world.svc.answer_once(submit, Reply::refuse(code, "no"));
        run("resolve");
        // Empties the lines of the resolve step, so that the check below sees the new attempt's
        // line alone.
        handles.lines();
        EXPECT_FALSE(world.pending()->definitive_refusal) << code;
        PreflightInputs in{handles.takeover(world.client_source()), handles.claim(), fixture_workspace(), "approval-7"};
        new_attempt_worker(in);
        EXPECT_EQ(handles.lines(), (std::vector<std::string>{"StatusLine: New attempt blocked: previous submission "
                                                             "acknowledgment is unknown; use Resolve prior submission "
                                                             "before starting a new attempt"}))
            << code;
    }
}

// With no job in the record, resolving sends the saved request under its own key and takes the job
// from the answer. The job id goes into the record, so a later step can read that job instead of
// submitting again.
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

// An empty cache is reported as such, and the busy flag is released on this early way out as well.
TEST_F(Preflight, NothingToResolve) {
    run("resolve");
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "StatusLine: Prior submission resolution: no stored submission to resolve. No key was "
                                   "saved, so nothing was submitted."}));
    EXPECT_FALSE(handles.busy->load());
}

// The answer to the first submission is lost; the second, sent with the same key, makes the
// job. The window's status line then speaks of that job, no longer of a retry.
TEST_F(Preflight, ARetryThatMakesTheJobReplacesTheRetryAdvice) {
    auto wb = fresh_workbench();
    RecordingHooks hooks;
    // The worker is called directly and not through an action, so the flag is raised here before
    // the claim adopts it. The generation is loaded anew for each call, because the link must
    // start from the window's current one.
    const auto submit_once = [&] {
        wb->handles.mutation_busy->store(true);
        preflight_submit_worker({TakeoverLink{{wb->handles.message_queue, wb->handles.generation,
                                              wb->handles.generation->load(), world.client_source()},
                                             wb->handles.generation},
                                 FlagClaim::adopt(wb->handles.mutation_busy), fixture_workspace(), "approval-7"});
        // The worker only queues messages; the workbench changes when tick applies them. Without
        // this the checks would read the state from before the submission.
        tick(*wb, std::move(*take_all(*wb->handles.message_queue)), at(), hooks);
    };
    world.svc.answer_once(submit, Reply::lost());
    submit_once();
    EXPECT_EQ(wb->connection.status_line.text(),
              "Submission or local precondition unresolved: failed to fill whole buffer. If the request may have reached "
              "the service, retry with the stored key and unchanged approval.");
    submit_once();
    EXPECT_EQ(wb->connection.status_line.text(), "Reviewed preflight submitted as job 0f05");
    EXPECT_EQ(wb->job.current_job_id, preflight_job);
    // Both requests arrived and carried one key, so the job in the status line answers the same
    // submission whose first answer was lost.
    const auto keys = world.keys_of(submit);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]);
}

// Before anything is saved the service's refusal says that nothing was: there is no saved
// attempt to review.
TEST_F(Preflight, ARefusalBeforeAnythingWasSavedPointsAtNoSavedAttempt) {
    world.svc.answer_once("workspace.open", Reply::refuse("service_busy", "try later"));
    run("preflight");
    // The phase is "refused", as for a refused submission, but the ending differs: with no record
    // in the cache, the advice to review a saved attempt would point at nothing.
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: refused",
                                                         "StatusLine: Submission refused by service (service_busy): try "
                                                         "later. No key was saved, so nothing was submitted."}));
    EXPECT_FALSE(world.pending());
}

// A cache that cannot be read holds no key anyone could send again: the texts say so, for the
// preflight and for a workflow step, and nothing is sent.
TEST_F(Preflight, AnUnusableCacheIsNoStoredKey) {
    // Each case spoils whatever path it is given, so the same damage can be done to the
    // preflight's cache and to the workflow's.
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> spoil;
    };
    // The stream is a temporary, so the file is written and closed before its mode changes. The
    // mode is set explicitly to keep the umask from deciding who may read the file.
    const auto write_private = [](const std::string& path, const char* text, mode_t mode) {
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
    };
    // The FIFO case also shows that the steps return: an ordinary open for reading would wait
    // there until some writer came.
    const std::vector<Case> cases{
        {"not JSON", [&](const std::string& path) { write_private(path, "{\"context_id\":", 0600); }},
        {"a member missing", [&](const std::string& path) { write_private(path, "{\"context_id\":\"slice\"}", 0600); }},
        {"readable by others", [&](const std::string& path) { write_private(path, "{}", 0644); }},
        {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty directory. Left over files would mix the cases, and
        // mkfifo fails on a path that already exists. The directory is then limited to its owner,
        // so the files inside are what each case varies.
        std::filesystem::remove_all(world.cache_dir());
        std::filesystem::create_directories(world.cache_dir());
        std::filesystem::permissions(world.cache_dir(), std::filesystem::perms::owner_all);
        c.spoil(world.pending_path());
        c.spoil(world.workflow_path());
        run("preflight");
        const auto preflight = handles.lines();
        // The size is asserted because the next lines index the second entry; carrying on with
        // fewer lines would read past the end.
        ASSERT_EQ(preflight.size(), 2u);
        EXPECT_EQ(preflight[1].find("stored key"), std::string::npos) << preflight[1];
        // The front of the text names the particular failure and varies by case, so only the
        // shared ending is compared.
        EXPECT_TRUE(preflight[1].ends_with(". The pending cache holds no usable saved key, so nothing was submitted."))
            << preflight[1];
        run("focused");
        const auto focused = handles.lines();
        ASSERT_EQ(focused.size(), 2u);
        EXPECT_TRUE(focused[1].ends_with("; the workflow cache holds no usable saved key, so nothing was submitted"))
            << focused[1];
        EXPECT_TRUE(world.keyed().empty());
    }
}

// An approval reference too long for a request frame: refused before anything is saved, so
// the next submission with a usable value goes out as a fresh one.
TEST_F(Preflight, ARequestTooLargeToSendIsRefusedBeforeItsKeyIsSaved) {
    // The approval alone takes 65300 of the 65536 bytes a frame may carry. That leaves 236 for the
    // rest of the request, which is not enough.
    preflight_submit_worker({handles.takeover(world.client_source()), handles.claim(), fixture_workspace(), std::string(65300, 'r')});
    const auto lines = handles.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "JobPhase: blocked");
    // The exact size depends on the other members of the request, so the text is checked from both
    // ends and the count only by its first two digits.
    EXPECT_TRUE(lines[1].starts_with("StatusLine: Submission or local precondition unresolved: job.submit request too "
                                     "large to send: 65")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" bytes, over the 65536 a frame may carry. No key was saved, so nothing was submitted."))
        << lines[1];
    EXPECT_FALSE(world.pending());
    // The workspace was opened, then the size check stopped the request before the save and before
    // the send.
    EXPECT_EQ(world.operations(), (std::vector<std::string>{"workspace.open"}));
    EXPECT_FALSE(handles.busy->load());

    // No record is in the way, so this run makes its own key and the service sees a single
    // submission.
    run("preflight");
    EXPECT_EQ(world.pending()->job_id, preflight_job);
    EXPECT_EQ(world.keys_of(submit).size(), 1u);
    EXPECT_TRUE(world.audit_failures().empty());
}

// A record saved for such a request by a version that saved first was never sent: resolving
// it says how to replace it, and a new attempt or a submission with a usable value does.
TEST_F(Preflight, ASavedRecordThatCanNeverBeSentCanBeReplaced) {
    Pending oversized = saved_without_job();
    oversized.approval_ref = std::string(65300, 'r');
    // Each round plants the same oversized record and replaces it in one of the two ways that the
    // resolve text offers.
    for (const char* replace_with : {"new attempt", "submission"}) {
        SCOPED_TRACE(replace_with);
        save_pending(oversized);
        run("resolve");
        EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                       "StatusLine: Prior submission resolution: the saved submission's request is too "
                                       "large to send, so it never reached the service; submit again (P) or start a new "
                                       "reviewed attempt (N) to replace it. A definitive stale refusal permits a new "
                                       "reviewed attempt; transport uncertainty keeps the original key."}));
        // Resolving only explains; the record stays until the user chooses how to replace it.
        EXPECT_EQ(*world.pending(), oversized);
        // The new attempt already puts a sendable record in the cache, and the preflight below
        // then submits it. In the other round the preflight meets the oversized record itself and
        // replaces it, although a changed approval otherwise blocks a submission: a request that
        // could not be sent has no outcome to protect.
        if (std::string(replace_with) == "new attempt") {
            new_attempt_worker({handles.takeover(world.client_source()), handles.claim(), fixture_workspace(), "approval-7"});
            EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                           "StatusLine: New reviewed attempt prepared with a fresh key. Press P to submit."}));
            EXPECT_EQ(world.pending()->approval_ref, "approval-7");
        }
        run("preflight");
        EXPECT_EQ(world.pending()->approval_ref, "approval-7");
        EXPECT_EQ(world.pending()->job_id, preflight_job);
        EXPECT_NE(world.pending()->idempotency_key, oversized.idempotency_key);
        // Empties the lines of this round, since the next one expects to find the resolve text
        // alone.
        handles.lines();
    }
    // One submission for each of the two rounds, and none from the resolve runs.
    EXPECT_EQ(world.keys_of(submit).size(), 2u);
    EXPECT_TRUE(world.audit_failures().empty());
}

// A saved preflight whose job the service has forgotten (it was reset: every job.get of the job
// answers not_found), walked as a user would in the window: P, New reviewed attempt, a restart
// whose connect follows the job, Resolve prior, then a new attempt. Every request the service
// received in each step, and the pending cache after it.
using namespace std::chrono_literals;

class ForgottenJob : public ::testing::Test {
protected:
    ReviewWorld world;
    RecordingHooks hooks;
    // Both a key and a job are saved. The job is the one the service no longer knows; the key is
    // what makes it possible to ask for it again.
    const Pending saved{"slice", "s1", "e1", "approval-7", "ui-1-2", std::string("0a0a"), std::nullopt};

    // The refusal is a standing answer, not a single one, because several steps and a repeating
    // follow read the job. GoogleTest skips the test body if the assertion here fails, so no test
    // runs without the saved record.
    void SetUp() override {
        ASSERT_TRUE(lw::save_pending(world.pending_path(), saved));
        world.svc.answer("job.get/0a0a", Reply::refuse("not_found", "job not found"));
    }

    // A workbench whose only setting is the approval reference, equal to the saved one so that the
    // record is not taken for a changed request. Building a second one over the same cache plays
    // the restart.
    std::shared_ptr<Workbench> window() {
        auto wb = build_workbench(false, [](std::string_view name) -> std::optional<std::string> {
            if (name == "QUORVELIN_APPROVAL_REF") return std::string("approval-7");
            return std::nullopt;
        });
        wb->connection.client_source = world.client_source();
        return wb;
    }
    // Goes through the key binding and the page shown, as a real key press would, so the tests
    // cover the binding too. Depending on the host, the worker runs at once or waits in its
    // bodies.
    void press(Workbench& wb, RecordingHost& host, const char* key) {
        const std::optional<Action> action = bound_action(*parse_keystroke(key));
        ASSERT_TRUE(action) << key;
        dispatch_action(*action, page_of(wb), wb, host);
    }
    // Applies all that the workers have queued so far. Checks on the workbench come after it,
    // while checks on requests and the cache do not need it.
    void pump(Workbench& wb) { tick(wb, std::move(*take_all(*wb.handles.message_queue)), at(), hooks); }

    // The requests from the `from`th on: the operation, the job a read names, a submission's key.
    std::vector<std::string> requests_since(std::size_t from) const {
        // Turns each request into one line, such as "job.get 0a0a" or "job.submit key ui-1-2"; one
        // with neither a job nor a key gives the operation alone, such as "job.list". Members are
        // looked up only once they are known to be there.
        std::vector<std::string> out;
        const auto log = world.svc.requests();
        for (std::size_t i = from; i < log.size(); ++i) {
            const ReceivedRequest& r = log[i];
            std::string line = r.operation;
            if (r.value.contains("payload") && r.value["payload"].contains("job_id"))
                line += " " + r.value["payload"]["job_id"].get<std::string>();
            if (r.value.contains("idempotency_key")) line += " key " + r.value["idempotency_key"].get<std::string>();
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(ForgottenJob, PNewAttemptRestartAndResolvePrior) {
    // P and New reviewed attempt in a connected window: each reads the saved job, says that
    // the read was refused and how on, sends nothing keyed and leaves the record as it was.
    {
        auto wb = window();
        // The connection is set by hand and no connect runs, so the log holds nothing but the
        // requests of the two key presses.
        wb->connection.link = ServiceLink::Connected;
        wb->connection.label = msg::connected_label;
        wb->connection.workspace = fixture_workspace();
        RecordingHost host;
        host.run_inline = true;
        press(*wb, host, "p");
        pump(*wb);
        EXPECT_EQ(requests_since(0), (std::vector<std::string>{"workspace.open", "job.get 0a0a"}));
        EXPECT_EQ(wb->connection.status_line.text(),
                  "Read of saved job 0a0a refused by service (not_found): job not found. Nothing was submitted; Resolve "
                  "prior (U) sends the saved request again with its saved key.");
        EXPECT_EQ(wb->job.phase, JobPhase::Blocked);
        EXPECT_EQ(*world.pending(), saved);

        press(*wb, host, "n");
        pump(*wb);
        // The first press made two requests, at 0 and 1, so the second press starts at 2.
        EXPECT_EQ(requests_since(2), (std::vector<std::string>{"workspace.open", "job.get 0a0a"}));
        EXPECT_EQ(wb->connection.status_line.text(),
                  "New attempt blocked: read of saved job 0a0a refused by service (not_found): job not found. Its key may "
                  "still be known to the service, so no new key is made: Resolve prior (U) sends the saved request again "
                  "with its saved key");
        EXPECT_EQ(*world.pending(), saved);
    }

    // A restart: the connect follows the saved job, says the service no longer reports it and
    // asks for it less often, the job alone, its events not.
    auto wb = window();
    // This host does not run workers inline. The connect keeps following the job until the view
    // moves on, so it would not return to the test; its body is taken out and run on a thread of
    // its own.
    RecordingHost host;
    const std::size_t connect_from = world.svc.requests().size();
    press(*wb, host, "r");
    ASSERT_EQ(host.bodies.size(), 1u);
    std::thread connect(std::move(host.bodies[0]));
    // Drops the entry whose body was moved into the thread, so that the later run_workers finds
    // only the worker of the next key.
    host.bodies.clear();
    const auto reads_of_saved_job = [&] {
        std::vector<std::string> since = requests_since(connect_from);
        return std::count(since.begin(), since.end(), "job.get 0a0a");
    };
    std::vector<SteadyClock::time_point> reads;
    // Notes a time for each new read of the job until there are three. The 800 passes of 5 ms
    // bound the wait at a little over 4 s, and a noted time lags the request by about one pass.
    for (int i = 0; i < 800 && reads.size() < 3; ++i) {
        if (static_cast<std::size_t>(reads_of_saved_job()) > reads.size()) reads.push_back(SteadyClock::now());
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_GE(reads[2] - reads[1], 900ms);  // the second wait is twice the first
    pump(*wb);
    EXPECT_EQ(wb->connection.status_line.text(),
              "The service no longer reports job 0a0a: not_found: job not found; the window asks again less often, at "
              "most every 30 s, until it does");
    EXPECT_EQ(wb->job.current_job_id, "0a0a");
    EXPECT_EQ(wb->job.phase, JobPhase::Unavailable);
    std::vector<std::string> connect_requests = requests_since(connect_from);
    EXPECT_EQ(std::count(connect_requests.begin(), connect_requests.end(), "job.subscribe 0a0a"), 0);
    // The newest request is another read of the job, so the follow has not given up; it only asks
    // less often.
    EXPECT_EQ(connect_requests.back(), "job.get 0a0a");
    EXPECT_EQ(*world.pending(), saved);

    // Resolve prior: the saved request goes again with its saved key; the service, which no
    // longer knew the job, answers it with the job it makes now, which the window follows.
    // The connect's follow ends as the view moves on.
    const std::size_t resolve_from = world.svc.requests().size();
    press(*wb, host, "u");
    host.run_workers();
    // Returns only once the connect's follow has ended. After it that thread can add neither
    // messages nor requests, so the window and the log can be compared exactly.
    connect.join();
    pump(*wb);
    const std::vector<std::string> resolve_requests = requests_since(resolve_from);
    // First the saved job is read once more, and only its not_found opens the way to the resend.
    // Then come the new job's read and subscription. The exact list also shows that the old follow
    // read the forgotten job no further.
    EXPECT_EQ(resolve_requests, (std::vector<std::string>{"job.get 0a0a", "job.submit key ui-1-2", "job.get 0f05",
                                                           "job.subscribe 0f05", "workspace.open", "job.list"}));
    EXPECT_EQ(wb->connection.status_line.text(),
              "Saved job 0a0a is unknown to the service; its saved request, sent again with its saved key, resolved to "
              "job 0f05");
    // The expected record differs from the saved one in the job alone; the key stays, as it was
    // the same request that made the new job.
    Pending resolved = saved;
    resolved.job_id = preflight_job;
    EXPECT_EQ(*world.pending(), resolved);
    EXPECT_EQ(wb->job.current_job_id, preflight_job);

    // That job has finished: a new attempt may now take a fresh key, and sends nothing.
    const std::size_t attempt_from = world.svc.requests().size();
    press(*wb, host, "n");
    host.run_workers();
    pump(*wb);
    EXPECT_EQ(requests_since(attempt_from), (std::vector<std::string>{"workspace.open", "job.get 0f05"}));
    EXPECT_EQ(wb->connection.status_line.text(), "New reviewed attempt prepared with a fresh key. Press P to submit.");
    const Pending fresh = *world.pending();
    EXPECT_NE(fresh.idempotency_key, "ui-1-2");
    EXPECT_FALSE(fresh.job_id);

    // Over the whole walk one keyed request was sent, the resend. The blocked steps and both new
    // attempts sent none.
    EXPECT_EQ(world.keys_of("job.submit/slice_preflight"), (std::vector<std::string>{"ui-1-2"}));
    EXPECT_TRUE(world.audit_failures().empty());
}

// The saved request sent again is refused for good: that refusal is the key's answer now, so
// the record keeps it in place of the forgotten job, and a new attempt may follow.
TEST_F(ForgottenJob, AStaleRefusalOfTheResentRequestPermitsANewAttempt) {
    world.svc.answer_once("job.submit/slice_preflight", Reply::refuse("stale_source", "source changed"));
    Handles handles;
    resolve_prior_worker({handles.takeover(world.client_source()), handles.claim()});
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{
                                   "StatusLine: Prior submission resolution: saved job 0a0a is unknown to the service; "
                                   "sending its saved request again with its saved key failed: stale_source: source "
                                   "changed. A definitive stale refusal permits a new reviewed attempt; transport "
                                   "uncertainty keeps the original key."}));
    // The job is cleared as the refusal is stored, so the record does not name a job and a refusal
    // for the same key.
    Pending refused = saved;
    refused.job_id.reset();
    refused.definitive_refusal = "stale_source";
    EXPECT_EQ(*world.pending(), refused);
    new_attempt_worker({handles.takeover(world.client_source()), handles.claim(), fixture_workspace(), "approval-7"});
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{"StatusLine: New reviewed attempt prepared with a fresh key. Press P to submit."}));
    EXPECT_EQ(world.keys_of("job.submit/slice_preflight"), (std::vector<std::string>{"ui-1-2"}));
}

// A read of the saved job refused for now, or refused with another code, opens no resend: the
// texts say what was refused and how on, and nothing keyed is sent.
TEST_F(ForgottenJob, OtherRefusalsOfTheReadSendNothing) {
    // One refusal of the read and the text that each of the three workers must give for it.
    struct Case {
        Reply reply;
        std::string submit, resolve, attempt;
    };
    // The busy refusal passes true as its third argument, and its texts advise trying again when
    // the service allows. The forbidden ones leave it out, and their texts advise a review of the
    // saved attempt.
    const std::vector<Case> cases{
        {Reply::refuse("busy", "service busy, retry", true),
         "Read of saved job 0a0a refused by service (busy): service busy, retry. Nothing was submitted; submit again (P) "
         "when the service allows.",
         "Prior submission resolution: read of saved job 0a0a refused by service (busy): service busy, retry. Nothing was "
         "sent; resolve again when the service allows.",
         "New attempt blocked: read of saved job 0a0a refused by service (busy): service busy, retry. Nothing was changed; "
         "try again when the service allows"},
        {Reply::refuse("forbidden", "not yours"),
         "Read of saved job 0a0a refused by service (forbidden): not yours. Nothing was submitted; the saved key and job "
         "are kept; review and resolve the saved attempt before a new key.",
         "Prior submission resolution: read of saved job 0a0a refused by service (forbidden): not yours. Nothing was sent; "
         "the saved key and job are kept; review and resolve the saved attempt before a new key.",
         "New attempt blocked: read of saved job 0a0a refused by service (forbidden): not yours. Nothing was changed; the "
         "saved key and job are kept; review and resolve the saved attempt before a new key"},
        // The service's right-to-left words are isolated once in every line, the step's own
        // refusal included: no marker of a character the service never sent.
        {Reply::refuse("forbidden", "המפה לא נמצאה"),
         "Read of saved job 0a0a refused by service (forbidden): \u2068המפה לא נמצאה\u2069. Nothing was submitted; the "
         "saved key and job are kept; review and resolve the saved attempt before a new key.",
         "Prior submission resolution: read of saved job 0a0a refused by service (forbidden): \u2068המפה לא נמצאה\u2069. "
         "Nothing was sent; the saved key and job are kept; review and resolve the saved attempt before a new key.",
         "New attempt blocked: read of saved job 0a0a refused by service (forbidden): \u2068המפה לא נמצאה\u2069. Nothing "
         "was changed; the saved key and job are kept; review and resolve the saved attempt before a new key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.submit);
        // Takes the place of the standing not_found from SetUp, the one answer to this read that
        // leads to a resend.
        world.svc.answer("job.get/0a0a", c.reply);
        Handles handles;
        // The three workers run one after another on the same record, and their lines are read
        // together: two from the submission, its phase and its status, then one each from the
        // resolution and the new attempt.
        preflight_submit_worker({handles.takeover(world.client_source()), handles.claim(), fixture_workspace(), "approval-7"});
        resolve_prior_worker({handles.takeover(world.client_source()), handles.claim()});
        new_attempt_worker({handles.takeover(world.client_source()), handles.claim(), fixture_workspace(), "approval-7"});
        EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: blocked", "StatusLine: " + c.submit,
                                                             "StatusLine: " + c.resolve, "StatusLine: " + c.attempt}));
        // Checked after each case, since the next one relies on the record being unchanged.
        EXPECT_EQ(*world.pending(), saved);
    }
    EXPECT_TRUE(world.keyed().empty());
}

}  // namespace
}  // namespace lw::test
