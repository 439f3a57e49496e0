// The status word of the window's current job: a job state's wire name once the service has
// reported one, or the word of the step the window is in before and around it.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/records.hpp"

namespace lw {

enum class JobPhase : std::uint8_t {
    None,
    Loading,
    Submitting,
    CancelRequested,
    Reconnecting,
    Refused,
    AcknowledgmentUnresolved,
    Unresolved,
    Blocked,
    Unavailable,
    // The job states, in their wire order.
    Accepted,
    Preparing,
    Running,
    Collecting,
    Evaluating,
    Succeeded,
    Failed,
    Invalid,
    Canceled,
    Interrupted,
};

// "none", "loading", "submitting", "cancel requested", "reconnecting", "refused",
// "acknowledgment unresolved", "unresolved", "blocked", "unavailable", then the job states'
// wire names.
std::string_view job_phase_text(JobPhase phase);
// The phase of a job the service reports in `state`.
JobPhase job_phase_of(JobState state);

}  // namespace lw
