/*
 * Checks how the live panel is derived from the job state and one instant: the shortened job id,
 * the freshness pill, the headline, the facts and the event rows. Tests fill live_watch on a
 * workbench from the fixture, then call live_panel_model with an instant measured from t0. Time is
 * passed in as an argument, so the boundaries can be hit exactly. Facts are read by position: job,
 * ownership, elapsed, freshness.
 */
#include <gtest/gtest.h>

#include "home_fixture.hpp"
#include "views/model/home/live_panel.hpp"

namespace lw::test {
namespace {

using home::live_panel_model;

TEST(LivePanel, JobValueKeepsTwelveBytesWithoutSplittingACharacter) {
    struct Case {
        std::optional<std::string> id;
        std::string shown;
    };
    // A missing id reads "none" but an empty one stays empty. The fourth id is 11 digits, the two
    // bytes of "é" and a "z", 14 bytes in all; a cut at 12 would split the "é", so the id is shown
    // whole and is longer than the limit.
    const std::vector<Case> cases = {
        {std::nullopt, "none"},
        {"0123456789ab", "0123456789ab"},
        {std::string(40, 'f'), std::string(12, 'f')},
        {"01234567890\xc3\xa9z", "01234567890\xc3\xa9z"},  // byte 12 is inside "é"
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(home::live_job_value(c.id), c.shown);
}

TEST(LivePanel, FreshAndStaleAtTheThreeSecondBoundary) {
    auto wb = home_workbench();
    // Never reported: fresh.
    auto m = live_panel_model(wb->job, after(100));
    EXPECT_EQ(m.pill_text, "● LIVE · SIM");
    EXPECT_EQ(m.pill_tone, home::PillTone::Success);
    EXPECT_EQ(m.facts[3].value, "fresh (under 3 s)");

    // From here a report exists and its age counts. Exactly 3.0 s is still fresh, although the
    // fact's wording says under 3 s.
    wb->job.live_watch.last_report = t0();
    m = live_panel_model(wb->job, after(3.0));
    EXPECT_EQ(m.pill_text, "● LIVE · SIM");
    EXPECT_EQ(m.facts[3].value, "fresh (under 3 s)");

    // The pill here is the bare word, and the age stands in the fourth fact, cut to whole seconds:
    // 3.2 s reads as 3.
    m = live_panel_model(wb->job, after(3.2));
    EXPECT_EQ(m.pill_text, "STALE");
    EXPECT_EQ(m.pill_tone, home::PillTone::Warning);
    EXPECT_EQ(m.facts[3].value, "3 s ago");

    // A report later than now counts as age 0.
    m = live_panel_model(wb->job, t0() - std::chrono::seconds(10));
    EXPECT_EQ(m.pill_text, "● LIVE · SIM");
}

TEST(LivePanel, FactsAndHeadline) {
    auto wb = home_workbench();
    wb->job.current_job_id = "job-1";
    wb->job.live_watch.phase = JobPhase::Running;
    wb->job.live_watch.owned = true;
    wb->job.live_watch.clock_anchor = t0();
    wb->job.live_watch.clock_offset = 2.0;
    // Elapsed is the offset plus the time since the anchor: 2.0 + 10.26 = 12.26, shown as 12.3.
    const auto m = live_panel_model(wb->job, after(10.26));
    EXPECT_EQ(m.headline, "Run in progress · running");
    ASSERT_EQ(m.facts.size(), 4u);
    EXPECT_EQ(m.facts[0], (home::LiveFact{"Job", "job-1"}));
    EXPECT_EQ(m.facts[1], (home::LiveFact{"Ownership", "owned by this service"}));
    EXPECT_EQ(m.facts[2], (home::LiveFact{"Elapsed", "T+12.3 s since running"}));
    wb->job.live_watch.owned = false;
    // The offset of 2.0 is still set, but without an anchor there is no elapsed time to show.
    wb->job.live_watch.clock_anchor.reset();
    const auto n = live_panel_model(wb->job, after(1));
    EXPECT_EQ(n.facts[1].value, "not owned");
    EXPECT_EQ(n.facts[2].value, "elapsed unreported");
}

TEST(LivePanel, EventsNewestFirstTimedFromTheFirstRunningEvent) {
    auto wb = home_workbench();
    // Stored oldest first and shown reversed. The base is the first "running" event at 101.5, so
    // 114.0 gives +12.5, 103.0 gives +1.5 and 100.0, before the base, gives -1.5.
    wb->job.live_watch.events = {
        {100.0, "preparing", 1}, {101.5, "running", 2}, {std::nullopt, "collecting", 3},
        {103.0, "running", 4},   {113.8, "canceled", 5}, {114.0, "succeeded", 6},
    };
    const auto m = live_panel_model(wb->job, after(1));
    ASSERT_EQ(m.events.size(), 6u);
    EXPECT_EQ(m.events[0].text, "succeeded · #6");
    EXPECT_EQ(m.events[0].slot, Slot::Text);
    EXPECT_EQ(m.events[0].time_text, "T+12.5");
    EXPECT_EQ(m.events[1].slot, Slot::Warning);
    EXPECT_EQ(m.events[2].time_text, "T+1.5");  // the second running event is not the base
    EXPECT_EQ(m.events[3].time_text, "—");      // no reported time
    EXPECT_EQ(m.events[4].time_text, "T+0.0");
    EXPECT_EQ(m.events[5].time_text, "T-1.5");
    EXPECT_EQ(m.events[5].text, "preparing · #1");
}

// A run that ended without success warns; every other kind, ours or not, is plain text as it came.
TEST(LivePanel, EventToneByKind) {
    struct Case {
        const char* kind;
        Slot slot;
    };
    // Kinds are compared exactly, so the spelling "cancelled" and the capitalised "Failed" do not
    // warn.
    const Case cases[] = {
        {"failed", Slot::Warning},    {"invalid", Slot::Warning},   {"canceled", Slot::Warning},
        {"interrupted", Slot::Warning}, {"succeeded", Slot::Text},  {"accepted", Slot::Text},
        {"preparing", Slot::Text},    {"running", Slot::Text},      {"collecting", Slot::Text},
        {"evaluating", Slot::Text},   {"cancelled", Slot::Text},    {"Failed", Slot::Text},
    };
    for (const Case& c : cases) {
        auto wb = home_workbench();
        wb->job.live_watch.events = {{std::nullopt, c.kind, 9}};
        const auto m = live_panel_model(wb->job, after(1));
        ASSERT_EQ(m.events.size(), 1u);
        EXPECT_EQ(m.events[0].slot, c.slot) << c.kind;
        EXPECT_EQ(m.events[0].text, std::string(c.kind) + " · #9");
    }
}

TEST(LivePanel, NoRunningEventGivesDashes) {
    auto wb = home_workbench();
    // "Running" with a capital is not the running kind, so there is no base, and both rows show a
    // dash although both events carry a time.
    wb->job.live_watch.events = {{100.0, "Running", 1}, {101.0, "failed", 2}};
    const auto m = live_panel_model(wb->job, after(1));
    EXPECT_EQ(m.events[0].time_text, "—");
    EXPECT_EQ(m.events[1].time_text, "—");
    EXPECT_EQ(m.events[0].slot, Slot::Warning);
    EXPECT_TRUE(live_panel_model(home_workbench()->job, after(1)).events.empty());
}

}  // namespace
}  // namespace lw::test
