/*
 * Checks the watch kept on one live job: which reports and events it takes in, and when it counts
 * as fresh. watch_live_job must name the job first, because push_live_event drops events for a job
 * that is not being watched. Reports set phase, ownership and report time, while events fill a
 * bounded list ordered by sequence and may set the clock once. is_live_fresh and live_stale_age
 * then judge the watch against a time the caller passes in.
 */
#include "scene/live_watch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace lw {
namespace {

using namespace std::chrono_literals;

// Every call gets its time from this fixed instant, so ages are exact and the limits can be tested
// to the nanosecond.
const Instant t0 = Instant(500h);

std::vector<std::uint64_t> sequences(const LiveJobWatch& w) {
    std::vector<std::uint64_t> out;
    for (const auto& e : w.events) out.push_back(e.sequence);
    return out;
}

LiveJobWatch watching(const std::string& job = "job-1") {
    LiveJobWatch w;
    watch_live_job(w, job, JobPhase::Running, Ownership::Owned, t0);
    return w;
}

TEST(LiveJobWatch, AnotherJobStartsTheWatchOver) {
    LiveJobWatch w = watching();
    push_live_event(w, "job-1", 1, "running", 100.0, 103.0, t0);
    ASSERT_TRUE(w.clock_anchor.has_value());

    // The same job again updates the phase and report time but keeps the events, whereas the
    // change to job-2 below clears events and clock.
    watch_live_job(w, "job-1", JobPhase::Collecting, Ownership::Owned, t0 + 1s);
    EXPECT_EQ(w.events.size(), 1u);
    EXPECT_EQ(w.phase, JobPhase::Collecting);
    EXPECT_EQ(w.last_report, t0 + 1s);

    watch_live_job(w, "job-2", JobPhase::Accepted, JobOwnership::parse("borrowed"), t0 + 2s);
    EXPECT_EQ(w.job_id, "job-2");
    EXPECT_TRUE(w.events.empty());
    EXPECT_FALSE(w.clock_anchor.has_value());
    EXPECT_FALSE(w.owned);
    EXPECT_EQ(w.phase, JobPhase::Accepted);
}

// Only a view the service answered is a report: the views of failed reads ("reconnecting")
// leave the last report where it was, so the watch turns stale while the service is away.
TEST(LiveJobWatch, AFailedReadIsNoReport) {
    LiveJobWatch w = watching();
    // Four failed reads with rising times change phase and ownership, but the report time stays at
    // t0. The age at t0 + 4s is therefore 4 seconds and not 0.
    for (const auto later : {1s, 2s, 3s, 4s}) watch_live_job(w, "job-1", JobPhase::Reconnecting, Ownership::Uncertain, t0 + later);
    EXPECT_EQ(w.phase, JobPhase::Reconnecting);
    EXPECT_FALSE(w.owned);
    EXPECT_EQ(w.last_report, t0);
    ASSERT_TRUE(live_stale_age(w, t0 + 4s));
    EXPECT_DOUBLE_EQ(*live_stale_age(w, t0 + 4s), 4.0);

    watch_live_job(w, "job-1", JobPhase::Running, Ownership::Owned, t0 + 5s);
    EXPECT_EQ(w.last_report, t0 + 5s);
    // A report made at this very moment gives no stale age at all, rather than an age of zero.
    EXPECT_FALSE(live_stale_age(w, t0 + 5s));
    // A new job whose first view is a failed read has no report yet.
    watch_live_job(w, "job-2", JobPhase::Reconnecting, Ownership::Uncertain, t0 + 6s);
    EXPECT_FALSE(w.last_report);
}

TEST(LiveJobWatch, EventsAreKeptByUniqueSequenceInOrder) {
    LiveJobWatch w = watching();
    push_live_event(w, "job-1", 5, "running", std::nullopt, 0.0, t0);
    push_live_event(w, "job-1", 3, "accepted", std::nullopt, 0.0, t0);
    push_live_event(w, "job-1", 5, "failed", std::nullopt, 0.0, t0);  // same sequence: the first stays
    push_live_event(w, "job-2", 4, "accepted", std::nullopt, 0.0, t0);  // another job
    // Arrival order was 5, 3, 5 and then 4 for another job. The list is sorted by sequence, the
    // repeated 5 is ignored and job-2's event never enters.
    EXPECT_EQ(sequences(w), (std::vector<std::uint64_t>{3, 5}));
    EXPECT_EQ(w.events[1].kind, "running");

    // A default watch names no job, so even a valid, timed running event is dropped.
    LiveJobWatch unwatched;
    push_live_event(unwatched, "job-1", 1, "running", 1.0, 2.0, t0);
    EXPECT_TRUE(unwatched.events.empty());
}

TEST(LiveJobWatch, HoldsAtMostTheFiftyHighestSequences) {
    LiveJobWatch w = watching();
    // Sequences 10 to 59 fill the list to exactly 50. Adding 60 then pushes out 10, which leaves
    // 11 at the front.
    for (std::uint64_t s = 10; s < 60; ++s) push_live_event(w, "job-1", s, "evaluating", std::nullopt, 0.0, t0);
    ASSERT_EQ(w.events.size(), 50u);

    push_live_event(w, "job-1", 60, "succeeded", std::nullopt, 0.0, t0);
    EXPECT_EQ(w.events.size(), 50u);
    EXPECT_EQ(w.events.front().sequence, 11u);
    EXPECT_EQ(w.events.back().sequence, 60u);

    // A late event older than every held one is the one that goes.
    push_live_event(w, "job-1", 2, "accepted", std::nullopt, 0.0, t0);
    EXPECT_EQ(w.events.size(), 50u);
    EXPECT_EQ(w.events.front().sequence, 11u);
}

TEST(LiveJobWatch, TheFirstTimedRunningEventSetsTheClock) {
    struct Case {
        const char* kind;
        std::optional<double> wall_time;
        double unix_now;
        std::optional<double> offset;  // none: the clock stays unset
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The offset is unix_now minus wall_time, held at zero or above: 104.5 - 100 gives 4.5, while
    // 104.5 - 200 gives 0. A missing or non-finite time sets nothing, and neither does a kind
    // other than the exact text "running".
    const Case cases[] = {
        {"running", 100.0, 104.5, 4.5},
        {"running", 200.0, 104.5, 0.0},  // reported later than our wall clock
        {"running", std::nullopt, 104.5, std::nullopt},
        {"running", inf, 104.5, std::nullopt},
        {"running", std::nan(""), 104.5, std::nullopt},
        {"Running", 100.0, 104.5, std::nullopt},
        {"accepted", 100.0, 104.5, std::nullopt},
    };
    for (const Case& c : cases) {
        LiveJobWatch w = watching();
        push_live_event(w, "job-1", 1, c.kind, c.wall_time, c.unix_now, t0 + 2s);
        ASSERT_EQ(w.clock_anchor.has_value(), c.offset.has_value()) << c.kind;
        if (c.offset) {
            EXPECT_EQ(w.clock_offset, *c.offset);
            // The anchor is the local instant passed with the event, not a value derived from its
            // wall time.
            EXPECT_EQ(w.clock_anchor, t0 + 2s);
        }
    }

    LiveJobWatch w = watching();
    push_live_event(w, "job-1", 1, "running", 100.0, 101.0, t0);
    // Taken alone, this event would give an offset of 120 - 90 = 30. The first timed event has
    // already fixed the clock, so offset and anchor stay.
    push_live_event(w, "job-1", 2, "running", 90.0, 120.0, t0 + 5s);
    EXPECT_EQ(w.clock_offset, 1.0);
    EXPECT_EQ(w.clock_anchor, t0);
}

TEST(LiveJobWatch, FreshOnlyForAnOwnedUnfinishedRecentJob) {
    struct Case {
        JobPhase phase;
        const char* ownership;  // as the service reports it
        Duration age;
        bool fresh;
    };
    // The age limit of 3 seconds is inclusive, and one nanosecond more is stale. Ownership must
    // match "owned" exactly, so another case or a trailing space already fails. The five finished
    // phases are not fresh however recent the report is.
    const Case cases[] = {
        {JobPhase::Running, "owned", 0s, true},
        {JobPhase::Running, "owned", 3s, true},
        {JobPhase::Running, "owned", 3s + 1ns, false},
        {JobPhase::Running, "owned", -5s, true},  // reported "later" than now counts as just now
        {JobPhase::Reconnecting, "owned", 1s, false},  // a failed read is no report
        {JobPhase::Evaluating, "owned", 1s, true},
        {JobPhase::Succeeded, "owned", 1s, false},
        {JobPhase::Failed, "owned", 1s, false},
        {JobPhase::Invalid, "owned", 1s, false},
        {JobPhase::Canceled, "owned", 1s, false},
        {JobPhase::Interrupted, "owned", 1s, false},
        {JobPhase::Running, "Owned", 1s, false},
        {JobPhase::Running, "owned ", 1s, false},
        {JobPhase::Running, "", 1s, false},
        {JobPhase::Running, "unreported", 1s, false},
        {JobPhase::Running, "checking service ownership", 1s, false},
    };
    for (const Case& c : cases) {
        // Each case needs a new watch: a report left from an earlier case would give the
        // Reconnecting row a time it must not have.
        LiveJobWatch w;
        watch_live_job(w, "job-1", c.phase, JobOwnership::parse(c.ownership), t0);
        EXPECT_EQ(is_live_fresh(w, t0 + c.age), c.fresh) << job_phase_text(c.phase) << " '" << c.ownership << "'";
    }
    EXPECT_FALSE(is_live_fresh(LiveJobWatch{}, t0));
}

}  // namespace
}  // namespace lw
