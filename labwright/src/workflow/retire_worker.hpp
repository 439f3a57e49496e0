// RetireWorkflow: sets the saved reviewed change aside, so that the next Create candidate
// starts a new record with a new key. The record is renamed, whole, to a kept copy beside the
// cache (retire_cache_file), never deleted and never read back as the current workflow.
//
// A change is retired only once nothing of it is in flight or unresolved: no job key without
// an answer, its job or a refusal for good (an acknowledgment that only a recovery can
// resolve), and no job of the change still running. A change whose paired simulation has
// ended is finished and retires at once; any other sets saved keys aside, so the user confirms
// it first: the first press posts the record it would retire, and the second retires only
// that record, unchanged. A record file that cannot be read is asked about, and kept aside
// whole, as that file (unreadable_record.hpp).
#pragma once

#include <optional>
#include <string>

#include "client/cache_files.hpp"
#include "client/service_client.hpp"
#include "client/workflow_cache.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {

struct RetireInputs {
    WorkerLink link;
    FlagClaim mutation_busy;
    std::optional<WorkflowCache> confirmed;  // the record the user confirmed setting aside
    std::optional<CacheFileIdentity> confirmed_unreadable = std::nullopt;  // or the record file that cannot be read
};

// Whether the change's last step has its answer: the paired simulation's job has ended, as the
// service reads it now. A record without that job, or a read that fails, is not finished.
bool change_finished(const ServiceClient& client, const WorkflowCache& cache);

// The step whose saved job key has no answer yet ("focused check", …): an acknowledgment only a
// recovery resolves, which refuses the retirement. None when every job key has its job or a
// refusal for good kept as its answer.
std::optional<std::string> unresolved_job_step(const WorkflowCache& cache);

// "Saved change retired to {kept file name}; Create candidate starts a new change", with what
// a failed flush of the folder after the rename leaves.
Shown retired_text(const RetiredCopy& kept);

void retire_worker(RetireInputs in);

}  // namespace lw
