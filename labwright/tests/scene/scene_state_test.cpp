/*
 * Drives the scene state by hand: a selection or reset schedules a prepare, scene_tick returns the
 * requests that are due, and on_scene_prepared or on_scene_frame feeds an answer back. The tests
 * play the service and pass every instant in, so limits of 10 s and 90 s are checked to the
 * nanosecond without waiting. The generation ties an answer to its selection, and at most one
 * prepare and one frame are outstanding. Expired requests are freed inside scene_tick, so whether
 * a test ticks between two steps matters.
 */
#include "scene/scene_state.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace lw {
namespace {

using namespace std::chrono_literals;

const Instant t0 = Instant(1000h);

// Left at its default the retry hint is missing, not zero, and the two differ: a missing hint
// waits 500 ms, a zero is raised to 200 ms.
SceneSummary preparing(std::optional<std::uint64_t> retry_after_ms = std::nullopt) {
    SceneSummary s;
    s.status = "preparing";
    s.retry_after_ms = retry_after_ms;
    return s;
}

SceneSummary ready(std::optional<double> duration_s = 10.0, std::string scene_id = "scene-1") {
    SceneSummary s;
    s.status = "ready";
    s.scene_id = std::move(scene_id);
    s.duration_s = duration_s;
    return s;
}

SceneFrame frame_of(std::string scene_id, double t) {
    SceneFrame f;
    f.scene_id = std::move(scene_id);
    f.t_s = t;
    return f;
}

const PrepareRequest* as_prepare(const SceneRequest& r) { return std::get_if<PrepareRequest>(&r); }
const FrameRequest* as_frame(const SceneRequest& r) { return std::get_if<FrameRequest>(&r); }

bool has_prepare(const std::vector<SceneRequest>& rs) {
    for (const auto& r : rs) {
        if (as_prepare(r)) return true;
    }
    return false;
}

// Returns a copy because callers pass the temporary vector straight from scene_tick; a pointer
// into it would dangle after the statement.
std::optional<FrameRequest> frame_in(const std::vector<SceneRequest>& rs) {
    for (const auto& r : rs) {
        if (auto* f = as_frame(r)) return *f;
    }
    return std::nullopt;
}

// A side showing arm 1 of a two-arm run, selected at t0.
class SceneTick : public ::testing::Test {
protected:
    // Tests with a table of cases call this again to start each case afresh. Assigning a new
    // SceneState first takes the generation back, so the selection gives generation 1 again and
    // the expected requests stay the same.
    void SetUp() override {
        scene = SceneState{};
        set_scene_selection_at_arm(scene, std::string("job-1"), "Canonical gate · job-1",
                                   {{"candidate", 3}, {"healthy_known_good", 7}}, 1, t0);
    }

    // Runs the first poll at `at` and answers it "ready" at the same instant.
    void make_ready(Instant at, std::optional<double> duration_s = 10.0) {
        // A failed ASSERT returns from this helper but not from the calling test, which then goes
        // on with an unprepared scene.
        ASSERT_TRUE(has_prepare(scene_tick(scene, at)));
        on_scene_prepared(scene, scene.scene_generation, ready(duration_s), at);
    }

    SceneState scene;
};

// A selection makes its first poll due at once, so the tick at t0 already sends it. The later
// ticks stay below the 10 s expiry, after which the prepare would be sent again.
TEST_F(SceneTick, SelectionPollsAtOnceWithTheShownArm) {
    EXPECT_EQ(scene.status.text, "preparing");
    EXPECT_EQ(scene.status.phase, ScenePhase::Preparing);
    EXPECT_EQ(scene.arm_index, 1u);
    EXPECT_EQ(scene.scene_generation, 1u);

    const auto first = scene_tick(scene, t0);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_NE(as_prepare(first[0]), nullptr);
    EXPECT_EQ(*as_prepare(first[0]), (PrepareRequest{"job-1", "healthy_known_good", 1, 7}));
    EXPECT_TRUE(scene.request_in_flight);
    // One outstanding prepare: the next ticks wait for its answer.
    EXPECT_TRUE(scene_tick(scene, t0 + 80ms).empty());
    EXPECT_TRUE(scene_tick(scene, t0 + 9s).empty());
}

TEST_F(SceneTick, RetryIntervalIsClampedTo200Through5000Ms) {
    struct Case {
        std::optional<std::uint64_t> retry;
        std::chrono::milliseconds expected;
    };
    // A hint of 201 passes unchanged, 0 rises to 200 and 5001 falls to 5000. The largest 64-bit
    // value must be clamped before it becomes a signed duration: converted first, it would turn
    // into -1 and end at 200 ms.
    const Case cases[] = {
        {0, 200ms},   {200, 200ms},   {201, 201ms},
        {5000, 5000ms}, {5001, 5000ms}, {std::numeric_limits<std::uint64_t>::max(), 5000ms},
        {std::nullopt, 500ms},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(has_prepare(scene_tick(scene, t0)));
        // Answering 1 s after the send shows that the wait counts from the answer: a hint of 201
        // gives t0 + 1.201 s.
        const Instant answered = t0 + 1s;
        on_scene_prepared(scene, scene.scene_generation, preparing(c.retry), answered);
        ASSERT_TRUE(scene.next_poll.has_value());
        EXPECT_EQ(*scene.next_poll, answered + c.expected) << c.retry.value_or(999999);
        EXPECT_FALSE(has_prepare(scene_tick(scene, answered + c.expected - 1ns)));
        EXPECT_TRUE(has_prepare(scene_tick(scene, answered + c.expected)));
    }
}

TEST_F(SceneTick, PreparingStatusShowsQueuePositionAndElapsed) {
    struct Case {
        std::optional<std::uint8_t> queue;
        std::optional<double> elapsed;
        const char* text;
    };
    // 12.25 lies exactly between two tenths and goes to the even one, 12.2; 0.96 rounds up to 1.0.
    // Missing values read as zero.
    const Case cases[] = {
        {3, 12.25, "preparing · queue position 3 · 12.2 s"},
        {255, 0.96, "preparing · queue position 255 · 1.0 s"},
        {std::nullopt, std::nullopt, "preparing · queue position 0 · 0.0 s"},
    };
    // The state carries over between these cases. The first answer moves the next poll to t0 + 500
    // ms, so the later ticks at t0 send nothing, yet the answers still change the status: a
    // matching generation is enough, even with no prepare in flight.
    for (const Case& c : cases) {
        SceneSummary s = preparing();
        s.queue_position = c.queue;
        s.elapsed_s = c.elapsed;
        scene_tick(scene, t0);
        on_scene_prepared(scene, scene.scene_generation, s, t0);
        EXPECT_EQ(scene.status.text, c.text);
        EXPECT_EQ(scene.status.phase, ScenePhase::Preparing);
        EXPECT_FALSE(scene.prepared_summary.has_value());
    }
}

TEST_F(SceneTick, PreparationTimesOutAfterMoreThan90Seconds) {
    struct Case {
        Duration since_first;
        bool failed;
    };
    const Case cases[] = {{89s, false}, {90s, false}, {90s + 1ns, true}, {91s, true}};
    for (const Case& c : cases) {
        SetUp();
        scene_tick(scene, t0);
        on_scene_prepared(scene, scene.scene_generation, preparing(), t0);
        EXPECT_EQ(scene.preparing_since, t0);
        // Later "preparing" answers keep counting from the first one.
        scene_tick(scene, t0 + 1s);
        on_scene_prepared(scene, scene.scene_generation, preparing(), t0 + 1s);
        EXPECT_EQ(scene.preparing_since, t0);

        scene_tick(scene, t0 + 2s);
        // No tick runs before this answer, since one at t0 + 12 s or later would free the slot and
        // send the prepare again.
        on_scene_prepared(scene, scene.scene_generation, preparing(), t0 + c.since_first);
        if (c.failed) {
            EXPECT_EQ(scene.status.text, "failed: scene preparation timed out");
            EXPECT_EQ(scene.status.phase, ScenePhase::Failed);
            EXPECT_FALSE(scene.next_poll.has_value());
            EXPECT_TRUE(scene_tick(scene, t0 + 200s).empty());
        } else {
            EXPECT_EQ(scene.status.text, "preparing · queue position 0 · 0.0 s");
            EXPECT_TRUE(scene.next_poll.has_value());
        }
    }
}

// Expiry includes the 10 s instant itself. The tick that frees the slot also sends the next
// prepare and moves request_sent_at on, so the new request gets its own 10 s.
TEST_F(SceneTick, UnansweredPrepareIsFreedAfter10Seconds) {
    scene_tick(scene, t0);
    EXPECT_TRUE(scene_tick(scene, t0 + 10s - 1ns).empty());
    EXPECT_TRUE(scene.request_in_flight);
    const auto again = scene_tick(scene, t0 + 10s);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(as_prepare(again[0]), nullptr);
    EXPECT_EQ(scene.request_sent_at, t0 + 10s);
}

// The reset raises the generation from 1 to 2. Without the generation check, a late answer for 1
// would free the slot of the new prepare and overwrite its status.
TEST_F(SceneTick, AnswersOfAnOlderGenerationChangeNothing) {
    scene_tick(scene, t0);
    const std::uint64_t old = scene.scene_generation;
    reset_scene(scene, t0 + 1s);
    scene_tick(scene, t0 + 1s);  // a new prepare is in flight
    const std::string status = scene.status.text.str();

    on_scene_prepared(scene, old, ready(), t0 + 2s);
    on_scene_prepared(scene, old, display_value("boom"), t0 + 2s);
    EXPECT_TRUE(scene.request_in_flight);
    EXPECT_EQ(scene.status.text, status);
    EXPECT_FALSE(scene.prepared_summary.has_value());
}

TEST_F(SceneTick, PrepareFailuresEndThePolling) {
    struct Case {
        ScenePreparedAnswer answer;
        const char* text;
    };
    SceneSummary with_reason;
    with_reason.status = "failed";
    with_reason.reason = "no recording";
    SceneSummary without_reason;
    without_reason.status = "Ready";  // status words are compared byte for byte
    // The service's right-to-left words keep the line's own words first.
    SceneSummary right_to_left_reason;
    right_to_left_reason.status = "failed";
    right_to_left_reason.reason = "\u05d0\u05d9\u05df 3";
    // An error and a failed summary read alike: the prefix, then the reason, or "unreported" when
    // there is none. Right-to-left text is wrapped in U+2068 and U+2069, the Unicode marks that
    // isolate its direction from the surrounding line.
    const Case cases[] = {
        {display_value("io: socket closed"), "failed: io: socket closed"},
        {with_reason, "failed: no recording"},
        {without_reason, "failed: unreported"},
        {display_value("\u062e\u0637\u0623"), "failed: \u2068\u062e\u0637\u0623\u2069"},
        {right_to_left_reason, "failed: \u2068\u05d0\u05d9\u05df 3\u2069"},
    };
    for (const Case& c : cases) {
        SetUp();
        scene_tick(scene, t0);
        on_scene_prepared(scene, scene.scene_generation, c.answer, t0 + 1s);
        EXPECT_EQ(scene.status.text, c.text);
        EXPECT_EQ(scene.status.phase, ScenePhase::Failed);
        EXPECT_FALSE(scene.request_in_flight);
        EXPECT_FALSE(scene.next_poll.has_value());
        EXPECT_FALSE(scene.prepared_summary.has_value());
        EXPECT_TRUE(scene_tick(scene, t0 + 60s).empty());
    }
}

// A duration of 10.0 gives 5.0. Missing, zero and negative durations give 0.0, so the cursor does
// not land before the start.
TEST_F(SceneTick, ReadyPlacesTheCursorAtHalfTheDuration) {
    struct Case {
        std::optional<double> duration;
        double cursor;
    };
    const Case cases[] = {{10.0, 5.0}, {std::nullopt, 0.0}, {-4.0, 0.0}, {0.0, 0.0}};
    for (const Case& c : cases) {
        SetUp();
        make_ready(t0, c.duration);
        EXPECT_EQ(scene.status.text, "ready");
        EXPECT_EQ(scene.status.phase, ScenePhase::Ready);
        EXPECT_EQ(scene.playback_cursor, c.cursor);
        const auto first = frame_in(scene_tick(scene, t0 + 80ms));
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*first, (FrameRequest{"job-1", "healthy_known_good", "scene-1", 1, c.cursor, 7}));
        EXPECT_FALSE(scene.seek_target.has_value());
        EXPECT_EQ(scene.pending_frame, c.cursor);
    }
}

TEST_F(SceneTick, FramesAreSpacedHalfASecondWithOneOutstanding) {
    make_ready(t0);
    const Instant first_at = t0 + 80ms;
    ASSERT_TRUE(frame_in(scene_tick(scene, first_at)));

    // While the first frame is outstanding the cursor moves twice; nothing more is asked.
    scene.seek_target = 6.0;
    // 600 ms is past the spacing, so the unanswered frame alone holds the request back. The target
    // is a single value: 7.0 replaces 6.0, and 6.0 is not asked for.
    EXPECT_FALSE(frame_in(scene_tick(scene, first_at + 600ms)));
    scene.seek_target = 7.0;
    EXPECT_FALSE(frame_in(scene_tick(scene, first_at + 700ms)));

    on_scene_frame(scene, scene.scene_generation, "scene-1", frame_of("scene-1", 5.0), 5.0, first_at + 700ms);
    ASSERT_TRUE(scene.current_frame.has_value());
    const auto second = frame_in(scene_tick(scene, first_at + 760ms));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->t, 7.0);  // the newest target

    on_scene_frame(scene, scene.scene_generation, "scene-1", frame_of("scene-1", 7.0), 7.0, first_at + 800ms);
    scene.seek_target = 8.0;
    // The 500 ms count from the second request at 760 ms, not from its answer at 800 ms, so the
    // third is due at 1260 ms.
    EXPECT_FALSE(frame_in(scene_tick(scene, first_at + 760ms + 500ms - 1ns)));
    const auto third = frame_in(scene_tick(scene, first_at + 760ms + 500ms));
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->t, 8.0);
}

// The time is compared exactly: 5.0 + 1e-12 is another double than 5.0, so the answer does not
// count for the pending request. The slot stays taken, and the 10 s expiry is what lets the scene
// ask again.
TEST_F(SceneTick, AFrameForAnotherTimeIsDroppedUntilTheSlotExpires) {
    make_ready(t0);
    const Instant asked = t0 + 80ms;
    ASSERT_TRUE(frame_in(scene_tick(scene, asked)));
    on_scene_frame(scene, scene.scene_generation, "scene-1", frame_of("scene-1", 5.0), 5.0 + 1e-12, asked);
    EXPECT_EQ(scene.pending_frame, 5.0);
    EXPECT_FALSE(scene.current_frame.has_value());

    EXPECT_FALSE(frame_in(scene_tick(scene, asked + 10s - 1ns)));
    // Expired: the same time is asked for again in the same tick.
    const auto again = frame_in(scene_tick(scene, asked + 10s));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->t, 5.0);
}

// Expiry must not put the old time 5.0 back over a target that was set while the frame was
// outstanding.
TEST_F(SceneTick, AnExpiredFrameYieldsToANewerSeekTarget) {
    make_ready(t0);
    ASSERT_TRUE(frame_in(scene_tick(scene, t0)));
    scene.seek_target = 9.0;
    const auto again = frame_in(scene_tick(scene, t0 + 10s));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->t, 9.0);
}

TEST_F(SceneTick, FrameAnswersThatDoNotMatchThePreparedSceneAreDiscarded) {
    struct Case {
        const char* request_scene;
        const char* frame_scene;
        bool kept;
    };
    const Case cases[] = {
        {"scene-1", "scene-1", true},
        {"scene-0", "scene-1", false},
        {"scene-1", "scene-0", false},
    };
    for (const Case& c : cases) {
        SetUp();
        make_ready(t0);
        scene_tick(scene, t0);
        on_scene_frame(scene, scene.scene_generation, c.request_scene, frame_of(c.frame_scene, 5.0), 5.0, t0);
        EXPECT_EQ(scene.current_frame.has_value(), c.kept) << c.request_scene << " " << c.frame_scene;
        // The time matches the pending one here, so the slot is freed even when a wrong scene id
        // gets the frame dropped.
        EXPECT_FALSE(scene.pending_frame.has_value());
        EXPECT_EQ(scene.status.text, "ready");
    }
}

TEST_F(SceneTick, FrameErrors) {
    struct Case {
        const char* error;
        bool reprepares;
    };
    // The marker changed_artifact is found anywhere in the error text, but its underscore matters:
    // with a space the error counts as an ordinary one and the scene stays prepared.
    const Case cases[] = {
        {"changed_artifact", true},
        {"stale_source: recording changed_artifact under the scene", true},
        {"changed artifact", false},
        {"timed out", false},
    };
    for (const Case& c : cases) {
        SetUp();
        make_ready(t0);
        scene_tick(scene, t0);
        // A good frame comes first, so the checks below can tell an error that clears the shown
        // frame from one that keeps it.
        on_scene_frame(scene, scene.scene_generation, "scene-1", frame_of("scene-1", 5.0), 5.0, t0);
        scene.seek_target = 6.0;
        scene_tick(scene, t0 + 1s);
        const std::uint64_t generation = scene.scene_generation;

        on_scene_frame(scene, generation, "scene-1", display_value(c.error), 6.0, t0 + 2s);
        EXPECT_FALSE(scene.pending_frame.has_value());
        // Preparing again is not a new selection, so the new prepare carries the same generation.
        EXPECT_EQ(scene.scene_generation, generation);
        if (c.reprepares) {
            EXPECT_EQ(scene.status.text, "preparing");
            EXPECT_EQ(scene.status.phase, ScenePhase::Preparing);
            EXPECT_FALSE(scene.prepared_summary.has_value());
            EXPECT_FALSE(scene.current_frame.has_value());
            EXPECT_EQ(scene.next_poll, t0 + 2s);
            EXPECT_EQ(scene.playback_cursor, 5.0);
            const auto next = scene_tick(scene, t0 + 2s);
            ASSERT_EQ(next.size(), 1u);
            EXPECT_EQ(as_prepare(next[0])->generation, generation);
        } else {
            EXPECT_EQ(scene.status.text, std::string("frame unavailable: ") + c.error);
            EXPECT_EQ(scene.status.phase, ScenePhase::FrameUnavailable);
            EXPECT_TRUE(scene.prepared_summary.has_value());
            EXPECT_TRUE(scene.current_frame.has_value());
            scene.seek_target = 7.0;
            EXPECT_TRUE(frame_in(scene_tick(scene, t0 + 3s)));
        }
    }
}

TEST_F(SceneTick, ReprepareKeepsCountingFromTheFirstPreparingAnswer) {
    scene_tick(scene, t0);
    on_scene_prepared(scene, scene.scene_generation, preparing(), t0);
    scene_tick(scene, t0 + 1s);
    on_scene_prepared(scene, scene.scene_generation, ready(), t0 + 1s);
    scene_tick(scene, t0 + 1s);
    // The frame was asked for at t0 + 1 s and is past its 10 s, but no tick has run since, so its
    // slot still holds 5.0.
    on_scene_frame(scene, scene.scene_generation, "scene-1", display_value("changed_artifact"), 5.0, t0 + 50s);
    ASSERT_TRUE(has_prepare(scene_tick(scene, t0 + 50s)));
    // This is 91 s after the first preparing answer. Had the ready answer restarted the count, a
    // new wait would begin here instead of a failure.
    on_scene_prepared(scene, scene.scene_generation, preparing(), t0 + 91s);
    EXPECT_EQ(scene.status.text, "failed: scene preparation timed out");
}

TEST_F(SceneTick, PlaybackAdvancesAndStopsExactlyAtTheDuration) {
    make_ready(t0);
    scene_tick(scene, t0);
    const Instant start = t0 + 1s;
    scene.playing = true;
    scene.play_anchor = start;
    scene.anchor_position = 8.0;

    // The position is anchor_position plus the time since play_anchor: 8.0 + 1.5 gives 9.5 here,
    // and 8.0 + 3 gives 11.0 below, cut to 10.0.
    scene_tick(scene, start + 1500ms);
    EXPECT_DOUBLE_EQ(scene.playback_cursor, 9.5);
    // Playback asks for frames through the seek target. It is still set after the tick because the
    // frame asked for at t0 was not answered and holds the slot.
    EXPECT_EQ(scene.seek_target, scene.playback_cursor);
    EXPECT_TRUE(scene.playing);

    scene_tick(scene, start + 3s);
    EXPECT_EQ(scene.playback_cursor, 10.0);
    EXPECT_FALSE(scene.playing);
    EXPECT_FALSE(scene.play_anchor.has_value());

    // Paused: the cursor no longer moves.
    scene.seek_target.reset();
    scene_tick(scene, start + 5s);
    EXPECT_EQ(scene.playback_cursor, 10.0);
}

TEST_F(SceneTick, NoRunOrNoSuchArmGivesNoRequestsButStillExpires) {
    scene_tick(scene, t0);  // prepare in flight
    scene.arm_index = 2;    // out of range
    // With two arms, index 2 names none, so nothing is sent. The expiry still has to run, or the
    // slot would stay taken once a valid arm is shown; next_poll becomes the current instant for
    // the same reason.
    EXPECT_TRUE(scene_tick(scene, t0 + 10s).empty());
    EXPECT_FALSE(scene.request_in_flight);
    EXPECT_EQ(scene.next_poll, t0 + 10s);

    SceneState empty;
    set_scene_selection(empty, std::nullopt, "", {}, t0);
    EXPECT_EQ(empty.status.text, "");
    EXPECT_EQ(empty.status.phase, ScenePhase::Idle);
    EXPECT_FALSE(empty.next_poll.has_value());
    EXPECT_TRUE(scene_tick(empty, t0 + 1h).empty());

    SceneState no_arms;
    // A job without arms is idle too, since a prepare has to name an arm. The label does not reach
    // the status.
    set_scene_selection(no_arms, std::string("job-2"), "Loading run…", {}, t0);
    EXPECT_EQ(no_arms.status.text, "");
    EXPECT_EQ(no_arms.status.phase, ScenePhase::Idle);
    EXPECT_TRUE(scene_tick(no_arms, t0).empty());
}

// The zoom's one writer holds every number it is given to 1..8; one that is not a number
// leaves the scene unzoomed.
TEST(SceneZoom, SetZoomHoldsEveryNumberWithinOneToEight) {
    struct Case {
        float given;
        float kept;
    };
    // A NaN fails every ordering comparison, so std::clamp alone would hand it back unchanged; it
    // needs a check of its own.
    const Case cases[] = {
        {3.5f, 3.5f}, {1.0f, 1.0f}, {8.0f, 8.0f}, {0.25f, 1.0f}, {-2.0f, 1.0f}, {12.0f, 8.0f},
        {std::numeric_limits<float>::infinity(), 8.0f}, {-std::numeric_limits<float>::infinity(), 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
    };
    for (const Case& c : cases) {
        SceneState scene;
        // Starting from 5.0, not the default 1.0, shows that a NaN really writes 1.0 and is not
        // just ignored.
        set_zoom(scene, 5.0f);
        set_zoom(scene, c.given);
        EXPECT_EQ(scene.zoom.value(), c.kept) << c.given;
    }
    EXPECT_EQ(SceneState().zoom.value(), 1.0f);
}

// The reset drops what belongs to the loaded scene and makes a poll due at once, so the same arm
// is prepared again under generation 2.
TEST_F(SceneTick, ResetKeepsTheSelectionAndViewSettings) {
    make_ready(t0);
    set_zoom(scene, 3.0f);
    scene.show_rays = false;
    scene.timeline_bounds->present = 1;
    const auto bounds = scene.timeline_bounds;
    scene.playing = true;

    reset_scene(scene, t0 + 5s);
    EXPECT_EQ(scene.scene_generation, 2u);
    EXPECT_EQ(scene.run_job_id, "job-1");
    EXPECT_EQ(scene.arm_index, 1u);
    EXPECT_EQ(scene.zoom, 3.0f);
    EXPECT_FALSE(scene.show_rays);
    EXPECT_EQ(scene.timeline_bounds, bounds);
    EXPECT_FALSE(scene.prepared_summary.has_value());
    EXPECT_FALSE(scene.playing);
    EXPECT_EQ(scene.playback_cursor, 0.0);
    EXPECT_EQ(scene.next_poll, t0 + 5s);
}

TEST(SceneSelection, ArmIndexFallsBackToZeroWhenOutOfRange) {
    SceneState scene;
    set_scene_selection_at_arm(scene, std::string("j"), "label", {{"a", 1}, {"b", 2}}, 2, t0);
    EXPECT_EQ(scene.arm_index, 0u);
    set_scene_selection_at_arm(scene, std::string("j"), "label", {{"a", 1}, {"b", 2}}, 1, t0);
    EXPECT_EQ(scene.arm_index, 1u);
    set_scene_selection(scene, std::string("j"), "label", {{"a", 1}, {"b", 2}}, t0);
    EXPECT_EQ(scene.arm_index, 0u);
    // Selecting the same job again still raises the generation, so answers to the earlier
    // selections no longer match.
    EXPECT_EQ(scene.scene_generation, 3u);
}

TEST(SceneClock, DifferencesSaturate) {
    EXPECT_EQ(saturating_elapsed(t0 + 1s, t0), Duration::zero());
    EXPECT_EQ(saturating_elapsed(t0, t0 + 1500ms), 1500ms);
    // Plain subtraction would overflow the signed count here, which is undefined behaviour; the
    // result stops at the largest duration instead.
    EXPECT_EQ(saturating_elapsed(Instant::min(), Instant::max()), Duration::max());
    EXPECT_EQ(saturating_add(Instant::max() - 1s, 5s), Instant::max());
    EXPECT_DOUBLE_EQ(duration_seconds(2s + 250ms), 2.25);
}

}  // namespace
}  // namespace lw
