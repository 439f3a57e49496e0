// The job that the live panel follows: its last reported phase, whether this program owns it,
// when it was last reported, its events for the event timeline and the base of the live
// clock. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/job_ownership.hpp"
#include "records/job_phase.hpp"
#include "scene/clock.hpp"

namespace lw {

struct LiveEventEntry {
    std::optional<double> wall_time;  // Unix seconds as the service reported them
    ServiceWord<JobState> kind;
    std::uint64_t sequence = 0;
    bool operator==(const LiveEventEntry&) const = default;
};

inline constexpr std::size_t live_event_limit = 50;

// The live clock: at an instant X after `clock_anchor`, the job has been running for
// clock_offset + (X − clock_anchor) seconds.
struct LiveJobWatch {
    std::optional<JobPhase> phase;  // none before the first report
    std::vector<LiveEventEntry> events;  // ascending by sequence, at most live_event_limit
    std::optional<std::string> job_id;
    std::optional<Instant> last_report;  // the last job view that carried the service's answer
    double clock_offset = 0.0;           // not read while clock_anchor is none
    std::optional<Instant> clock_anchor;
    bool owned = false;
};

// A job view of `job_id`; a job other than the one followed starts the watch over. Only a view
// whose phase the service reported counts as a report.
void watch_live_job(LiveJobWatch& watch, const std::string& job_id, JobPhase phase, const JobOwnership& ownership,
                    Instant now);

// One event of the followed job (events of other jobs and repeated sequences are ignored).
// `unix_now_s` is the wall clock in Unix seconds, 0.0 before the epoch.
void push_live_event(LiveJobWatch& watch, const std::string& job_id, std::uint64_t sequence,
                     const ServiceWord<JobState>& kind, std::optional<double> wall_time, double unix_now_s, Instant now);

// The age of the last report when it is more than 3 s old (3 whole seconds with any fraction
// counts as stale); none before the first report and while reports are fresh.
std::optional<double> live_stale_age(const LiveJobWatch& watch, Instant now);
// How long the followed job has been running, from its first running event; none until then.
std::optional<double> live_clock(const LiveJobWatch& watch, Instant now);

// An owned, unfinished job reported at most 3 s ago.
bool is_live_fresh(const LiveJobWatch& watch, Instant now);

}  // namespace lw
