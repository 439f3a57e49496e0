// The two workers that open a connection: ConnectService and a saved job opened in read-only
// inspection. Both end, when they reach a job to show, as the job refresh pass on their thread.
#pragma once

#include <optional>
#include <string>

#include "core/environment.hpp"
#include "records/records.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {

// How the connect posts what it reads after "connected": gated by the connection's generation,
// which only the next connect moves, so a submission pressed meanwhile does not void it.
struct ConnectionLink {
    std::shared_ptr<MessageQueue> queue;
    std::shared_ptr<const GenerationCounter> generation;  // the Workbench's connection_generation
    std::uint64_t captured = 0;

    void post(UiMessage message) const { post_connection_message(*queue, *generation, captured, std::move(message)); }
};

struct ConnectInputs {
    WorkerLink link;  // captured: the generation set by the connect's purge
    FlagClaim mutation_busy;
    std::optional<std::string> inspected_job_id;
    bool read_only = false;
    EnvLookup env;  // for QUORVELIN_INSPECT_JOB_ID
    // The job on view that the service may still be running (a writable window follows it).
    std::optional<std::string> shown_job_id;
    // False while the view waits on a step of its own without a job: the pending job stays unfollowed.
    bool pending_may_follow = true;
    ConnectionLink reads;  // captured: the connection generation set by the connect
};

// workspace.open, the first evidence page as raw JSON, "connected · local service", the runs
// history, the evidence lines, both caches, then one job to follow: the inspected one in
// read-only inspection, else the job on view while the service may still run it, else the
// pending submission of this context (unless the view waits on an unresolved acknowledgment). A failure of the client, the workspace, the first
// evidence page or the inspection id ends as "offline · {}". Releases mutation_busy once
// "connected" is posted, or on the failure that ends it before. What it reads after
// "connected" goes through `reads`; the job it follows is the view's, so a job that a later
// press puts on view takes its place (that job's own worker follows it).
void connect_worker(ConnectInputs in);

struct SavedJobInputs {
    WorkerLink link;  // captured: the generation set by the opening's purge
    std::string job_id;
};

// Follows the saved job, or reports that no client could be built. Holds no flag.
void saved_job_worker(SavedJobInputs in);

// One evidence reference as the connect road lists it:
// "{id} · {source_key} · {state} · {size_bytes} bytes · SHA {sha256}".
Shown evidence_line(const EvidenceRef& ref);

// 1 to 128 characters, each an ASCII hexadecimal digit.
bool is_bounded_hex_job_id(const std::string& id);

}  // namespace lw
