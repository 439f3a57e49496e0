// The lines that report a moment, read as the user reads them after each poll of the job on
// view against the scripted service: a refused read, for now or for good, and a run's end in
// Live, each gone once it is no longer true.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/apply.hpp"
#include "core/core_test_util.hpp"
#include "core/refresh_pass.hpp"
#include "fixtures.hpp"
#include "scripted_service.hpp"
#include "views/model/home/task_dock.hpp"
#include "views/model/overlay/status_lines.hpp"

namespace lw::test {
namespace {

namespace fx = fixtures;

constexpr const char* job_id = "d0b00001";

// What the window shows after one poll: the footer, the overlay's status lines 1 and 2 and the
// dock's line.
struct Shown {
    lw::Shown footer, line_1, line_2, dock;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{" << s.footer << " | " << s.line_1 << " | " << s.line_2 << " | " << s.dock << "}";
}

Json slice_pass() {
    Json j = fx::job(job_id, "succeeded");
    j["result"] = Json{{"check", "slice_preflight"}, {"outcome", "pass"}};
    return j;
}

// A Workbench as a submission leaves it, the service scripted around it, and the pass that
// follows the job run to its end, the view read after each poll.
class Followed : public ::testing::Test {
protected:
    ScriptedService svc;
    std::shared_ptr<Workbench> wb = fresh_workbench();
    RecordingHooks hooks;

    void SetUp() override {
        svc.answer("job.subscribe", Reply::ok(Json{{"events", Json::array()}, {"next_sequence", 0}, {"replay_available", true}}));
        svc.answer("workspace.open", Reply::ok(fx::workspace()));
        svc.answer("job.list", Reply::ok(fx::job_page()));
        wb->connection.link = ServiceLink::Connected;
        wb->connection.label = msg::connected_label;
        wb->connection.workspace = workspace();
    }

    void apply_queued() { tick(*wb, std::move(*take_all(*wb->handles.message_queue)), at(), hooks); }

    Shown shown() const {
        return {wb->connection.status_line.text(), overlay_status_line_1(wb->job, wb->panes), overlay_status_line_2(wb->workflow),
                home::lane_line(wb->connection, wb->job, wb->workflow)};
    }

    // Follows `id` until it finishes; what the view shows after each job.get. Each read is
    // applied when the next one reaches the service: the pass is waiting for its answer then,
    // so everything the read before posted is queued, and nothing else touches the Workbench.
    std::vector<Shown> follow(const std::string& id) {
        std::vector<Shown> after;
        bool first = true;
        std::mutex m;
        svc.on_request([&](const ReceivedRequest& r) {
            if (r.operation != "job.get") return;
            std::lock_guard lock(m);
            if (!first) {
                apply_queued();
                after.push_back(shown());
            }
            first = false;
        });
        refresh_job_view(ServiceClient(svc.socket_path(), "slice"), id, wb->handles.message_queue, wb->handles.generation,
                         wb->handles.generation->load());
        svc.on_request(nullptr);
        apply_queued();
        after.push_back(shown());
        return after;
    }
};

// A read refused once or three times, for now (busy, retryable) or for good (not_found), then
// answered (running, then the job's end): the refusal shows while it lasts, a retryable one
// leaves the job as last read, and the lines read again what they read before once the service
// answers.
TEST_F(Followed, ARefusedReadShowsWhileItLastsAndGoes) {
    struct Case {
        bool retryable;
        int refusals;
    };
    const lw::Shown submitted = "Reviewed preflight submitted as job " + display_value(job_id);
    const Shown running{submitted, "SELECTED JOB d0b00001 · running · owned", "No candidate created; service editing is explicit",
                        "No selected preflight job"};
    const Shown ended{submitted, "SELECTED JOB d0b00001 · succeeded · owned", "Slice preflight · Pass",
                      "Selected preflight job · succeeded"};
    const Shown for_now{"The service refused a read of job d0b00001 for now (busy: service busy, retry); the window reads "
                        "it again at the next poll",
                        running.line_1, running.line_2, running.dock};
    const Shown for_good{"The service no longer reports job d0b00001: not_found: job not found; the window asks again less "
                         "often, at most every 30 s, until it does",
                         "SELECTED JOB d0b00001 · unavailable · unreported", "Service job · Unavailable · terminal result unavailable",
                         "No selected preflight job"};
    for (const Case c : {Case{true, 1}, Case{true, 3}, Case{false, 1}, Case{false, 3}}) {
        SCOPED_TRACE(std::string(c.retryable ? "retryable " : "for good ") + std::to_string(c.refusals));
        wb = fresh_workbench();
        SetUp();
        apply_message(*wb, msg::JobView{job_id, JobPhase::Accepted, Ownership::CheckingService, false}, at(), hooks);
        apply_message(*wb, msg::StatusLine{submitted}, at(), hooks);
        svc.answer_once("job.get", Reply::ok(fx::job(job_id, "running")));
        for (int i = 0; i < c.refusals; ++i)
            svc.answer_once("job.get", c.retryable ? Reply::refuse("busy", "service busy, retry", true)
                                                   : Reply::refuse("not_found", "job not found"));
        svc.answer_once("job.get", Reply::ok(fx::job(job_id, "running")));
        svc.answer("job.get", Reply::ok(slice_pass()));

        std::vector<Shown> expected{running};
        for (int i = 0; i < c.refusals; ++i) expected.push_back(c.retryable ? for_now : for_good);
        expected.push_back(running);
        expected.push_back(ended);
        EXPECT_EQ(follow(job_id), expected);

        // Events are asked for while a read answers or is refused for now, not while the job is
        // refused for good.
        std::size_t subscribes = 0;
        for (const ReceivedRequest& r : svc.requests()) subscribes += r.operation == "job.subscribe";
        EXPECT_EQ(subscribes, static_cast<std::size_t>(c.retryable ? c.refusals + 3 : 3));
        svc.clear_log();
    }
}

// Something written over the refusal stays when the service answers again.
TEST_F(Followed, ALineWrittenOverTheRefusalStays) {
    svc.answer_once("job.get", Reply::refuse("busy", "service busy, retry", true));
    svc.answer("job.get", Reply::ok(slice_pass()));
    apply_message(*wb, msg::JobView{job_id, JobPhase::Running, Ownership::Owned, false}, at(), hooks);
    svc.on_request([&](const ReceivedRequest& r) {
        if (r.operation == "job.get" && svc.requests().size() > 1) {
            apply_queued();
            apply_message(*wb, msg::StatusLine{"Cancellation requested"}, at(), hooks);
        }
    });
    refresh_job_view(ServiceClient(svc.socket_path(), "slice"), job_id, wb->handles.message_queue, wb->handles.generation,
                     wb->handles.generation->load());
    svc.on_request(nullptr);
    apply_queued();
    EXPECT_EQ(wb->connection.status_line.text(), "Cancellation requested");
}

// Two workflow jobs in a row watched in Live: the first one's end is said until the window
// follows the second, and the footer then reads what it read before that end.
TEST_F(Followed, ARunsEndGoesWhenTheWindowFollowsTheNextJob) {
    const std::string ended = "The run ended (succeeded); its recording opens in Replay when one was kept.";
    const lw::Shown before = "Candidate committed c1 · source landing remains separate";
    wb->connection.status_line.say(before);
    for (const char* id : {"0f02", "0f03"}) {
        SCOPED_TRACE(id);
        wb->scenes.view_mode = Mode::Live;
        svc.answer_once("job.get/" + std::string(id), Reply::ok(fx::job(id, "running")));
        svc.answer("job.get/" + std::string(id), Reply::ok(fx::job(id, "succeeded")));
        const std::vector<Shown> after = follow(id);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0].footer, before);
        EXPECT_EQ(after[0].line_1, "SELECTED JOB " + std::string(id) + " · running · owned");
        EXPECT_EQ(after[1].footer, ended);
        EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    }
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"load_run_scene 0f02", "merge_runs_page replace 1", "auto_load_run",
                                                     "load_run_scene 0f03", "merge_runs_page replace 1", "auto_load_run"}));
}

}  // namespace
}  // namespace lw::test
