#include "workflow/connect_workers.hpp"

#include "protocol/display_text.hpp"
#include "client/cache_files.hpp"
#include "client/evidence_operations.hpp"
#include "client/job_operations.hpp"
#include "client/pending.hpp"
#include "client/workflow_cache.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/number_text.hpp"
#include "protocol/utf8.hpp"

namespace lw {

namespace {

// A cache file read once per connect: a path that cannot be found fails like the load.
template <class Record>
Result<std::optional<Record>> load_cache(Result<std::string> path,
                                         Result<std::optional<Record>> (*load)(const std::string&)) {
    if (!path) return path.error();
    return load(path.value());
}

// Either cache as the window holds it: a failure counts as no cache.
template <class Record>
std::optional<Record> cache_or_none(const Result<std::optional<Record>>& loaded) {
    return loaded ? loaded.value() : std::nullopt;
}

// The end of a connect that could not be made: the flag first, then the label.
void go_offline(ConnectInputs& in, const ClientError& error) {
    in.mutation_busy.release();
    if (in.link.current()) in.link.post(msg::ConnectionLabel{ServiceLink::Offline, "offline · " + error_text(error)});
}

// The status line of a read-only window while it shows `job_id`.
msg::StatusLine inspecting(const std::string& job_id) {
    return msg::StatusLine{"Read-only inspection of explicitly selected service job " + display_value(job_id)};
}

}  // namespace

Shown evidence_line(const EvidenceRef& ref) {
    return display_value(ref.id) + " · " + display_value(ref.source_key) + " · " + display_value(ref.state) +
           " · " + shown_uint(ref.size_bytes) + " bytes · SHA " + display_value(ref.sha256);
}

bool is_bounded_hex_job_id(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    for (const char c : id) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

void connect_worker(ConnectInputs in) {
    Result<ServiceClient> client = in.link.client();
    if (!client) return go_offline(in, client.error());
    Result<Workspace> workspace = open_workspace(client.value());
    if (!workspace) return go_offline(in, workspace.error());
    if (!in.link.current()) return in.mutation_busy.release();
    const Workspace ws = workspace.value();
    in.link.post(msg::WorkspaceOpened{ws});

    Result<Json> first_page = list_evidence_first_page(client.value());
    if (!first_page) return go_offline(in, first_page.error());
    if (!in.link.current()) return in.mutation_busy.release();
    Result<std::string> page_text = write_compact_json(first_page.value());
    if (!page_text) return go_offline(in, page_text.error());
    in.link.post(msg::EvidencePageText{display_value(page_text.value())});
    in.link.post(msg::connected());
    in.mutation_busy.release();

    if (Result<JobPage> jobs = list_jobs(client.value(), std::nullopt, 20))
        in.reads.post(msg::HistoryPage{std::move(jobs.value())});
    else
        in.reads.post(msg::HistoryError{"Service history unavailable: " + error_text(jobs.error())});

    if (Result<EvidencePage> evidence = list_evidence(client.value(), 0, 20)) {
        std::vector<Shown> lines;
        for (const EvidenceRef& ref : evidence->items) lines.push_back(evidence_line(ref));
        in.reads.post(msg::EvidenceLines{std::move(lines)});
    } else {
        in.reads.post(msg::EvidenceLines{{"Service artifacts unavailable: " + error_text(evidence.error())}});
    }

    const Result<std::optional<Pending>> pending = load_cache(pending_cache_path(), load_pending);
    in.reads.post(msg::CachesLoaded{cache_or_none(pending),
                                    cache_or_none(load_cache(workflow_cache_path(), load_workflow_cache))});

    std::optional<std::string> job_id = in.inspected_job_id;
    if (!job_id && in.env) job_id = in.env("QUORVELIN_INSPECT_JOB_ID");
    if (in.read_only && job_id) {
        if (!is_bounded_hex_job_id(*job_id))
            return go_offline(in, ClientError::make(ErrorKind::other,
                                                    "QUORVELIN_INSPECT_JOB_ID must be a bounded hex job ID"));
        in.link.post(inspecting(*job_id));
        in.link.follow_job(client.value(), *job_id);
        return;
    }

    // The pending road: a preflight submission of this context is followed again, unless the
    // window shows a job of its own that the service may still be running, or an unresolved
    // acknowledgment that the pending job would hide.
    std::optional<std::string> follow = in.shown_job_id;
    if (!pending) {
        in.reads.post(msg::StatusLine{"Pending cache unavailable: " + error_text(pending.error())});
    } else if (const std::optional<Pending>& p = pending.value(); p && p->context_id == ws.context_id) {
        if (p->source_hash != ws.source_hash || p->environment_hash != ws.environment_hash)
            in.reads.post(msg::StatusLine{"Stale source or environment: prior job remains inspectable; review and "
                                          "reapprove before another submission"});
        if (!follow && in.pending_may_follow) follow = p->job_id;
    } else if (p) {
        in.reads.post(msg::StatusLine{"Pending job belongs to a different context; open that context to inspect it"});
    }
    if (follow) in.link.follow_job(client.value(), *follow);
}

void saved_job_worker(SavedJobInputs in) {
    Result<ServiceClient> client = in.link.client();
    if (!client) {
        in.link.post(msg::ConnectionLabel{ServiceLink::Unavailable, "unavailable · reconnect to the local service"});
        in.link.post(msg::JobPhase{JobPhase::Unavailable});
        in.link.post(msg::StatusLine{"Unable to inspect saved job: " + error_text(client.error()) +
                                     ". Reconnect and select it again."});
        return;
    }
    // The status line names the job the window shows now, not the one it was opened for.
    in.link.post(inspecting(in.job_id));
    in.link.follow_job(client.value(), in.job_id);
}

}  // namespace lw
