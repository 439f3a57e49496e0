// RetireWorkflow: sets the saved reviewed change aside, so that the next Create candidate
// starts a new record with a new key. The record is renamed, whole, to a kept copy beside the
// cache (retire_cache_file), never deleted and never read back as the current workflow.
//
// Retire acts on the change the window shows: a record another window has changed since (another
// candidate) is refused, and the window lets go of the change it showed, so the next press asks
// about the saved one. A change is retired only once nothing of it is in flight that this window
// could still resolve: a job key without an answer (its job, or a refusal for good kept as its
// answer) refuses while a recovery can replay it; one that no recovery can replay (the workspace
// moved on, or an earlier step of the change was refused for good) is named in the question,
// since the service may have acted on it. No job of the change may still run. A change whose
// paired simulation has ended is finished and retires at once; any other sets saved keys aside,
// so the user confirms it first: the first press posts the record it would retire, and the
// second retires only that record, unchanged. A record file that cannot be read is asked about,
// and kept aside whole, as that file (unreadable_record.hpp).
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
    Workspace identity = {};                                            // the workspace the view holds
    std::optional<std::string> candidate_on_view = std::nullopt;        // the change the window shows, if any
};

// Whether the change's last step has its answer: the paired simulation's job has ended, as the
// service reads it now. A record without that job, or a read that fails, is not finished.
bool change_finished(const ServiceClient& client, const WorkflowCache& cache);

// A job key of the record without an answer: its step ("focused check", …), the key, and the
// step before it that the service refused for good, where there is one (a recovery stops there
// and never replays this key).
struct OpenJobKey {
    Words step;
    std::string key;
    std::optional<Words> refused_before;
};
// The first such key; none when every job key has its job or a refusal for good kept as its
// answer.
std::optional<OpenJobKey> open_job_key(const WorkflowCache& cache);

// Whether a recovery gets past its identity stage: the record was saved in the workspace the
// view holds (`view`) and the service opens (`service`).
bool recovery_reaches_keys(const WorkflowCache& cache, const Workspace& view, const Workspace& service);

// The texts of Retire saved change, each with its way on first (within the first 150
// characters of the status line whatever the values) and its why after it:
// The refusal of a press over a record that another window changed: none when the record's
// candidate is the one on view.
std::optional<Shown> not_on_view(const WorkflowCache& cache, const std::optional<std::string>& on_view);
// The first press's question; `open` is named, with `why`, by its step and short key.
Shown retirement_question(const WorkflowCache& cache, const std::optional<OpenJobKey>& open, const Shown& why);
// The refusal while `job_id` of `step` still runs; `recovery_follows`: a recovery reaches it.
Shown still_running_refusal(const SavedStep& step, const std::string& job_id, JobState state, bool recovery_follows);
// A key named in a text that must stay short: "…" and its last 8 characters (whole when it is
// not longer), which the user matches against the whole key the Recovery pane lists.
Shown short_key(const std::string& key);

// The way on from a change that no input of the user's can mend any more, as the texts that
// meet one name it, before their why.
inline constexpr Words retire_then_create = "Retire saved change, then Create candidate for a fresh change";

// What a reconnect leaves where the question was: the question asks no more, as the change may
// have moved on under the new connection.
inline constexpr Words retirement_asks_again =
    "Press Retire saved change to ask again: the reconnect ended its question, as the saved change may have moved on";

// "Saved change retired to {kept file name}; Create candidate starts a new change", with what
// a failed flush of the folder after the rename leaves.
Shown retired_text(const RetiredCopy& kept);

void retire_worker(RetireInputs in);

}  // namespace lw
