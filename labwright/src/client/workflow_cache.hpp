// The workflow cache: the operation keys and service identifiers of one reviewed change, so a
// step whose answer was lost is replayed with its saved key after a crash or reconnect, and a
// later step can check that it continues the same change.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "protocol/error.hpp"
#include "protocol/json_reader.hpp"
#include "records/mapping.hpp"

namespace lw {

// One simulation action (the canonical gate or the paired simulation); every member absent
// stands for an action not yet started.
struct SimulationActionCache {
    std::optional<std::string> approve_key;  // "simulation-approval-..."
    std::optional<std::string> reviewer;     // a replay sends the same reviewer and rationale
    std::optional<std::string> rationale;
    std::optional<std::string> approval_ref;
    std::optional<std::string> submit_key;  // "simulation-job-..."
    std::optional<std::string> job_id;
    std::optional<std::string> canonical_job_id;  // paired action only: the gate job it is bound to
    bool operator==(const SimulationActionCache&) const = default;
};

struct WorkflowCache {
    std::string context_id;
    std::string source_hash;
    std::string environment_hash;
    std::string create_key;  // "candidate-..."
    std::optional<std::string> candidate_id;
    std::optional<std::string> propose_key;
    std::optional<std::string> proposed_text;  // the whole new file text, for replay and the editor
    std::optional<std::string> proposal_id;
    std::optional<std::string> patch_sha256;
    std::optional<std::string> approve_key;
    std::optional<std::string> reviewer;
    std::optional<std::string> rationale;
    std::optional<std::string> approval_ref;
    std::optional<std::string> submit_key;  // the focused check
    std::optional<std::string> job_id;
    std::optional<std::string> commit_key;
    std::optional<std::string> candidate_commit;
    std::optional<std::string> prepare_key;
    std::optional<std::string> prepare_job_id;
    std::optional<std::string> plan_ref;
    SimulationActionCache canonical;
    SimulationActionCache paired;
    bool operator==(const WorkflowCache&) const = default;
};

// The identity and the creation key; everything else absent.
WorkflowCache new_workflow_cache(const std::string& context_id, const std::string& source_hash,
                                 const std::string& environment_hash, std::string create_key);

// Records the created candidate. A different id already stored is refused with
// other "candidate replay changed ID; saved review and job keys retained; Retire saved change
// keeps them aside before a fresh candidate" and the record is
// left as it was, so a replay that yields another candidate never loses the later keys.
Result<void> set_candidate_id(WorkflowCache& cache, const std::string& candidate_id);

// The JSON text form: compact objects with every member present, absent ones as null.
Result<std::string> write_workflow_cache_json(const WorkflowCache& cache);
Result<WorkflowCache> read_workflow_cache_json(std::string_view text);

Result<std::optional<WorkflowCache>> load_workflow_cache(const std::string& path);
Result<void> save_workflow_cache(const std::string& path, const WorkflowCache& cache);

namespace mapping {
LW_MAPPED_RECORD(SimulationActionCache);
LW_MAPPED_RECORD(WorkflowCache);
}  // namespace mapping

}  // namespace lw
