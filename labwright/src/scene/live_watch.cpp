/*
 * Tracks one job for a live display and derives its report age and running clock. Status views and
 * events change the watch; the remaining functions only read it against `now`. watch_live_job must
 * come first for a job, because push_live_event drops events of any job but the watched one.
 */
#include "scene/live_watch.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>

#include "records/records.hpp"

namespace lw {

void watch_live_job(LiveJobWatch& watch, const std::string& job_id, JobPhase phase, const JobOwnership& ownership,
                    Instant now) {
    // A different job starts from an empty watch, so no events, report time or clock carry over.
    if (watch.job_id != job_id) {
        watch = LiveJobWatch{};
        watch.job_id = job_id;
    }
    watch.phase = phase;
    watch.owned = ownership.is(Ownership::Owned);
    // Only the service's answer is a report: a failed read's view leaves the last one standing,
    // so the panel turns stale while the service is away.
    if (job_phase_reported(phase)) watch.last_report = now;
}

void push_live_event(LiveJobWatch& watch, const std::string& job_id, std::uint64_t sequence,
                     const ServiceWord<JobState>& kind, std::optional<double> wall_time, double unix_now_s, Instant now) {
    if (watch.job_id != job_id) return;
    const auto held = std::find_if(watch.events.begin(), watch.events.end(),
                                   [&](const LiveEventEntry& e) { return e.sequence == sequence; });
    if (held != watch.events.end()) return;

    // Only the first "running" event with a usable time sets the clock.
    if (kind.value() == JobState::Running && wall_time && std::isfinite(*wall_time) && !watch.clock_anchor) {
        // An event stamped 100 s and handled at 112 s starts the clock at 12; a stamp ahead of
        // `unix_now_s` starts it at 0.
        watch.clock_offset = std::max(unix_now_s - *wall_time, 0.0);
        watch.clock_anchor = now;
    }

    // Late events are slotted in by sequence: 5 goes between 3 and 8.
    const auto at = std::upper_bound(watch.events.begin(), watch.events.end(), sequence,
                                     [](std::uint64_t s, const LiveEventEntry& e) { return s < e.sequence; });
    watch.events.insert(at, LiveEventEntry{wall_time, kind, sequence});
    // The front is the lowest sequence, which may be the event just inserted.
    if (watch.events.size() > live_event_limit) watch.events.erase(watch.events.begin());
}

std::optional<double> live_stale_age(const LiveJobWatch& watch, Instant now) {
    if (!watch.last_report) return std::nullopt;
    const Duration age = saturating_elapsed(*watch.last_report, now);
    // Exactly 3 s is not yet stale.
    if (age <= std::chrono::seconds(3)) return std::nullopt;
    return duration_seconds(age);
}

std::optional<double> live_clock(const LiveJobWatch& watch, Instant now) {
    if (!watch.clock_anchor) return std::nullopt;
    return watch.clock_offset + duration_seconds(saturating_elapsed(*watch.clock_anchor, now));
}

bool is_live_fresh(const LiveJobWatch& watch, Instant now) {
    // live_stale_age also gives none without a report, so that case is excluded here.
    if (!watch.owned || !watch.last_report) return false;
    if (watch.phase && job_phase_finished(*watch.phase)) return false;
    return !live_stale_age(watch, now);
}

}  // namespace lw
