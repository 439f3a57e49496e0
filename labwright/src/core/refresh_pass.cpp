#include "core/refresh_pass.hpp"

#include <thread>

#include "client/job_operations.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/number_text.hpp"
#include "protocol/utf8.hpp"

namespace lw {

std::string service_event_line(const Event& event) {
    std::string line = utf8::isolated(event.job_id) + " #" + num::uint_text(event.sequence) + " " + utf8::isolated(event.kind) + " · ";
    if (auto payload = write_indented_json(event.payload)) line += *payload;
    else line += "Payload unavailable";
    return line;
}

std::string job_identity_text(const Job& job) {
    return "context=" + utf8::isolated(job.context_id) + " · operation=" + utf8::isolated(job.operation) +
           " · source=" + utf8::isolated(job.source_hash) + " · environment=" + utf8::isolated(job.environment_hash);
}

void refresh_job_view(const ServiceClient& client, const std::string& job_id, std::shared_ptr<MessageQueue> queue,
                      std::shared_ptr<GenerationCounter> generation, std::uint64_t captured) {
    const auto moved = [&] { return generation->load() != captured; };
    const auto post = [&](UiMessage m) { post_message(*queue, *generation, captured, std::move(m)); };
    std::uint64_t after_sequence = 0;
    for (;;) {
        if (moved()) return;
        bool finished = false;
        Result<Job> job = get_job(client, job_id);
        if (!job) {
            if (!moved()) {
                post(msg::ConnectionLabel{"reconnecting · " + utf8::isolated(job.error().display())});
                post(msg::JobView{job_id, JobPhase::Reconnecting, Ownership::Uncertain, false});
            }
        } else {
            if (moved()) return;
            Job& j = job.value();
            post(msg::ConnectionLabel{"connected · local service"});
            post(msg::JobView{job_id, job_phase_of(j.state), JobOwnership::parse(j.ownership_state), j.can_cancel});
            post(msg::JobIdentityLine{job_id, job_identity_text(j)});
            post(msg::JobWorkspace{job_id, Workspace{j.context_id, j.source_hash, j.environment_hash, "job_snapshot", "none"}});
            if (j.result) post(msg::JobResult{job_id, std::move(*j.result)});
            finished = job_state_finished(j.state);
        }

        for (;;) {
            Result<EventPage> page = subscribe_job(client, job_id, after_sequence);
            if (!page) break;
            if (moved()) return;
            // A page that does not move past the sequence asked would be asked for again and
            // again: stop paging (the next poll asks again from the same place).
            const bool advanced = page->next_sequence > after_sequence;
            if (advanced) after_sequence = page->next_sequence;
            for (const Event& e : page->events) {
                if (moved()) return;
                post(msg::LiveEvent{e.job_id, e.sequence, e.kind, e.wall_time});
                post(msg::ServiceEventLine{service_event_line(e)});
            }
            if (!advanced || page->events.size() < event_page_limit) break;
        }

        if (finished) {
            if (Result<Workspace> ws = open_workspace(client))
                post(msg::WorkspaceOpened{std::move(ws.value())});
            else
                post(msg::StatusLine{"Workspace refresh unavailable: " + utf8::isolated(ws.error().display()) +
                                     "; reconnect before a new action"});
            if (Result<JobPage> jobs = list_jobs(client, std::nullopt, 20))
                post(msg::HistoryRefreshed{std::move(jobs.value())});
            else
                post(msg::HistoryError{"History refresh unavailable: " + utf8::isolated(jobs.error().display())});
            return;
        }
        std::this_thread::sleep_for(refresh_interval);
    }
}

}  // namespace lw
