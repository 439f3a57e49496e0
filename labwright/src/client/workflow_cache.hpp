// The workflow cache: the operation keys and service identifiers of one reviewed change, so a
// step whose answer was lost is replayed with its saved key after a crash or reconnect, and a
// later step can check that it continues the same change.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/display_text.hpp"
#include "protocol/enum_rows.hpp"
#include "protocol/error.hpp"
#include "protocol/json_reader.hpp"
#include "records/mapping.hpp"
#include "records/refusal_code.hpp"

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

// The answer of a key that the service refused for good (not retryable), from the step itself or
// from a recovery's replay: the step is settled, refused, and that key is not sent again to learn
// its answer. Code and message are kept as they came up to their bounds, counted in the bytes
// the record writes (a control character as its six-byte escape), and a longer one as its head
// with a mark that says so, so a refusal of any length fits the record's bound.
struct KeyRefusal {
    std::string key;
    std::string code;     // at most max_kept_refusal_code_bytes and its mark
    std::string message;  // at most max_kept_refusal_bytes and its mark
    bool operator==(const KeyRefusal&) const = default;
};

inline constexpr std::size_t max_kept_refusal_bytes = 1024;
inline constexpr std::size_t max_kept_refusal_code_bytes = 256;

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
    // Read in the object form only, and written only when it holds one, so every other record
    // reads and writes as before and a reader that does not know it skips it.
    std::vector<KeyRefusal> refused_keys;
    bool operator==(const WorkflowCache&) const = default;
};

// The identity and the creation key; everything else absent.
WorkflowCache new_workflow_cache(const std::string& context_id, const std::string& source_hash,
                                 const std::string& environment_hash, std::string create_key);

// Records the created candidate. A different id already stored is refused with
// other "candidate replay changed ID: Retire saved change keeps the saved keys aside before a
// fresh candidate; saved review and job keys retained" and the record is
// left as it was, so a replay that yields another candidate never loses the later keys.
Result<void> set_candidate_id(WorkflowCache& cache, const std::string& candidate_id);

// Whether one of the record's steps holds `key` (a key set aside after its refusal is held by none).
bool held_by_step(const WorkflowCache& cache, const std::string& key);

// Brings a record over max_cache_file_bytes as written back within it by its refusals alone:
// the texts of the refusals of keys set aside are shortened, then the oldest of them dropped,
// then the texts of the rest shortened. The newest refusal stays, and every refusal of a key a
// step holds (so no recovery sends it). A record over the bound by its other members stays over.
void fit_refusals_to_bound(WorkflowCache& cache);

// What a step's send leaves of the record's bound: the record as it would be written with the
// step's refusal kept at its largest (code and message at their bounds) and every refusal of a
// key set aside dropped (fit_refusals_to_bound drops them for it), and the room the later steps'
// keys and answers take (later_step_bytes each).
struct RefusalRoom {
    std::size_t written;  // the record with that refusal and the later steps' room
    std::size_t reserve;  // of which the refusal and the later steps' room
};
inline constexpr std::size_t later_step_bytes = 256;
// None when that fits max_cache_file_bytes, or no step holds `key`.
std::optional<RefusalRoom> refusal_room_short(const WorkflowCache& cache, const std::string& key);

// The refusal kept for `key`, whether or not the key has an answer besides: the service's last
// word on it, which a recovery shows again and never sends the key to learn.
std::optional<ServiceError> key_refused(const WorkflowCache& cache, const std::string& key);
// Keeps `refusal` as the answer of `key`, its code and message cut to their bounds (a cut text
// ends in " … (cut from {n} bytes)"); a refusal already kept for the key stays.
void keep_job_key_refusal(WorkflowCache& cache, const std::string& key, const ServiceError& refusal);
// The service has answered `key` after all (a step sent it again): a refusal kept for it goes.
void forget_key_refusal(WorkflowCache& cache, const std::string& key);

// The keyed steps of the change, in the order a recovery replays them.
enum class KeyedStep : std::uint8_t {
    Candidate,
    Proposal,
    PatchApproval,
    FocusedCheck,
    Commit,
    Preparation,
    CanonicalApproval,
    CanonicalRun,
    PairedApproval,
    PairedRun,
};

// How the user mends a step's refusal with the mend code of its row.
enum class MendKey : std::uint8_t {
    none,  // the step has no mend: its every refusal for good holds for the change
    fresh,  // another input of the step's (the edit, the reviewer): the request goes under a new key
    same,   // what the request names is set right outside it (the reviewed image restored): the
            // step's next press sends its key again
};

// One row of the keyed steps: the step, where the record keeps its key and its answer, and the
// one refusal code that the user mends at this step with the words that name the mend.
struct KeyedStepRow {
    KeyedStep value;
    Words name;  // in texts: "focused check", "canonical_gate", …
    std::optional<std::string> (*key)(const WorkflowCache&);
    const std::optional<std::string>& (*answer)(const WorkflowCache&);
    bool job;  // a job submission: its answer is a job
    MendKey mend_key;
    std::optional<RefusalCode> mend_code;
    Words mend;  // named first in the texts of a refusal with mend_code
};

inline constexpr std::array keyed_step_rows{
    KeyedStepRow{KeyedStep::Candidate, "candidate creation",
                 [](const WorkflowCache& c) -> std::optional<std::string> { return c.create_key; },
                 [](const WorkflowCache& c) -> const std::optional<std::string>& { return c.candidate_id; }, false,
                 MendKey::none, std::nullopt, ""},
    KeyedStepRow{KeyedStep::Proposal, "proposal", [](const WorkflowCache& c) { return c.propose_key; },
                 [](const WorkflowCache& c) -> const std::optional<std::string>& { return c.proposal_id; }, false,
                 MendKey::fresh, RefusalCode::InvalidEdit, "change the edit, then Propose edit again"},
    KeyedStepRow{KeyedStep::PatchApproval, "approval", [](const WorkflowCache& c) { return c.approve_key; },
                 [](const WorkflowCache& c) -> const std::optional<std::string>& { return c.approval_ref; }, false,
                 MendKey::fresh, RefusalCode::ReviewerNotAuthorized, "enter another reviewer, then Approve exact patch again"},
    KeyedStepRow{KeyedStep::FocusedCheck, "focused check", [](const WorkflowCache& c) { return c.submit_key; },
                 [](const WorkflowCache& c) -> const std::optional<std::string>& { return c.job_id; }, true,
                 MendKey::same, RefusalCode::WorkerImageUnavailable,
                 "restore the exact reviewed image locally, then Run focused check again while the grant remains available"},
    KeyedStepRow{KeyedStep::Commit, "candidate commit", [](const WorkflowCache& c) { return c.commit_key; },
                 [](const WorkflowCache& c) -> const std::optional<std::string>& { return c.candidate_commit; }, false,
                 MendKey::none, std::nullopt, ""},
    KeyedStepRow{KeyedStep::Preparation, "simulation preparation", [](const WorkflowCache& c) { return c.prepare_key; },
                 [](const WorkflowCache& c) -> const std::optional<std::string>& { return c.prepare_job_id; }, true,
                 MendKey::none, std::nullopt, ""},
    KeyedStepRow{KeyedStep::CanonicalApproval, "canonical_gate approval",
                 [](const WorkflowCache& c) { return c.canonical.approve_key; },
                 [](const WorkflowCache& c) -> const std::optional<std::string>& { return c.canonical.approval_ref; }, false,
                 MendKey::fresh, RefusalCode::ReviewerNotAuthorized, "enter another reviewer, then Approve canonical again"},
    KeyedStepRow{KeyedStep::CanonicalRun, "canonical_gate", [](const WorkflowCache& c) { return c.canonical.submit_key; },
                 [](const WorkflowCache& c) -> const std::optional<std::string>& { return c.canonical.job_id; }, true,
                 MendKey::none, std::nullopt, ""},
    KeyedStepRow{KeyedStep::PairedApproval, "paired_simulation approval",
                 [](const WorkflowCache& c) { return c.paired.approve_key; },
                 [](const WorkflowCache& c) -> const std::optional<std::string>& { return c.paired.approval_ref; }, false,
                 MendKey::fresh, RefusalCode::ReviewerNotAuthorized, "enter another reviewer, then Approve paired run again"},
    KeyedStepRow{KeyedStep::PairedRun, "paired_simulation", [](const WorkflowCache& c) { return c.paired.submit_key; },
                 [](const WorkflowCache& c) -> const std::optional<std::string>& { return c.paired.job_id; }, true,
                 MendKey::none, std::nullopt, ""},
};
static_assert(rows_in_enum_order<KeyedStep>(keyed_step_rows));

// Reached while a row is checked, so the compile stops with the fault's name.
namespace keyed_step_fault {
void mend_code_has_no_mend_text();
void mend_text_has_no_mend_code();
void mend_has_no_way_to_send();
}  // namespace keyed_step_fault

// Each row names a mend whole or not at all: its code, how its key goes, and its words.
consteval bool mends_whole(const auto& rows) {
    for (const KeyedStepRow& row : rows) {
        const bool text = !row.mend.view().empty();
        if (row.mend_code && !text) keyed_step_fault::mend_code_has_no_mend_text();
        if (!row.mend_code && text) keyed_step_fault::mend_text_has_no_mend_code();
        if (row.mend_code.has_value() != (row.mend_key != MendKey::none)) keyed_step_fault::mend_has_no_way_to_send();
    }
    return true;
}
static_assert(mends_whole(keyed_step_rows));

inline constexpr std::size_t keyed_step_count = enum_count<KeyedStep>();

// One keyed step of the change as the record holds it, in the order a recovery replays them.
struct SavedStep {
    KeyedStep step;
    Words name;                                // in texts: "focused check", "canonical_gate", …
    std::optional<std::string> key;            // none: the step was never started
    const std::optional<std::string>* answer;  // the member its answer fills
    bool job;                                  // a job submission: its answer is a job
};
using SavedSteps = std::array<SavedStep, keyed_step_count>;
SavedSteps saved_steps(const WorkflowCache& cache);
// The refusal kept for the step's key (see key_refused); none for a step never started.
std::optional<ServiceError> kept_refusal(const WorkflowCache& cache, const SavedStep& step);

// The JSON text form: compact objects with every member present, absent ones as null, but for
// refused_keys, which is written only when it holds a refusal. A save writes the record as
// fit_refusals_to_bound leaves it.
Result<std::string> write_workflow_cache_json(const WorkflowCache& cache);
Result<WorkflowCache> read_workflow_cache_json(std::string_view text);

Result<std::optional<WorkflowCache>> load_workflow_cache(const std::string& path);
Result<void> save_workflow_cache(const std::string& path, const WorkflowCache& cache);

namespace mapping {
LW_MAPPED_RECORD(SimulationActionCache);
LW_MAPPED_RECORD(KeyRefusal);
LW_MAPPED_RECORD(WorkflowCache);
}  // namespace mapping

}  // namespace lw
