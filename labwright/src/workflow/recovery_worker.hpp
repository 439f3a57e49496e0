// RecoverWorkflow: replays every step of the saved reviewed-change workflow whose key is in
// the workflow cache, in workflow order, each with its stored key and inputs; stores the ids
// that were missing, checks the others, and brings the records back to the view. It never
// makes a key. A key whose replay the service refuses for good keeps that refusal as its answer
// (see keep_refusal_for_good) and is not sent again: the change is then left by Retire saved
// change, whose question names a later job key that no recovery reaches any more.
#pragma once

#include "records/records.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {

struct RecoveryInputs {
    TakeoverLink link;
    FlagClaim mutation_busy;
    Workspace identity;  // the workspace the view holds
    // The window's last submission awaits its acknowledgment (its answer was lost): a job key
    // the replay finds refused for good answers it, and the window's phase says so; a replay
    // that can no longer reach it (the workspace moved on, an earlier step refused for good)
    // leaves it unresolved, which Retire saved change asks about.
    bool acknowledgment_unresolved = false;
};

// The restored records are posted once the stages end, in stage order, followed by the final
// status. When the replay ends on a job, the generation moves first and the records, the
// status and the job refresh all go out under the new generation: posted under the old one
// they would be dropped by the move, and the view would follow the job without the plan or
// grants that came back last.
void recovery_worker(RecoveryInputs in);

// "Saved workflow recovery blocked or uncertain: {way on}; {error}; {what the cache holds}", the
// way on (none: empty) before the error, whose text may be of any length; `cache_read`: the
// recovery read the cache, so its keys are there.
Shown recovery_blocked_text(const ClientError& error, bool cache_read, const Shown& way_on = Shown());

}  // namespace lw
