/*
 * Drives the service connect from launcher to applied state, along with saved jobs, read-only
 * windows and the home overlays. A launcher changes the workbench at once and hands the host a
 * worker body; run_workers then runs that body against a scripted service, and what it posts waits
 * in the message queue until tick applies it. The checks therefore come in stages: workbench
 * fields after launch, requests and queued messages after the worker, fields again after tick. Two
 * handles recur throughout: mutation_busy, which must be free again however a connect ends, and
 * the generation counter, which a launch moves on and which stops a worker that has fallen behind.
 * Answers must be scripted before the worker runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sys/stat.h>

#include "client/cache_files.hpp"
#include "client/pending.hpp"
#include "workflow/connect_workers.hpp"
#include "workflow/home_overlays.hpp"
#include "workflow/launch.hpp"
#include "shown_texts.hpp"
#include "workflow_test_util.hpp"

namespace lw {
namespace {

using test::Reply;
namespace fx = test::fixtures;

// Every test of this program shares one private cache folder; each test starts without caches.
struct CacheHome {
    test::TempDir dir;
    // The final 1 overwrites a value inherited from the environment, so the cache paths resolve
    // inside the temporary folder and not in the user's own cache.
    CacheHome() { ::setenv("XDG_CACHE_HOME", dir.path().c_str(), 1); }
};
// The static is built on the first call and lives until the program ends, so the folder outlasts
// the single tests and the variable is set once.
CacheHome& cache_home() {
    static CacheHome home;
    return home;
}

// cache_home() has to come first, because it points the cache paths at the private folder; without
// it the removals could hit real files. The results of remove are ignored, since a missing file is
// the normal case.
void clear_caches() {
    cache_home();
    std::remove(pending_cache_path().value().c_str());
    std::remove(workflow_cache_path().value().c_str());
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper only: the
// calling test carries on, already marked as failed.
void save_pending_record(Pending p) { ASSERT_TRUE(save_pending(pending_cache_path().value(), p)); }

// The defaults agree with the workspace the fixtures report: context "slice" with source "s1"
// brings no status line, source "s0" counts as stale and context "other" as foreign, as
// PendingRoad shows.
Pending pending_record(std::optional<std::string> job_id, std::string context = "slice", std::string source = "s1") {
    return Pending{std::move(context), std::move(source), "e1", "appr", "ui-1-2", std::move(job_id), std::nullopt};
}

Json finished_job(const std::string& id) { return fx::job(id, "succeeded"); }

// Members are destroyed in reverse order, so the fixture lets go of the workbench first and the
// service it was built for goes last.
class Connect : public ::testing::Test {
protected:
    test::ScriptedService svc;
    test::RecordingHost host;
    std::shared_ptr<Workbench> wb;

    // The caches are emptied before the workbench exists. The general answers come first and
    // job.get is then replaced by a finished job 0a1b; a test may override single operations in
    // the same way before it connects.
    void SetUp() override {
        clear_caches();
        fx::answer_everything(svc);
        svc.answer("job.get", Reply::ok(finished_job("0a1b")));
        wb = test::workbench_for(svc);
    }

    // Launches and runs the connect to its end; returns what it posted.
    std::vector<QueuedMessage> connect() {
        launch(connect_service, *wb, host);
        // One body means the launch was accepted; a refused launch leaves the host with none.
        EXPECT_EQ(host.bodies.size(), 1u);
        host.run_workers();
        // The messages are handed back unapplied, so wb still shows what the launcher left. A test
        // that checks the connected label or the workspace must pass the batch to tick first.
        return test::taken(*wb);
    }
};

// The worker body is never run here, so each change checked below is made by the launcher itself,
// before any request goes out. The fields are first filled with leftovers of an earlier
// connection, so that a reset can be told from a field that was empty anyway.
TEST_F(Connect, LauncherResetsTheViewPurgesAndHandsTheNewGenerationOver) {
    wb->scenes.scene_a.run_job_id = "0r01";
    wb->connection.status_line.say("old");
    wb->job.service_log_lines = {"a"};
    wb->job.evicted_line_count = 3;
    wb->runs.list.push_back(JobSummary{});
    wb->runs.next_cursor = "c9";
    wb->runs.history_loading = true;
    wb->connection.evidence_lines = {"e"};
    wb->panes.selected_artifact_ref = "ev1";
    wb->workflow.pending_state = pending_record("0a1b");
    wb->scenes.view_mode = Mode::Compare;
    wb->job.current_job_id = "0a1b";
    wb->job.identity_line = "context=slice";
    wb->job.result_text = "focused_check · outcome: pass";
    wb->runs.history_status = "More history below";
    wb->runs.selected_job_line = "job 0f00 · prior";
    wb->workflow.status.say("approval a1 · grant available: true");
    wb->workflow.current_candidate = Candidate{};
    wb->panes.pane = Pane::Review;
    // Three messages are waiting when the connect starts. The last check on the queue shows the
    // purge is selective: CachesLoaded and DemoStep go, while ScenePrepared, which belongs to a
    // scene and not to the connection, stays.
    post_message_ungated(*wb->handles.message_queue, msg::CachesLoaded{});
    post_message_ungated(*wb->handles.message_queue, msg::DemoStep{1, 2});
    post_message_ungated(*wb->handles.message_queue, msg::ScenePrepared{display_value("x"), 3, ArmSide::A});
    // Both counters are read before the launch, because the checks are on a step of exactly one
    // and not on an absolute value.
    const std::uint64_t diagnostic = wb->panes.diagnostic_generation;
    const std::uint64_t artifact = wb->panes.artifact_generation;

    launch(connect_service, *wb, host);

    EXPECT_EQ(wb->connection.label, "connecting to local service…");
    EXPECT_TRUE(wb->handles.mutation_busy->load());
    // The run on view is not lost: its id moves from scene_a to pending_run_id, and the scene's
    // own id is cleared.
    EXPECT_EQ(wb->runs.pending_run_id, "0r01");
    EXPECT_FALSE(wb->scenes.scene_a.run_job_id);
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    EXPECT_EQ(wb->connection.status_line.text(), "");
    EXPECT_TRUE(wb->job.service_log_lines.empty());
    EXPECT_EQ(wb->job.evicted_line_count, 0u);
    EXPECT_TRUE(wb->runs.list.empty());
    EXPECT_FALSE(wb->runs.next_cursor);
    EXPECT_FALSE(wb->runs.history_loading);
    EXPECT_TRUE(wb->connection.evidence_lines.empty());
    EXPECT_EQ(wb->panes.diagnostic_generation, diagnostic + 1);
    EXPECT_EQ(test::texts(wb->panes.diagnostic_lines), std::vector<std::string>{"Select Retained diagnostic to verify its pinned evidence"});
    EXPECT_FALSE(wb->panes.selected_artifact_ref);
    EXPECT_EQ(wb->panes.artifact_generation, artifact + 1);
    EXPECT_FALSE(wb->workflow.pending_state);
    // Kept: the job on view and its texts (the connect follows it again), the workflow, the
    // history's status and prior-job line, the pane.
    EXPECT_EQ(wb->job.current_job_id, "0a1b");
    EXPECT_EQ(wb->job.identity_line, "context=slice");
    EXPECT_EQ(wb->job.result_text, "focused_check · outcome: pass");
    EXPECT_EQ(wb->runs.history_status, "More history below");
    EXPECT_EQ(wb->runs.selected_job_line, "job 0f00 · prior");
    EXPECT_EQ(wb->workflow.status, "approval a1 · grant available: true");
    EXPECT_TRUE(wb->workflow.current_candidate);
    EXPECT_EQ(wb->panes.pane, Pane::Review);
    // The counter goes from 0 to 1, and the worker's messages carry that 1, as WritableRoadInOrder
    // checks.
    EXPECT_EQ(wb->handles.generation->load(), 1u);
    // The whole reset costs one render, not one for each field.
    EXPECT_EQ(host.renders, 1);
    EXPECT_EQ(test::kinds(test::taken(*wb)), std::vector<std::string>{"ScenePrepared"});
    host.bodies.clear();  // dropping the worker unrun still frees the flag
    EXPECT_FALSE(wb->handles.mutation_busy->load());
}

TEST_F(Connect, RefusalsInOrder) {
    struct Case {
        Shown label;
        bool connecting;
        bool busy;
        std::string status;  // empty: silent
    };
    // The first case fixes the order of the checks: with a connect under way and the flag held the
    // refusal is silent, so the connecting check runs before the busy check, which would have set
    // a status. The second shows that a connect under way is enough to refuse even with the flag
    // free.
    const std::vector<Case> cases{
        {"connecting to local service…", true, true, ""},
        {"connecting to local service…", true, false, ""},
        {"connected · local service", false, true, "Wait for the current submission or reviewed attempt before reconnecting"},
        // The label alone does not say a connect is under way.
        {"connecting to local service…", false, true,
         "Wait for the current submission or reviewed attempt before reconnecting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto w = test::workbench_for(svc);
        w->connection.label = c.label;
        // The link state is what marks a connect as under way; the last case leaves it unset under
        // the same label and gets the busy text instead.
        if (c.connecting) w->connection.link = ServiceLink::Connecting;
        w->handles.mutation_busy->store(c.busy);
        test::RecordingHost h;
        launch(connect_service, *w, h);
        EXPECT_TRUE(h.bodies.empty());
        EXPECT_EQ(w->connection.status_line.text(), c.status);
        EXPECT_EQ(h.renders, c.status.empty() ? 0 : 1);
        EXPECT_EQ(w->connection.label, c.label);
        EXPECT_EQ(w->handles.mutation_busy->load(), c.busy);  // another operation's flag is left alone
        // A refusal must not move the generation, because a move stops the worker of the operation
        // still running, as GenerationMovedAfterTheWorkspaceStopsTheRoad shows.
        EXPECT_EQ(w->handles.generation->load(), 0u);
    }
    EXPECT_TRUE(svc.requests().empty());  // a reconnect during a mutation sends nothing
}

TEST_F(Connect, WritableRoadInOrder) {
    const auto batch = connect();
    // evidence.list goes out twice. The first answer is part of becoming connected and is posted
    // as EvidencePageText; the second follows the history read and supplies EvidenceLines.
    EXPECT_EQ(test::operations(svc),
              (std::vector<std::string>{"workspace.open", "evidence.list", "job.list", "evidence.list"}));
    const auto requests = svc.requests();
    EXPECT_EQ(requests[1].value["payload"], (Json{{"offset", 0}, {"limit", 20}}));
    // The first history page is asked for without a cursor; the cursor c2 checked below comes back
    // with the answer.
    EXPECT_EQ(requests[2].value["payload"], (Json{{"limit", 20}}));
    // Other tests index into this order: EvidencePageText is entry 1, the connected label entry 2
    // and CachesLoaded entry 5. Whatever an inspection id or a pending record adds starts at entry
    // 6.
    EXPECT_EQ(test::texts(batch),
              (std::vector<std::string>{"WorkspaceOpened", "EvidencePageText", "ConnectionLabel: connected · local service",
                                        "HistoryPage", "EvidenceLines: ev1 · proof/run1 · verified · 10 bytes · SHA aa",
                                        "CachesLoaded"}));
    // The page is compared as one exact string, so key order, the missing spaces and the explicit
    // null all count.
    EXPECT_EQ(std::get<msg::EvidencePageText>(batch[1].message).text,
              R"({"items":[{"id":"ev1","source_key":"proof/run1","sha256":"aa","size_bytes":10,"state":"verified"}],"next_offset":null})");
    for (const auto& e : batch) EXPECT_EQ(e.generation, 1u);
    EXPECT_FALSE(wb->handles.mutation_busy->load());

    LauncherApplyHooks hooks(host);
    // Only this step changes the label, the workspace and the runs list; until then the answers
    // exist only as messages.
    tick(*wb, batch, tick_time_now(), hooks);
    EXPECT_EQ(wb->connection.label, "connected · local service");
    EXPECT_EQ(wb->connection.workspace, test::fixture_workspace());
    ASSERT_EQ(wb->runs.list.size(), 4u);
    EXPECT_EQ(wb->runs.next_cursor, "c2");
}

// The reads after "connected" hold no flag, so a reconnect or a mutation may start beside a
// slow history or evidence read.
TEST_F(Connect, TheFlagIsFreeOnceConnectedIsPosted) {
    // The service's request hook fills the list and the test body reads it, so both sides take the
    // lock.
    std::mutex seen_mutex;
    std::vector<std::string> seen;
    svc.on_request([&](const test::ReceivedRequest& r) {
        const std::lock_guard lock(seen_mutex);
        // The flag is sampled as the request arrives, which tells what was held during the read. A
        // look after the connect would show it free in any case.
        seen.push_back(r.operation + (wb->handles.mutation_busy->load() ? " held" : " free"));
    });
    connect();
    // The hook captures the mutex and the list by reference, and both die at the end of this test
    // while svc, a fixture member, lives longer. It is removed before they go.
    svc.on_request(nullptr);
    const std::lock_guard lock(seen_mutex);
    // The change from held to free falls between the second and third requests, where the
    // connected label is posted.
    EXPECT_EQ(seen, (std::vector<std::string>{"workspace.open held", "evidence.list held", "job.list free",
                                              "evidence.list free"}));
}

TEST_F(Connect, FailuresThatMakeTheConnectionOffline) {
    struct Case {
        std::string name;
        // Runs after the general answers are set and the workbench is built, so it overrides one
        // step and leaves the rest working.
        std::function<void(test::ScriptedService&, Workbench&)> script;
        std::vector<std::string> before;  // kinds posted before the label
        std::string label;                // the whole label, or a prefix ending in "· "
    };
    // These are the steps before the connected label: making the client, opening the workspace and
    // reading the first evidence page. In the two evidence cases WorkspaceOpened is already queued
    // when the failure comes, so it stands before the label.
    const std::vector<Case> cases{
        {"client",
         [](test::ScriptedService&, Workbench& w) {
             w.connection.client_source = [] {
                 return Result<ServiceClient>(
                     ClientError::make(ErrorKind::not_found, "QUORVELIN_SOCKET or XDG_RUNTIME_DIR required"));
             };
         },
         {},
         "offline · QUORVELIN_SOCKET or XDG_RUNTIME_DIR required"},
        {"workspace refused",
         [](test::ScriptedService& s, Workbench&) { s.answer("workspace.open", Reply::refuse("stale_source", "moved")); },
         {},
         "offline · stale_source: moved"},
        {"first evidence page reset",
         [](test::ScriptedService& s, Workbench&) { s.answer_once("evidence.list", Reply::reset()); },
         {"WorkspaceOpened"},
         "offline · "},
        {"first evidence page malformed",
         [](test::ScriptedService& s, Workbench&) { s.answer_once("evidence.list", Reply::body("{not json")); },
         {"WorkspaceOpened"},
         "offline · "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own service, because a lasting answer such as the refused
        // workspace.open would otherwise reach the next case.
        test::ScriptedService s;
        fx::answer_everything(s);
        auto w = test::workbench_for(s);
        c.script(s, *w);
        test::RecordingHost h;
        launch(connect_service, *w, h);
        h.run_workers();
        auto batch = test::taken(*w);
        // The exact count proves that the offline label ends the road: no history, no evidence
        // lines and no caches follow. It is an ASSERT because the next step reads the last entry,
        // which an empty batch does not have.
        ASSERT_EQ(batch.size(), c.before.size() + 1);
        // The text is copied out because the batch is moved into tick below and the label is
        // compared again afterwards.
        const std::string label = std::get<msg::ConnectionLabel>(batch.back().message).text.str();
        EXPECT_EQ(label.substr(0, c.label.size()), c.label);
        // The bare prefix "offline · " is 11 bytes, since the middle dot takes two in UTF-8. A
        // label of more than 12 bytes is therefore a full text and is compared whole; for the two
        // transport failures only the prefix is fixed.
        if (c.label.size() > 12) {
            EXPECT_EQ(label, c.label);
        }
        EXPECT_FALSE(w->handles.mutation_busy->load());
        std::vector<QueuedMessage> before(batch.begin(), batch.end() - 1);
        EXPECT_EQ(test::kinds(before), c.before);
        LauncherApplyHooks hooks(h);
        tick(*w, std::move(batch), tick_time_now(), hooks);
        EXPECT_EQ(w->connection.label, label);
        launch(connect_service, *w, h);  // the next "r" connects again
        EXPECT_EQ(h.bodies.size(), 1u);
    }
}

TEST_F(Connect, ServiceDownFreesTheFlagAndTheNextConnectGoesOut) {
    auto w = build_workbench(false, test::env_of({}));
    // Here a client source is given but its socket path leads nowhere, unlike the "client" case
    // above, where no client can be made at all.
    w->connection.client_source = test::client_of("/tmp/lw-no-such-dir/service.sock");
    test::RecordingHost h;
    LauncherApplyHooks hooks(h);
    launch(connect_service, *w, h);
    h.run_workers();
    test::pump_once(*w, hooks);
    // rfind with position 0 is a starts-with test; the rest of the label is the error's own
    // wording and is only printed on failure.
    EXPECT_EQ(w->connection.label.str().rfind("offline · ", 0), 0u) << w->connection.label;
    EXPECT_FALSE(w->handles.mutation_busy->load());

    // The same workbench is kept and only its source is swapped: a connect asks the source afresh,
    // so no rebuild is needed once the service is back.
    w->connection.client_source = test::client_of(svc.socket_path());
    launch(connect_service, *w, h);
    ASSERT_EQ(h.bodies.size(), 1u);
    h.run_workers();
    test::pump_once(*w, hooks);
    EXPECT_EQ(w->connection.label, "connected · local service");
}

// A service that gives the workspace a byte a second holds the connect no longer than one
// that says nothing: the label goes offline, the flag is free and Connect goes out again.
TEST_F(Connect, TricklingWorkspaceAnswerEndsWithinTheBoundAndARetryConnects) {
    // The slow answer is given once, so the retry at the end meets the normal workspace answer.
    svc.answer_once("workspace.open", Reply::trickle(Reply::ok(fx::workspace()), std::chrono::seconds(1)));
    LauncherApplyHooks hooks(host);
    launch(connect_service, *wb, host);
    const auto start = std::chrono::steady_clock::now();
    host.run_workers();
    // At a byte a second the full answer would take far longer than 3.5 seconds. The bound holds
    // only if the wait is limited as a whole; a limit that started again with each byte would let
    // the worker run on.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
    test::pump_once(*wb, hooks);
    // Error 11 is EAGAIN on Linux, which a socket read returns when its receive timeout runs out.
    EXPECT_EQ(wb->connection.label, "offline · Resource temporarily unavailable (os error 11)");
    // Both must be clear for the retry: a link still marked as connecting would make the next
    // launch a silent refusal, and a held flag would make it a refusal with a text.
    EXPECT_FALSE(connecting(wb->connection));
    EXPECT_FALSE(wb->handles.mutation_busy->load());

    launch(connect_service, *wb, host);
    ASSERT_EQ(host.bodies.size(), 1u);
    host.run_workers();
    test::pump_once(*wb, hooks);
    EXPECT_EQ(wb->connection.label, "connected · local service");
}

TEST_F(Connect, LaterFailuresAreTextsAndTheRoadGoesOn) {
    svc.answer("job.list", Reply::refuse("busy", "try later"));
    // The single answer serves the read before the connected label; the lasting refusal on the
    // next line then meets the second read. Without the single answer the connect would end
    // offline and never reach the later steps.
    svc.answer_once("evidence.list", Reply::ok(fx::evidence_page()));
    svc.answer("evidence.list", Reply::refuse("gone", "catalog"));
    // The two failures take the places of HistoryPage and EvidenceLines, so the message order
    // stays the same and CachesLoaded still comes last.
    EXPECT_EQ(test::texts(connect()),
              (std::vector<std::string>{"WorkspaceOpened", "EvidencePageText", "ConnectionLabel: connected · local service",
                                        "HistoryError: Service history unavailable: busy: try later",
                                        "EvidenceLines: Service artifacts unavailable: gone: catalog", "CachesLoaded"}));
    EXPECT_FALSE(wb->handles.mutation_busy->load());
}

TEST_F(Connect, GenerationMovedAfterTheWorkspaceStopsTheRoad) {
    std::shared_ptr<GenerationCounter> generation = wb->handles.generation;
    // The counter moves while workspace.open is being answered, after the launch took its
    // generation and before the worker can post. The answer itself is well formed and echoes the
    // request id, so nothing but the generation can stop the road.
    svc.answer("workspace.open", Reply::respond_with([generation](const test::ReceivedRequest& r) {
                   generation->fetch_add(1);
                   return Json{{"protocol_version", 1}, {"request_id", r.request_id}, {"ok", true}, {"result", fx::workspace()}};
               }));
    // Not even WorkspaceOpened is posted, although its answer arrived intact.
    EXPECT_TRUE(connect().empty());
    EXPECT_EQ(test::operations(svc), std::vector<std::string>{"workspace.open"});
    // The flag is freed on this early exit too; otherwise no later connect or mutation could
    // start.
    EXPECT_FALSE(wb->handles.mutation_busy->load());
}

TEST_F(Connect, ReadOnlyInspectionIdIsCheckedAndFollowed) {
    struct Case {
        std::string id;
        bool valid;
    };
    // An id needs 1 to 128 hex digits in either case: 128 letters F pass, 129 characters fail, and
    // "0a1g" and "0a 1" fail on one character. An empty value counts as a bad id and not as an
    // unset variable, since it brings the offline label too.
    const std::vector<Case> cases{{"0a1b", true},
                                  {std::string(128, 'F'), true},
                                  {std::string(129, 'a'), false},
                                  {"0a1g", false},
                                  {"", false},
                                  {"0a 1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        test::ScriptedService s;
        fx::answer_everything(s);
        s.answer("job.get", Reply::ok(finished_job(c.id)));
        auto w = test::workbench_for(s, true, {{"QUORVELIN_INSPECT_JOB_ID", c.id}});
        test::RecordingHost h;
        launch(connect_service, *w, h);
        h.run_workers();
        const auto lines = test::texts(test::taken(*w));
        ASSERT_GE(lines.size(), 7u);
        // The id is looked at after the road is complete, so a bad one still leaves the history
        // and evidence messages queued.
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
                  (std::vector<std::string>{"WorkspaceOpened", "EvidencePageText",
                                            "ConnectionLabel: connected · local service", "HistoryPage",
                                            "EvidenceLines: ev1 · proof/run1 · verified · 10 bytes · SHA aa",
                                            "CachesLoaded"}));
        if (c.valid) {
            EXPECT_EQ(lines[6], "StatusLine: Read-only inspection of explicitly selected service job " + c.id);
            const auto ops = test::operations(s);
            // Requests 0 to 3 are the connect's own, so index 4 is the first one made for the
            // inspected job.
            EXPECT_EQ(ops[4], "job.get");
            EXPECT_EQ(s.requests()[4].value["payload"]["job_id"], c.id);
        } else {
            EXPECT_EQ(lines.size(), 7u);
            // The label is posted a second time and replaces "connected" once applied, and no
            // job.get goes out.
            EXPECT_EQ(lines[6], "ConnectionLabel: offline · QUORVELIN_INSPECT_JOB_ID must be a bounded hex job ID");
            EXPECT_EQ(test::operations(s).size(), 4u);
        }
        EXPECT_FALSE(w->handles.mutation_busy->load());
    }
}

TEST_F(Connect, InspectedJobOfASavedJobWinsOverTheEnvironment) {
    // Both ids are valid hex, so the result shows precedence and not the rejection of a bad id.
    wb = test::workbench_for(svc, true, {{"QUORVELIN_INSPECT_JOB_ID", "0e0e"}});
    wb->connection.inspected_job_id = "0a1b";
    const auto lines = test::texts(connect());
    EXPECT_EQ(lines[6], "StatusLine: Read-only inspection of explicitly selected service job 0a1b");
}

TEST_F(Connect, WritableWorkbenchIgnoresTheInspectionIdAndFollowsThePendingJob) {
    // "zz" is no hex id and would turn a read-only window offline; a writable one never gets as
    // far as checking it.
    wb = test::workbench_for(svc, false, {{"QUORVELIN_INSPECT_JOB_ID", "zz"}});
    // The record is saved after the workbench is built and is still found, because the connect's
    // worker reads the cache file itself.
    save_pending_record(pending_record("0a1b"));
    const auto batch = connect();
    const auto& caches = std::get<msg::CachesLoaded>(batch[5].message);
    EXPECT_EQ(caches.pending, pending_record("0a1b"));
    EXPECT_FALSE(caches.workflow);
    EXPECT_EQ(test::kinds(batch)[6], "ConnectionLabel");  // the refresh pass's own label
    EXPECT_EQ(test::operations(svc)[4], "job.get");
    EXPECT_FALSE(wb->handles.mutation_busy->load());
}

TEST_F(Connect, PendingRoad) {
    struct Case {
        std::string name;
        std::optional<Pending> pending;
        // The messages expected after the six of a plain connect.
        std::vector<std::string> after_caches;
        bool follows;
    };
    const std::string stale =
        "StatusLine: Stale source or environment: prior job remains inspectable; review and reapprove before another "
        "submission";
    // A stale record, with source s0 instead of s1, brings the warning, yet its job is still
    // followed because it stays inspectable. A record of another context is not followed even
    // though it names a job.
    const std::vector<Case> cases{
        {"none", std::nullopt, {}, false},
        {"same context without job", pending_record(std::nullopt), {}, false},
        {"stale without job", pending_record(std::nullopt, "slice", "s0"), {stale}, false},
        {"stale with job", pending_record("0a1b", "slice", "s0"), {stale}, true},
        {"other context",
         pending_record("0a1b", "other"),
         {"StatusLine: Pending job belongs to a different context; open that context to inspect it"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the "none" case and the later ones could read a record left by an earlier
        // round or test.
        clear_caches();
        if (c.pending) save_pending_record(*c.pending);
        svc.clear_log();
        auto w = test::workbench_for(svc);
        test::RecordingHost h;
        launch(connect_service, *w, h);
        h.run_workers();
        auto lines = test::texts(test::taken(*w));
        // The first six messages are the connect's own, as in WritableRoadInOrder; what remains
        // was added because of the pending record.
        lines.erase(lines.begin(), lines.begin() + 6);
        if (c.follows) {
            ASSERT_GE(lines.size(), c.after_caches.size());
            // A followed job posts messages of its own after the status line, so the list is cut
            // to the part this test is about.
            lines.resize(c.after_caches.size());
        }
        EXPECT_EQ(lines, c.after_caches);
        const auto ops = test::operations(svc);
        // The size is tested first, so entry 4 is read only when a fifth request was made.
        EXPECT_EQ(ops.size() > 4 && ops[4] == "job.get", c.follows);
        EXPECT_FALSE(w->handles.mutation_busy->load());
    }
}

// The job a writable window follows after the connect: the one on view while the service may
// still run it, else the pending submission's.
TEST_F(Connect, FollowsTheJobOnViewWhileItMayRunElseThePendingOne) {
    struct Case {
        std::string name;
        std::optional<std::string> on_view;
        JobPhase phase;
        std::optional<std::string> pending_job;
        std::optional<std::string> followed;
    };
    // Running and Reconnecting count as jobs the service may still run and win over the pending
    // one, while Succeeded and Failed give way to it. AcknowledgmentUnresolved follows nothing,
    // even with 0a1b pending.
    const std::vector<Case> cases{
        {"running on view", "0f03", JobPhase::Running, "0a1b", "0f03"},
        {"reconnecting on view", "0f03", JobPhase::Reconnecting, std::nullopt, "0f03"},
        {"finished on view", "0f03", JobPhase::Succeeded, "0a1b", "0a1b"},
        {"finished on view, nothing pending", "0f03", JobPhase::Failed, std::nullopt, std::nullopt},
        {"nothing on view", std::nullopt, JobPhase::None, "0a1b", "0a1b"},
        {"an unresolved acknowledgment keeps its view", std::nullopt, JobPhase::AcknowledgmentUnresolved, "0a1b", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_caches();
        if (c.pending_job) save_pending_record(pending_record(c.pending_job));
        // One answer serves whichever id is asked for; the test looks at the id in the request and
        // not at the job that comes back.
        svc.answer("job.get", Reply::ok(fx::job("0f03", "succeeded")));
        svc.clear_log();
        auto w = test::workbench_for(svc);
        // Set before the launch, which keeps the job on view instead of clearing it, so the worker
        // can still choose it.
        w->job.current_job_id = c.on_view;
        w->job.phase = c.phase;
        test::RecordingHost h;
        launch(connect_service, *w, h);
        h.run_workers();
        std::vector<std::string> gets;
        for (const auto& r : svc.requests())
            if (r.operation == "job.get") gets.push_back(r.value["payload"]["job_id"].get<std::string>());
        if (c.followed) {
            ASSERT_FALSE(gets.empty());
            // The first job.get tells which job was chosen; a follow may ask more than once.
            EXPECT_EQ(gets.front(), *c.followed);
        } else {
            EXPECT_TRUE(gets.empty());
        }
        EXPECT_FALSE(w->handles.mutation_busy->load());
    }
}

TEST_F(Connect, UnreadablePendingCacheIsATextNotAnOfflineConnection) {
    {
        // The cache folder may not exist yet when this test runs on its own.
        const std::string path = pending_cache_path().value();
        ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
        std::ofstream f(path);
        // Cut-off JSON, so the file exists and can be opened but not parsed.
        f << "{broken";
    }
    ::chmod(pending_cache_path().value().c_str(), 0600);
    const auto batch = connect();
    const auto lines = test::texts(batch);
    // Seven messages are the six of the connect and one status line, so no job is followed when
    // the record cannot be read.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_FALSE(std::get<msg::CachesLoaded>(batch[5].message).pending);
    EXPECT_EQ(lines[6].rfind("StatusLine: Pending cache unavailable: ", 0), 0u) << lines[6];
    EXPECT_EQ(lines[2], "ConnectionLabel: connected · local service");
}

TEST_F(Connect, LargeEvidenceSizesAreShownInPlainDecimal) {
    // The size prints without separators or a larger unit, and the line has its own order: state
    // and size come before the hash, though the hash is given third.
    EXPECT_EQ(evidence_line(EvidenceRef{"ev2", "log/a", "ff", 1024, "verified"}),
              "ev2 · log/a · verified · 1024 bytes · SHA ff");
}

// --- saved jobs and read-only windows ---------------------------------------------------------

TEST_F(Connect, SavedJobInAWritableWindowIsRefused) {
    const Workbench before = *wb;
    launch(open_saved_job, *wb, host, "0a1b");
    EXPECT_EQ(wb->connection.status_line.text(),
              "Open history in read-only inspection mode to avoid mixing reviewed actions with another job");
    EXPECT_EQ(host.renders, 1);
    // The refusal happens in the launcher, so there is no worker and no request.
    EXPECT_TRUE(host.bodies.empty());
    EXPECT_FALSE(wb->connection.inspected_job_id);
    EXPECT_EQ(wb->handles.generation->load(), before.handles.generation->load());
}

TEST_F(Connect, SavedJobOpensAndIsFollowed) {
    // The two starting panes end differently: Home stays in place, while ServiceResult gives way
    // to PairedArmInspector.
    for (const Pane start : {Pane::Home, Pane::ServiceResult}) {
        SCOPED_TRACE(static_cast<int>(start));
        svc.clear_log();
        auto w = test::workbench_for(svc, true);
        w->panes.pane = start;
        w->runs.history_loading = true;
        w->job.selected_result = Json::object();
        w->panes.arm_evidence_offset = 4;
        // A message of the previous view is left waiting; the queue must be empty after the
        // launch, or this old status line would be applied over the new job.
        post_message_ungated(*w->handles.message_queue, msg::StatusLine{"old"});
        const std::uint64_t attempt = w->panes.attempt_generation;
        test::RecordingHost h;
        launch(open_saved_job, *w, h, "0a1b");
        EXPECT_EQ(w->connection.inspected_job_id, "0a1b");
        EXPECT_EQ(w->job.current_job_id, "0a1b");
        EXPECT_FALSE(w->runs.history_loading);
        // From here to the empty queue the checks see placeholder state: the worker has not run
        // yet, and the old job's result, offset and attempt must already be gone.
        EXPECT_EQ(w->job.result_text, "Loading selected service job…");
        EXPECT_FALSE(w->job.selected_result);
        EXPECT_FALSE(w->panes.arm_evidence_offset);
        EXPECT_EQ(w->panes.attempt_generation, attempt + 1);
        EXPECT_EQ(job_phase_text(w->job.phase), "loading");
        EXPECT_EQ(w->job.ownership.text(), "unreported");
        EXPECT_EQ(w->panes.pane, start == Pane::Home ? Pane::Home : Pane::PairedArmInspector);
        EXPECT_EQ(w->handles.generation->load(), 1u);
        EXPECT_TRUE(test::taken(*w).empty());
        h.run_workers();
        // Opening a saved job skips the connect road: the first request is job.get, with no
        // workspace.open before it.
        EXPECT_EQ(test::operations(svc)[0], "job.get");
        // The status line names the job opened, before its view comes.
        const auto batch = test::taken(*w);
        ASSERT_GE(batch.size(), 3u);
        EXPECT_EQ(test::texts(batch)[0], "StatusLine: Read-only inspection of explicitly selected service job 0a1b");
        EXPECT_EQ(test::kinds(batch)[2], "JobView");
    }
}

TEST_F(Connect, SavedJobWithoutAClientSaysSo) {
    // The link is put together by hand, with no launcher or host. Its generation 0 equals the
    // counter's starting value, so the messages count as current, and the client source fails on
    // purpose.
    WorkerLink link{wb->handles.message_queue, wb->handles.generation, 0, [] {
                        return Result<ServiceClient>(ClientError::make(ErrorKind::not_found, "no socket"));
                    }};
    saved_job_worker(SavedJobInputs{link, "0a1b"});
    // All three texts are needed: the launcher has already set the phase to loading, and without a
    // JobPhase message it would stay so.
    EXPECT_EQ(test::texts(test::taken(*wb)),
              (std::vector<std::string>{"ConnectionLabel: unavailable · reconnect to the local service",
                                        "JobPhase: unavailable",
                                        "StatusLine: Unable to inspect saved job: no socket. Reconnect and select it again."}));
}

TEST_F(Connect, ReadOnlyWindowThatCannotOpenSaysWhy) {
    open_readonly_window(wb->connection, std::string("0a1b"), host);
    // A window that opens leaves no status line; only the failure below writes one.
    EXPECT_EQ(wb->connection.status_line.text(), "");
    host.window_error = "no display";
    open_readonly_window(wb->connection, std::nullopt, host);
    EXPECT_EQ(wb->connection.status_line.text(), "Read-only window unavailable: no display");
    // The window that asked keeps its own connection and state.
    EXPECT_EQ(wb->handles.generation->load(), 0u);
    EXPECT_FALSE(wb->handles.mutation_busy->load());
}

TEST_F(Connect, EscapeClosesThePaletteAndTheRunsSheetAndThePaletteReplacesTheSheet) {
    wb->panes.overlay = HomeOverlay::Palette;
    // overlay holds a single value, so this assignment takes the palette's place and the two can
    // never be open together.
    wb->panes.overlay = HomeOverlay::RunsSheet;
    close_overlay(wb->panes, host);
    EXPECT_FALSE(wb->panes.palette_open());
    EXPECT_FALSE(wb->panes.sheet_open());
    wb->panes.overlay = HomeOverlay::RunsSheet;
    open_palette(wb->panes, host);
    EXPECT_FALSE(wb->panes.sheet_open());
}

// Two windows of one process: connecting one changes nothing that the other shows.
TEST_F(Connect, ConnectingOneWindowLeavesTheOtherAsItWas) {
    auto other = test::workbench_for(svc);
    // Copied before the connect, so the later check compares against the old text and not against
    // the live field.
    const std::string other_label = other->connection.label.str();
    launch(connect_service, *wb, host);
    host.run_workers();
    test::RecordingHooks hooks;
    // The other window is ticked first, while the connect's messages are still waiting in wb's
    // queue. Had the two shared a queue, this tick would take them and the checks on the other
    // window would fail.
    tick(*other, test::taken(*other), test::at(), hooks);
    tick(*wb, test::taken(*wb), test::at(), hooks);
    EXPECT_EQ(wb->connection.label, "connected · local service");
    EXPECT_TRUE(wb->connection.workspace);
    EXPECT_EQ(other->connection.label, other_label);
    EXPECT_FALSE(other->connection.workspace);
    EXPECT_EQ(other->handles.generation->load(), 0u);
}

}  // namespace
}  // namespace lw
