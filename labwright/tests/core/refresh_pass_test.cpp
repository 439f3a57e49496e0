/*
 * Runs refresh_job_view against a scripted service on a socket and checks both sides of it: the
 * requests that reach the service, with their order and spacing, and the messages left in the
 * queue. A test first scripts answers, then runs the pass to its end, and only then reads the
 * recorded requests, their times and the queued batch. The pass blocks its caller, so tests that
 * move the generation start it on another thread. Waits are real sleeps, which is why the time
 * checks are ranges rather than exact values. One test goes on to feed the batch to a Workbench,
 * and the last checks the text of a single event line.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "fixtures.hpp"
#include "core_test_util.hpp"
#include "core/refresh_pass.hpp"
#include "scripted_service.hpp"

namespace lw {
namespace {

using test::kind_name;
using test::Reply;
using namespace std::chrono_literals;
namespace fx = test::fixtures;

// Only the sequence and the payload vary; job id, kind and wall time are fixed because the tests
// compare whole event lines such as "0a1b #0 progress".
Json event_json(std::uint64_t sequence, Json payload = Json{{"n", 1}}) {
    return Json{{"sequence", sequence}, {"job_id", "0a1b"}, {"kind", "progress"}, {"payload", std::move(payload)},
                {"wall_time", 5.0}};
}

// next_sequence is one past the last event, so it is the cursor for the following read: page_of(0,
// 50) holds events 0 to 49 and gives 50. A count of zero gives an empty page that leaves the
// cursor at first.
Json page_of(std::uint64_t first, std::size_t count) {
    Json events = Json::array();
    for (std::size_t i = 0; i < count; ++i) events.push_back(event_json(first + i));
    return Json{{"events", events}, {"next_sequence", first + count}, {"replay_available", true}};
}

// Adds a result to a succeeded job. Tests that expect no JobResult message use fx::job directly
// instead.
Json finished_job(Json result = Json{{"check", "slice_preflight"}}) {
    Json j = fx::job("0a1b", "succeeded");
    j["result"] = std::move(result);
    return j;
}


class RefreshPass : public ::testing::Test {
protected:
    // Must stay ahead of client: members are built in declaration order, and client takes its
    // socket path from svc.
    test::ScriptedService svc;
    ServiceClient client{svc.socket_path(), "slice"};
    std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    // Starts at the same 7 that run() passes, so the pass counts as current until a test moves the
    // counter. Being nonzero, it also shows in the batch that messages carry the pass's generation
    // and not a default.
    std::shared_ptr<GenerationCounter> generation = std::make_shared<GenerationCounter>(7);

    // Guards times while requests are being recorded. The tests read the list without it, but only
    // after run() has returned.
    std::mutex times_mutex;
    std::vector<std::pair<std::string, SteadyClock::time_point>> times;

    void SetUp() override {
        svc.on_request([this](const test::ReceivedRequest& r) {
            std::lock_guard lock(times_mutex);
            times.emplace_back(r.operation, SteadyClock::now());
        });
        // Standing answers for what a test does not script itself. A later answer() for the same
        // operation replaces the standing one, and answer_once() entries are used up before it.
        // There is none for job.get, so each test has to supply it.
        svc.answer("workspace.open", Reply::ok(fx::workspace()));
        svc.answer("job.list", Reply::ok(fx::job_page()));
        svc.answer("job.subscribe", Reply::ok(page_of(0, 0)));
    }

    // Blocks until the pass ends, so the scripted job must reach a finished phase or another
    // thread must move the generation.
    void run() { refresh_job_view(client, "0a1b", queue, generation, 7); }

    // Moves the whole batch out of the queue, so a test calls this once and keeps what it needs.
    std::vector<QueuedMessage> taken() { return std::move(*take_all(*queue)); }

    std::vector<std::string> kinds(const std::vector<QueuedMessage>& batch) {
        std::vector<std::string> out;
        for (const auto& e : batch) out.push_back(kind_name(e.message));
        return out;
    }
    std::vector<std::string> operations() {
        std::vector<std::string> out;
        for (const auto& r : svc.requests()) out.push_back(r.operation);
        return out;
    }
};

TEST_F(RefreshPass, FinishedJobIsReadOnceThenWorkspaceAndHistory) {
    svc.answer("job.get", Reply::ok(finished_job()));
    // A page of one event is not full, so one job.subscribe is enough before the pass goes on to
    // the workspace.
    svc.answer_once("job.subscribe", Reply::ok(page_of(0, 1)));
    const auto start = SteadyClock::now();
    run();
    // Another polling wait would add 500 ms, so staying under 450 ms shows that the pass left
    // straight after its reads.
    EXPECT_LT(SteadyClock::now() - start, 450ms);  // no wait after the last read
    EXPECT_EQ(operations(), (std::vector<std::string>{"job.get", "job.subscribe", "workspace.open", "job.list"}));
    EXPECT_EQ(svc.requests()[1].value["payload"]["after_sequence"], 0);

    const auto batch = taken();
    // The order follows the requests: the first five messages come from job.get, the next two from
    // the single event, which is posted both as data and as a text line, and the last two from
    // workspace.open and job.list.
    EXPECT_EQ(kinds(batch), (std::vector<std::string>{"ConnectionLabel", "JobView", "JobIdentityLine", "JobWorkspace",
                                                      "JobResult", "LiveEvent", "ServiceEventLine", "WorkspaceOpened",
                                                      "HistoryRefreshed"}));
    for (const auto& e : batch) EXPECT_EQ(e.generation, 7u);
    EXPECT_EQ(std::get<msg::ConnectionLabel>(batch[0].message).text, "connected · local service");
    const auto& view = std::get<msg::JobView>(batch[1].message);
    EXPECT_EQ(view.job_id, "0a1b");
    EXPECT_EQ(job_phase_text(view.phase), "succeeded");
    EXPECT_TRUE(view.ownership.is(Ownership::Owned));
    EXPECT_TRUE(view.can_cancel);
    EXPECT_EQ(std::get<msg::JobIdentityLine>(batch[2].message).text,
              "context=slice · operation=slice_preflight · source=s1 · environment=e1");
    const auto& ws = std::get<msg::JobWorkspace>(batch[3].message).workspace;
    // This workspace is built from the job and marked job_snapshot. The one the service opens
    // follows as WorkspaceOpened, so a reader taking messages in order ends with the latter.
    EXPECT_EQ(ws, (Workspace{"slice", "s1", "e1", "job_snapshot", "none"}));
    EXPECT_EQ(std::get<msg::JobResult>(batch[4].message).result, (Json{{"check", "slice_preflight"}}));
    const auto& live = std::get<msg::LiveEvent>(batch[5].message);
    EXPECT_EQ(live.sequence, 0u);
    EXPECT_EQ(live.wall_time, 5.0);
    // The three spaces are what an indented dump leaves when its line break is turned into a
    // space: one for the break and two for the indent.
    EXPECT_EQ(std::get<msg::ServiceEventLine>(batch[6].message).text, "0a1b #0 progress · {   \"n\": 1 }");
}

TEST_F(RefreshPass, RunningJobIsPolledEveryHalfSecondUntilItFinishes) {
    Json running = fx::job("0a1b", "running");
    // Two running answers and a standing failed one make three cycles. The cycle that finds the
    // job failed still reads its events before the pass closes with workspace and history.
    svc.answer_once("job.get", Reply::ok(running));
    svc.answer_once("job.get", Reply::ok(running));
    svc.answer("job.get", Reply::ok(fx::job("0a1b", "failed")));
    run();
    EXPECT_EQ(operations(), (std::vector<std::string>{"job.get", "job.subscribe", "job.get", "job.subscribe", "job.get",
                                                      "job.subscribe", "workspace.open", "job.list"}));
    std::vector<SteadyClock::time_point> gets;
    for (const auto& [op, t] : times)
        if (op == "job.get") gets.push_back(t);
    ASSERT_EQ(gets.size(), 3u);
    for (std::size_t i = 1; i < gets.size(); ++i) {
        // Times are taken where the requests arrive, so a gap can come out slightly under the 500
        // ms interval; the upper bound leaves a second for a busy machine.
        EXPECT_GE(gets[i] - gets[i - 1], 490ms);
        EXPECT_LT(gets[i] - gets[i - 1], 1500ms);
    }
    // No JobResult for a job without a result.
    for (const auto& e : taken()) EXPECT_FALSE(std::holds_alternative<msg::JobResult>(e.message));
    // The pass has ended: nothing more reaches the service.
    std::this_thread::sleep_for(700ms);
    // Three cycles of two requests and the two closing reads make 8. The sleep before this is
    // longer than one interval, so a further cycle would have shown up.
    EXPECT_EQ(svc.requests().size(), 8u);
}

TEST_F(RefreshPass, FullEventPageIsFollowedAtOnceByTheNextOne) {
    svc.answer("job.get", Reply::ok(finished_job()));
    svc.answer("job.subscribe", Reply::respond_with([](const test::ReceivedRequest& r) {
        const std::uint64_t after = r.value["payload"]["after_sequence"].get<std::uint64_t>();
        // Events 0 to 49 fill a page of 50. The next page holds 49, events 50 to 98, and being
        // short it ends the reading without a third request.
        const Json page = after == 0 ? page_of(0, 50) : after == 50 ? page_of(50, 49) : page_of(after, 0);
        return Json{{"protocol_version", 1}, {"request_id", r.request_id}, {"ok", true}, {"result", page}};
    }));
    run();
    std::vector<std::uint64_t> afters;
    for (const auto& r : svc.requests())
        if (r.operation == "job.subscribe") afters.push_back(r.value["payload"]["after_sequence"].get<std::uint64_t>());
    // The second cursor is 50, the next_sequence of the first page, not 49, the number of its last
    // event.
    EXPECT_EQ(afters, (std::vector<std::uint64_t>{0, 50}));
    std::vector<SteadyClock::time_point> subs;
    for (const auto& [op, t] : times)
        if (op == "job.subscribe") subs.push_back(t);
    ASSERT_EQ(subs.size(), 2u);
    // Below the 500 ms interval, so the second page cannot have waited for another cycle.
    EXPECT_LT(subs[1] - subs[0], 400ms);
    std::size_t lines = 0;
    for (const auto& e : taken()) lines += std::holds_alternative<msg::ServiceEventLine>(e.message);
    // 50 + 49 events, one line for each: nothing is lost or doubled where the pages meet.
    EXPECT_EQ(lines, 99u);
}

TEST_F(RefreshPass, EventsAreReadOncePerPassAcrossCycles) {
    svc.answer_once("job.get", Reply::ok(fx::job("0a1b", "running")));
    svc.answer("job.get", Reply::ok(fx::job("0a1b", "canceled")));
    // The cursor outlives a cycle: this page moves it to 3, and the second cycle asks from there.
    // That second read is refused, but the job is already canceled by then, so the pass ends
    // without asking again.
    svc.answer_once("job.subscribe", Reply::ok(page_of(0, 3)));
    svc.answer_once("job.subscribe", Reply::refuse("busy", "later"));
    svc.answer("job.subscribe", Reply::ok(page_of(3, 0)));
    run();
    std::vector<std::uint64_t> afters;
    for (const auto& r : svc.requests())
        if (r.operation == "job.subscribe") afters.push_back(r.value["payload"]["after_sequence"].get<std::uint64_t>());
    EXPECT_EQ(afters, (std::vector<std::uint64_t>{0, 3}));
}

TEST_F(RefreshPass, FailedReadsShowReconnectingAndKeepPolling) {
    svc.answer_once("job.get", Reply::lost());
    svc.answer("job.get", Reply::ok(fx::job("0a1b", "succeeded")));
    // Both closing reads are refused to show that they are independent: a refused workspace does
    // not keep the history from being asked for.
    svc.answer("workspace.open", Reply::refuse("stale_source", "moved"));
    svc.answer("job.list", Reply::refuse("busy", "try later"));
    run();
    const auto batch = taken();
    // Needed before the fixed indexes below, which reach for the first two and the last two
    // messages.
    ASSERT_GE(batch.size(), 2u);
    // rfind with position 0 tests for a prefix; the rest of the label is left open because it
    // depends on how the connection failed.
    EXPECT_EQ(std::get<msg::ConnectionLabel>(batch[0].message).text.str().rfind("reconnecting · ", 0), 0u);
    const auto& view = std::get<msg::JobView>(batch[1].message);
    EXPECT_EQ(job_phase_text(view.phase), "reconnecting");
    EXPECT_EQ(view.ownership.text(), "uncertain");
    // While the job's state is uncertain, cancelling is not offered, whereas the job read normally
    // in the first test has can_cancel set.
    EXPECT_FALSE(view.can_cancel);
    EXPECT_EQ(std::get<msg::StatusLine>(batch[batch.size() - 2].message).text,
              "Workspace refresh unavailable: stale_source: moved; reconnect before a new action");
    EXPECT_EQ(std::get<msg::HistoryError>(batch.back().message).text, "History refresh unavailable: busy: try later");
}

// The service refuses the job for good: the connection is there, the job is shown as
// unavailable, said once however often it is refused, asked for alone and less and less often,
// and followed again once the service reports it.
TEST_F(RefreshPass, ARefusalForGoodShowsTheJobUnavailableAndSlowsThePolling) {
    // Refused without the retryable flag, which is what marks a refusal as one for good.
    for (int i = 0; i < 3; ++i) svc.answer_once("job.get", Reply::refuse("unknown_job", "no such job"));
    svc.answer("job.get", Reply::ok(fx::job("0a1b", "succeeded")));
    run();
    // Only these four message kinds are collected, in queue order, so a repeated label or refusal,
    // or a stray status line, breaks the comparison below while events and results do not matter.
    std::vector<std::string> seen;
    for (const auto& e : taken()) {
        if (const auto* label = std::get_if<msg::ConnectionLabel>(&e.message)) seen.push_back("label " + label->text.str());
        if (const auto* view = std::get_if<msg::JobView>(&e.message))
            seen.push_back("view " + std::string(job_phase_text(view->phase)) + " " + std::string(view->ownership.text()));
        if (const auto* line = std::get_if<msg::StatusLine>(&e.message)) seen.push_back("status " + line->text.str());
        if (const auto* line = std::get_if<msg::JobReadRefused>(&e.message)) seen.push_back("refused " + line->job_id + " " + line->text.str());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"label connected · local service", "view unavailable unreported",
                                              "refused 0a1b The service no longer reports job 0a1b: unknown_job: no such job; "
                                              "the window asks again less often, at most every 30 s, until it does",
                                              "label connected · local service", "view succeeded owned"}));
    // No job.subscribe follows the three refused reads; events are asked for only once job.get
    // succeeds.
    EXPECT_EQ(operations(), (std::vector<std::string>{"job.get", "job.get", "job.get", "job.get", "job.subscribe",
                                                      "workspace.open", "job.list"}));
    // The waits after the refusals: 0.5, 1 and 2 s.
    std::vector<SteadyClock::time_point> gets;
    for (const auto& [op, t] : times)
        if (op == "job.get") gets.push_back(t);
    ASSERT_EQ(gets.size(), 4u);
    for (std::size_t i = 1; i < gets.size(); ++i) {
        const auto wait = refresh_interval * (1 << (i - 1));
        // The shift doubles the interval for each refusal in a row, so the third gap must lie
        // between about 2 and 3 s.
        EXPECT_GE(gets[i] - gets[i - 1], wait - 10ms) << i;
        EXPECT_LT(gets[i] - gets[i - 1], wait + 1000ms) << i;
    }
}

// A refusal the service calls retryable is one for now: the view keeps the job as last read,
// the events are still read, and the pace stays.
TEST_F(RefreshPass, ARetryableRefusalIsSaidForNowAndKeepsThePace) {
    // The third argument marks the refusal as retryable; code and message alone would not tell the
    // two kinds apart.
    svc.answer_once("job.get", Reply::refuse("busy", "service busy, retry", true));
    svc.answer_once("job.get", Reply::refuse("busy", "service busy, retry", true));
    svc.answer("job.get", Reply::ok(fx::job("0a1b", "succeeded")));
    run();
    std::vector<std::string> seen;
    for (const auto& e : taken()) seen.push_back(kind_name(e.message));
    // Only the opening three kinds are pinned. A refusal for good has a JobView in second place;
    // here none is posted, which leaves the earlier view standing.
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3),
              (std::vector<std::string>{"ConnectionLabel", "JobReadRefused", "ConnectionLabel"}));
    EXPECT_EQ(operations(), (std::vector<std::string>{"job.get", "job.subscribe", "job.get", "job.subscribe", "job.get",
                                                      "job.subscribe", "workspace.open", "job.list"}));
}

// The longest wait is bounded, and slept in steps: a moved generation ends it at the usual pace.
TEST(RefreshWait, ALongWaitEndsSoonAfterTheGenerationMoves) {
    test::ScriptedService svc;
    svc.answer("job.get", Reply::refuse("not_found", "job not found"));
    auto queue = std::make_shared<MessageQueue>();
    auto generation = std::make_shared<GenerationCounter>(1);
    // Declared after everything the lambda captures by reference: the future of std::async blocks
    // in its destructor, so the pass has ended before those objects go.
    auto pass = std::async(std::launch::async, [&] {
        refresh_job_view(ServiceClient(svc.socket_path(), "slice"), "0a1b", queue, generation, 1);
    });
    // With waits of 0.5, 1 and 2 s the fourth request comes after about 3.5 s; the loop gives up
    // after 6 s.
    for (int i = 0; i < 600 && svc.requests().size() < 4; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(svc.requests().size(), 4u);  // now in the 4 s wait
    generation->fetch_add(1);
    // 1.5 s is well short of the 4 s wait, so the pass can be ready only if it noticed the move in
    // the middle of the wait.
    EXPECT_EQ(pass.wait_for(1500ms), std::future_status::ready);
}

TEST_F(RefreshPass, MovedGenerationEndsThePassSilently) {
    svc.answer("job.get", Reply::ok(fx::job("0a1b", "running")));
    auto pass = std::async(std::launch::async, [this] { run(); });
    // Lets the first cycle, one job.get and one job.subscribe, reach the service before the
    // generation moves; gives up after about a second.
    for (int i = 0; i < 200 && svc.requests().size() < 2; ++i) std::this_thread::sleep_for(5ms);
    generation->fetch_add(1);
    ASSERT_EQ(pass.wait_for(2s), std::future_status::ready);
    const std::size_t seen = svc.requests().size();
    // Leaves room for one more cycle of two requests that may have begun before the move was
    // noticed.
    EXPECT_LE(seen, 4u);
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(svc.requests().size(), seen);
    // Whatever was posted belongs to the old generation; nothing came after the move.
    for (const auto& e : taken()) EXPECT_EQ(e.generation, 7u);
}

TEST_F(RefreshPass, FinishedJobWithHundredsOfEventsStillReachesTheView) {
    // Read back to back over the socket, the events of a finished job outrun the pump; the
    // queue's bound must drop event lines, not the job's only view and result.
    svc.answer("job.get", Reply::ok(finished_job(Json{{"check", "focused_check"}, {"outcome", "pass"}})));
    svc.answer("job.subscribe", Reply::respond_with([](const test::ReceivedRequest& r) {
        const std::uint64_t after = r.value["payload"]["after_sequence"].get<std::uint64_t>();
        // Cursors 0, 50 and so on up to 250 each get a full page, six pages or 300 events in all;
        // cursor 300 gets an empty page, which ends the reading.
        const Json page = page_of(after, after < 300 ? 50 : 0);
        return Json{{"protocol_version", 1}, {"request_id", r.request_id}, {"ok", true}, {"result", page}};
    }));
    // The counter is shared by the whole process, so only its growth during this run says
    // anything.
    const std::uint64_t lost_before = lost_event_lines.load();
    run();
    // Nothing takes messages while run() blocks this thread, so the queue has to overflow.
    EXPECT_GT(lost_event_lines.load(), lost_before);

    auto wb = test::fresh_workbench();
    // A fresh Workbench starts at generation 0, while the batch is stamped 7; the two have to
    // match for the messages to count as current.
    wb->handles.generation->store(7);
    test::RecordingHooks hooks;
    tick(*wb, taken(), test::at(), hooks);
    EXPECT_TRUE(wb->job.view_loaded);
    EXPECT_EQ(job_phase_text(wb->job.phase), "succeeded");
    EXPECT_EQ(wb->workflow.status, "Focused check · Pass");
    EXPECT_TRUE(wb->job.selected_result);
    EXPECT_EQ(wb->connection.workspace, (Workspace{"slice", "s1", "e1", "tracked", "local"}));
    EXPECT_FALSE(wb->job.service_log_lines.empty());
    // Event 299 is the last of the 300, so the newest line has to survive the dropping.
    EXPECT_EQ(wb->job.service_log_lines.back(), "0a1b #299 progress · {   \"n\": 1 }");
}

TEST(ServiceEventLine, PayloadUnavailableWhenItCannotBeWritten) {
    Event e;
    e.job_id = "j";
    e.sequence = 12;
    e.kind = "log";
    // The byte 0xFF cannot occur in UTF-8, so this string has no JSON text and the fixed words
    // stand in for it.
    e.payload = "bad \xFF";
    EXPECT_EQ(service_event_line(e), "j #12 log · Payload unavailable");
    // A null payload is a proper JSON value and is written as such, unlike one that cannot be
    // written.
    e.payload = nullptr;
    EXPECT_EQ(service_event_line(e), "j #12 log · null");
}

}  // namespace
}  // namespace lw
