#include "core/refresh_pass.hpp"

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

std::string service_event_line(const Event& event) {
    std::string line = display_value(event.job_id) + " #" + num::uint_text(event.sequence) + " " + display_value(event.kind.text()) + " · ";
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

std::string job_identity_text(const Job& job) {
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
    // has moved. A failed read is no finish: a refusal by the service shows the job as one the
    // service no longer reports, any other failure shows the view as reconnecting.
    std::optional<bool> read_job() {
        Result<Job> job = get_job(client_, job_id_);
        const bool refused = !job && job.error().service.has_value();
        if (refused && !refused_before_ && !moved()) {
            // The service answered: the connection is there and the job is not. The pass goes on
            // polling, so a job that the service reports again is followed again; the view and the
            // status line say it once, not at every poll, so they do not overwrite later texts.
            post(msg::ConnectionLabel{std::string(msg::connected_label)});
            post(msg::JobView{job_id_, JobPhase::Unavailable, Ownership::Unreported, false});
            post(msg::StatusLine{"The service no longer reports job " + display_value(job_id_) + ": " +
                                 display_value(job.error().display())});
        }
        refused_before_ = refused;
        if (refused) return false;
        if (!job) {
            if (!moved()) {
                post(msg::ConnectionLabel{"reconnecting · " + display_value(job.error().display())});
                post(msg::JobView{job_id_, JobPhase::Reconnecting, Ownership::Uncertain, false});
            }
            return false;
        }
        if (moved()) return std::nullopt;
        Job& j = job.value();
        post(msg::ConnectionLabel{std::string(msg::connected_label)});
        post(msg::JobView{job_id_, job_phase_of(j.state), JobOwnership::parse(j.ownership_state), j.can_cancel});
        post(msg::JobIdentityLine{job_id_, job_identity_text(j)});
        post(msg::JobWorkspace{job_id_, Workspace{j.context_id, j.source_hash, j.environment_hash, "job_snapshot", "none"}});
        if (j.result) post(msg::JobResult{job_id_, std::move(*j.result)});
        return job_state_finished(j.state);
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
    std::uint64_t after_sequence_ = 0;  // kept across the polls, so each event is read once
    bool refused_before_ = false;       // the last job.get was refused by the service
};

}  // namespace

void refresh_job_view(const ServiceClient& client, const std::string& job_id, std::shared_ptr<MessageQueue> queue,
                      std::shared_ptr<const GenerationCounter> generation, std::uint64_t captured) {
    JobFollow follow(client, job_id, std::move(queue), std::move(generation), captured);
    for (;;) {
        if (follow.moved()) return;
        const std::optional<bool> finished = follow.read_job();
        if (!finished || !follow.read_events()) return;
        if (*finished) return follow.refresh_after_finish();
        std::this_thread::sleep_for(refresh_interval);
    }
}

}  // namespace lw
