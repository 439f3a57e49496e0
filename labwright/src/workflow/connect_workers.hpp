// The two workers that open a connection: ConnectService and a saved job opened in read-only
// inspection. Both end, when they reach a job to show, as the job refresh pass on their thread.
#pragma once

#include <optional>
#include <string>

#include "core/environment.hpp"
#include "records/records.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {

struct ConnectInputs {
    WorkerLink link;  // captured: the generation set by the connect's purge
    FlagClaim mutation_busy;
    std::optional<std::string> inspected_job_id;
    bool read_only = false;
    EnvLookup env;  // for QUORVELIN_INSPECT_JOB_ID
};

// workspace.open, the first evidence page as raw JSON, "connected · local service", the runs
// history, the evidence lines, both caches, then one job to follow: the inspected one in
// read-only inspection, else the pending submission of this context. A failure of the client,
// the workspace, the first evidence page or the inspection id ends as "offline · {}".
// Releases mutation_busy once "connected" is posted (the rest only reads), or on the failure
// that ends it before.
void connect_worker(ConnectInputs in);

struct SavedJobInputs {
    WorkerLink link;  // captured: the generation set by the opening's purge
    std::string job_id;
};

// Follows the saved job, or reports that no client could be built. Holds no flag.
void saved_job_worker(SavedJobInputs in);

// One evidence reference as the connect road lists it:
// "{id} · {source_key} · {state} · {size_bytes} bytes · SHA {sha256}".
std::string evidence_line(const EvidenceRef& ref);

// 1 to 128 characters, each an ASCII hexadecimal digit.
bool is_bounded_hex_job_id(const std::string& id);

}  // namespace lw
