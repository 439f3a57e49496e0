#include "core/refresh_pass.hpp"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "protocol/display_text.hpp"
#include "client/job_operations.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/number_text.hpp"
#include "protocol/utf8.hpp"

namespace lw {

Shown service_event_line(const Event& event) {
    Shown line = display_value(event.job_id) + " #" + shown_uint(event.sequence) + " " + display_value(event.kind.text()) + " · ";
    if (auto payload = write_indented_json(event.payload)) {
        // The writer's own line breaks; a line break inside a string is written escaped.
        for (char& c : *payload)
            if (c == '\n') c = ' ';
        line += display_json(*payload);
    } else {
        line += "Payload unavailable";
    }
    return line;
}

Shown job_identity_text(const Job& job) {
    return "context=" + display_value(job.context_id) + " · operation=" + display_value(job.operation) +
           " · source=" + display_value(job.source_hash) + " · environment=" + display_value(job.environment_hash);
}

namespace {

// The pass over one job, step by step. Every post is gated with the captured generation; a step
// that finds the generation moved says so, and the pass ends there.
class JobFollow {
public:
    JobFollow(const ServiceClient& client, const std::string& job_id, std::shared_ptr<MessageQueue> queue,
              std::shared_ptr<const GenerationCounter> generation, std::uint64_t captured)
        : client_(client), job_id_(job_id), queue_(std::move(queue)), generation_(std::move(generation)), captured_(captured) {}

    bool moved() const { return generation_->load() != captured_; }

    // job.get and what it tells: whether the job has finished, or nothing once the generation
    // has moved. A failed read is no finish. A refusal by the service is either for now (it
    // says a retry may help: the view keeps the job as last read) or for good (the view shows
    // the job as one the service no longer reports, and the pass asks less often); any other
    // failure shows the view as reconnecting.
    std::optional<bool> read_job() {
        Result<Job> job = get_job(client_, job_id_);
        Refused refused = Refused::no;
        if (!job && job.error().service) refused = job.error().service->retryable ? Refused::for_now : Refused::for_good;
        if (refused != Refused::no && refused != refused_before_ && !moved()) {
            // The service answered: the connection is there. The line is said once for a run of
            // refusals of one kind, not at every poll, so it does not overwrite later texts, and
            // it goes once the service reports the job again.
            const Shown id = display_value(job_id_);
            const Shown why = display_value(job.error().display());
            post(msg::connected());
            if (refused == Refused::for_now) {
                post(msg::JobReadRefused{job_id_, "The service refused a read of job " + id + " for now (" + why +
                                                      "); the window reads it again at the next poll"});
            } else {
                post(msg::JobView{job_id_, JobPhase::Unavailable, Ownership::Unreported, false});
                const Shown cap = shown_uint(static_cast<std::uint64_t>(refused_interval_cap.count()));
                post(msg::JobReadRefused{job_id_, "The service no longer reports job " + id + ": " + why +
                                                      "; the window asks again less often, at most every " + cap +
                                                      " s, until it does"});
            }
        }
        refused_before_ = refused;
        refused_for_good_ = refused == Refused::for_good ? refused_for_good_ + 1 : 0;
        if (refused != Refused::no) return false;
        if (!job) {
            if (!moved()) {
                post(msg::ConnectionLabel{ServiceLink::Reconnecting, "reconnecting · " + display_value(job.error().display())});
                post(msg::JobView{job_id_, JobPhase::Reconnecting, Ownership::Uncertain, false});
            }
            return false;
        }
        if (moved()) return std::nullopt;
        Job& j = job.value();
        post(msg::connected());
        post(msg::JobView{job_id_, job_phase_of(j.state), JobOwnership::parse(j.ownership_state), j.can_cancel, j.operation});
        post(msg::JobIdentityLine{job_id_, job_identity_text(j)});
        post(msg::JobWorkspace{job_id_, Workspace{j.context_id, j.source_hash, j.environment_hash, "job_snapshot", "none"}});
        if (j.result) post(msg::JobResult{job_id_, std::move(*j.result)});
        return job_state_finished(j.state);
    }

    // Whether the last read was refused for good: its events are not asked for either.
    bool refused_for_good() const { return refused_for_good_ > 0; }

    // The wait before the next poll: the refresh interval, doubled after each refusal for good
    // in a row beyond the first, up to refused_interval_cap.
    std::chrono::milliseconds next_wait() const {
        std::chrono::milliseconds wait = refresh_interval;
        for (std::uint32_t i = 1; i < refused_for_good_ && wait < refused_interval_cap; ++i) wait *= 2;
        return std::min<std::chrono::milliseconds>(wait, refused_interval_cap);
    }

    // The events after those already read, a page at a time; false once the generation has
    // moved. A failed page ends the paging unreported.
    bool read_events() {
        for (;;) {
            Result<EventPage> page = subscribe_job(client_, job_id_, after_sequence_);
            if (!page) return true;
            if (moved()) return false;
            // A page that does not move past the sequence asked would be asked for again and
            // again: stop paging (the next poll asks again from the same place).
            const bool advanced = page->next_sequence > after_sequence_;
            if (advanced) after_sequence_ = page->next_sequence;
            if (!post_events(page->events)) return false;
            if (!advanced || page->events.size() < event_page_limit) return true;
        }
    }

    // A finished job's last step: the workspace and the runs list, read once more.
    void refresh_after_finish() {
        if (Result<Workspace> ws = open_workspace(client_))
            post(msg::WorkspaceOpened{std::move(ws.value())});
        else
            post(msg::StatusLine{"Workspace refresh unavailable: " + display_value(ws.error().display()) +
                                 "; reconnect before a new action"});
        if (Result<JobPage> jobs = list_jobs(client_, std::nullopt, 20))
            post(msg::HistoryRefreshed{std::move(jobs.value())});
        else
            post(msg::HistoryError{"History refresh unavailable: " + display_value(jobs.error().display())});
    }

private:
    void post(UiMessage m) const { post_message(*queue_, *generation_, captured_, std::move(m)); }

    bool post_events(const std::vector<Event>& events) {
        for (const Event& e : events) {
            if (moved()) return false;
            post(msg::LiveEvent{e.job_id, e.sequence, e.kind, e.wall_time});
            post(msg::ServiceEventLine{service_event_line(e)});
        }
        return true;
    }

    const ServiceClient& client_;
    const std::string& job_id_;
    std::shared_ptr<MessageQueue> queue_;
    std::shared_ptr<const GenerationCounter> generation_;
    std::uint64_t captured_;
    enum class Refused : std::uint8_t { no, for_now, for_good };
    std::uint64_t after_sequence_ = 0;   // kept across the polls, so each event is read once
    Refused refused_before_ = Refused::no;  // how the service refused the last job.get
    std::uint32_t refused_for_good_ = 0;    // the job.gets in a row refused for good
};

}  // namespace

void refresh_job_view(const ServiceClient& client, const std::string& job_id, std::shared_ptr<MessageQueue> queue,
                      std::shared_ptr<const GenerationCounter> generation, std::uint64_t captured) {
    JobFollow follow(client, job_id, std::move(queue), std::move(generation), captured);
    for (;;) {
        if (follow.moved()) return;
        const std::optional<bool> finished = follow.read_job();
        if (!finished || (!follow.refused_for_good() && !follow.read_events())) return;
        if (*finished) return follow.refresh_after_finish();
        // A long wait is slept a refresh interval at a time, so a moved generation ends the
        // pass as soon as it would have at the usual pace.
        for (std::chrono::milliseconds left = follow.next_wait(); left.count() > 0; left -= refresh_interval) {
            std::this_thread::sleep_for(std::min(left, refresh_interval));
            if (follow.moved()) return;
        }
    }
}

}  // namespace lw
