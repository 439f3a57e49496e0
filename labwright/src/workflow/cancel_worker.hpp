// Job cancellation: the one state-changing request that carries no operation key. It is sent
// once and never retried; an uncertain answer is shown as such.
#pragma once

#include <string>

#include "workflow/worker_frame.hpp"

namespace lw {

struct CancelInputs {
    WorkerLink link;
    FlagClaim cancel_in_flight;
    std::string job_id;
};

// job.cancel; while the generation is current "Cancel response: {}" (the compact answer) or
// "Cancel refused or uncertain: {}". Releases cancel_in_flight on every path, last.
void cancel_worker(CancelInputs in);

}  // namespace lw
