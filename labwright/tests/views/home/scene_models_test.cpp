// The scene panels, inspector, differences and timeline as plain models: states, titles,
// pills, zoom and scrub rules, strip heights.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "recording_host.hpp"
#include "scene_fixture.hpp"
#include "views/model/home/scene_inspector.hpp"
#include "views/model/home/scene_panels.hpp"
#include "views/model/home/timeline.hpp"
#include "workflow/actions.hpp"
#include "workflow/input_listeners.hpp"

namespace lw::home {
namespace {

using namespace std::chrono_literals;
using test::frame_with;
using test::pose_at;
using test::scan_of;

// A fixed base instant. Where time matters, the tests pass offsets from it to the tick functions,
// so the results do not depend on the real clock.
const Instant t0 = Instant(100h);

// A table of setups run against a fresh Workbench each. The loop builds one side's panel and
// checks that it yields either a card with the given badge, body and tone, or a canvas and no
// card.
TEST(ScenePanelModel, EightStatesInOrder) {
    struct Case {
        const char* name;
        std::function<void(Workbench&)> setup;
        ArmSide side;
        std::optional<std::string> badge;  // none: the scene view
        std::string body;
        // Stays 0 for the waiting and empty cards. The two SCENE UNAVAILABLE cases set it to 1.
        std::uint8_t tone = 0;
    };
    auto connected = [](Workbench& wb) { test::connect(wb); };
    // Connecting and setting a run id gets the panel past the first two cards, so the status given
    // here decides which card appears.
    auto with_run = [](Workbench& wb, std::vector<SceneArm> arms, SceneStatus status) {
        test::connect(wb);
        wb.scenes.scene_a.run_job_id = "job-1";
        wb.scenes.scene_a.arms = std::move(arms);
        wb.scenes.scene_a.status = std::move(status);
    };
    // Some setups capture with_run by reference. That holds because the lambda is a local declared
    // before this table and so outlives it.
    const std::vector<Case> cases = {
        {"disconnected", [](Workbench&) {}, ArmSide::A, "NOT CONNECTED",
         "The app starts no ROS, simulator or model by itself. Connect to see runs and their scenes."},
        {"no run", connected, ArmSide::A, "NO RUN",
         "Scenes come from canonical gate and paired runs that kept a recording. Pick one under Runs."},
        {"no recording", [&](Workbench& wb) { with_run(wb, {}, {ScenePhase::NoRecording, "no recorded arms"}); }, ArmSide::A, "NO RECORDING",
         "no recorded arms"},
        {"loading run falls to preparing", [&](Workbench& wb) { with_run(wb, {}, {ScenePhase::LoadingRun, "loading run"}); }, ArmSide::A,
         "PREPARING", "loading run"},
        {"failed", [&](Workbench& wb) { with_run(wb, {{"candidate", 1}}, {ScenePhase::Failed, "failed: no recording"}); }, ArmSide::A,
         "SCENE UNAVAILABLE", "failed: no recording", 1},
        {"frame unavailable without frame",
         [&](Workbench& wb) {
             test::ready_with_frame(wb, t0, frame_with(pose_at(0, 0), std::nullopt));
             test::connect(wb);
             // With no frame left to draw, the FrameUnavailable phase has to become a card. The
             // next case sets the same phase but keeps the frame, and there the canvas stays.
             wb.scenes.scene_a.current_frame.reset();
             wb.scenes.scene_a.status = {ScenePhase::FrameUnavailable, "frame unavailable: timeout"};
         },
         ArmSide::A, "SCENE UNAVAILABLE", "frame unavailable: timeout", 1},
        {"frame unavailable keeps the view",
         [&](Workbench& wb) {
             test::connect(wb);
             test::ready_with_frame(wb, t0, frame_with(pose_at(0, 0), std::nullopt));
             wb.scenes.scene_a.status = {ScenePhase::FrameUnavailable, "frame unavailable: timeout"};
         },
         ArmSide::A, std::nullopt, ""},
        {"loading at the cursor",
         [&](Workbench& wb) {
             test::connect(wb);
             test::ready_with_frame(wb, t0, frame_with(pose_at(0, 0), std::nullopt));
             // The scene is prepared but has no frame, so the card names the cursor time being
             // waited for, with two decimals: 3.5 gives "3.50 s".
             wb.scenes.scene_a.current_frame.reset();
             wb.scenes.scene_a.playback_cursor = 3.5;
         },
         ArmSide::A, "LOADING", "Frame at 3.50 s requested from the service"},
        {"preparing with queue text", [&](Workbench& wb) { with_run(wb, {{"candidate", 1}}, {ScenePhase::Preparing, "preparing"}); }, ArmSide::A,
         "PREPARING", "preparing"},
        {"side B past its end",
         [&](Workbench& wb) {
             test::connect(wb);
             wb.scenes.view_mode = Mode::Compare;
             test::ready_with_frame(wb, t0, frame_with(pose_at(0, 0), std::nullopt), 20.0);
             wb.scenes.scene_b = wb.scenes.scene_a;
             wb.scenes.scene_b.prepared_summary = test::ready_summary(12.0);
             // Side A runs 20 s and side B 12 s. The cursor is set on scene_a only, yet B's panel
             // is judged by it: 12.01 is past 12, so the card replaces the frame that B still
             // holds from the copy.
             wb.scenes.scene_a.playback_cursor = 12.01;
         },
         ArmSide::B, "RECORDING ENDED", "The shared cursor is past the end of this arm's recording; no frame is shown for it."},
        {"side B just at its end",
         [&](Workbench& wb) {
             test::connect(wb);
             wb.scenes.view_mode = Mode::Compare;
             test::ready_with_frame(wb, t0, frame_with(pose_at(0, 0), std::nullopt), 20.0);
             wb.scenes.scene_b = wb.scenes.scene_a;
             wb.scenes.scene_b.prepared_summary = test::ready_summary(12.0);
             // Half a microsecond past B's end still counts as being at the end, so rounding in
             // the cursor does not blank the panel. The previous case shows that 0.01 s is too
             // much.
             wb.scenes.scene_a.playback_cursor = 12.0000005;
         },
         ArmSide::B, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        Workbench wb;
        c.setup(wb);
        // The namespace is needed because the local lambda called connected hides the function.
        // The last argument selects the compare layout, which only the side B cases use here.
        const ScenePanelModel m = scene_panel_model(wb.scenes, c.side, lw::connected(wb.connection), c.side == ArmSide::B);
        if (!c.badge) {
            EXPECT_FALSE(m.card) << c.name;
            EXPECT_TRUE(m.canvas) << c.name;
            continue;
        }
        // The checks below dereference the card, so a missing one must end the test here. The
        // remaining cases are then not run.
        ASSERT_TRUE(m.card) << c.name;
        EXPECT_EQ(m.card->badge, *c.badge) << c.name;
        EXPECT_EQ(m.card->body, c.body) << c.name;
        EXPECT_EQ(m.card->tone, c.tone) << c.name;
    }
}

TEST(ScenePanelModel, TitlesPillsAndIds) {
    Workbench wb;
    ScenePanelModel m = scene_panel_model(wb.scenes, ArmSide::A, false, false);
    EXPECT_EQ(m.panel_id, "scene-panel");
    // Both halves of the title fall back to the same text when no run is set.
    EXPECT_EQ(m.title, "no run selected · no run selected");
    EXPECT_TRUE(m.view_pills);
    EXPECT_EQ(m.card->title, "Connect to the local service");

    test::connect(wb);
    // The pose is given in "odom" and not in "map", which is what raises map_pose_missing below.
    test::ready_with_frame(wb, t0, frame_with(pose_at(1, 1, "odom"), std::nullopt));
    m = scene_panel_model(wb.scenes, ArmSide::A, true, false);
    EXPECT_EQ(m.title, "Canonical gate · 0a1b2c3d · Healthy known-good · seed 7");
    EXPECT_EQ(m.title_slot, Slot::Text);
    EXPECT_EQ(m.playback, "REPLAY PAUSED");
    EXPECT_TRUE(m.map_pose_missing);
    wb.scenes.scene_a.playing = true;
    EXPECT_EQ(scene_panel_model(wb.scenes, ArmSide::A, true, false).playback, "PLAYING");

    // Only the last argument changes here. The compare layout puts the side letter first and drops
    // the view pills and the playback text, even though the scene is still playing.
    m = scene_panel_model(wb.scenes, ArmSide::A, true, true);
    EXPECT_EQ(m.title, "A · Healthy known-good · seed 7");
    EXPECT_EQ(m.title_slot, Slot::SideA);
    EXPECT_FALSE(m.view_pills);
    EXPECT_FALSE(m.playback);

    wb.scenes.scene_b = wb.scenes.scene_a;
    wb.scenes.scene_b.arms = {{"probe_arm", 3}};
    // The list now holds one arm, so the index copied from side A is set to its only valid value.
    // The title then takes the name and seed 3 from that arm.
    wb.scenes.scene_b.arm_index = 0;
    wb.scenes.scene_b.current_frame = frame_with(std::nullopt, scan_of({{1, 1}}));
    m = scene_panel_model(wb.scenes, ArmSide::B, true, true);
    EXPECT_EQ(m.panel_id, "scene-panel-b");
    EXPECT_EQ(m.view_id, "scene-view-b");
    EXPECT_EQ(m.title, "B · probe_arm · seed 3");
    EXPECT_EQ(m.title_slot, Slot::SideB);
    // This frame has a scan but no pose. The flag reports a pose outside the map frame, so an
    // absent pose does not raise it.
    EXPECT_FALSE(m.map_pose_missing);
    ASSERT_TRUE(m.canvas);
    EXPECT_EQ(m.canvas->frame, *wb.scenes.scene_b.current_frame);
}

TEST(SceneZoom, WheelStepsAreClamped) {
    // The first step would give 7.5 * 1.1 = 8.25 and is cut to 8; the second stays there. The next
    // line checks the lower limit, where 1 / 1.1 is raised back to 1.
    EXPECT_FLOAT_EQ(wheel_zoom(wheel_zoom(7.5f, 20.0f), 20.0f), 8.0f);
    EXPECT_FLOAT_EQ(wheel_zoom(1.0f, -20.0f), 1.0f);
    // A delta of zero counts as a step out, because only a positive delta zooms in. The size does
    // not matter either: 3 and 20 both mean one factor of 1.1.
    EXPECT_FLOAT_EQ(wheel_zoom(2.0f, 0.0f), 2.0f / 1.1f);
    EXPECT_FLOAT_EQ(wheel_zoom(1.0f, 3.0f), 1.1f);
    // A zoom that is not a number restarts from 1, so it cannot spread through later steps.
    EXPECT_FLOAT_EQ(wheel_zoom(std::nanf(""), 3.0f), 1.1f);
    // With the flag set, the delta is in lines and becomes 20 pixels per line. Without it, the
    // value is already in pixels and passes unchanged.
    EXPECT_FLOAT_EQ(wheel_delta_pixels(1.0f, true), 20.0f);
    EXPECT_FLOAT_EQ(wheel_delta_pixels(-7.0f, false), -7.0f);
    Workbench wb;
    // Zoom belongs to one side: a step on B leaves A at 1.
    zoom_scene(wb.scenes, ArmSide::B, 40.0f);
    EXPECT_FLOAT_EQ(wb.scenes.scene_b.zoom, 1.1f);
    EXPECT_FLOAT_EQ(wb.scenes.scene_a.zoom, 1.0f);
}

TEST(SceneScrub, InverseTimeMappingCappedAtSideAsDuration) {
    Workbench wb;
    test::connect(wb);
    // Before the lanes were laid out, nothing changes.
    test::ready_with_frame(wb, t0, frame_with(pose_at(0, 0), std::nullopt), 15.0);
    EXPECT_FALSE(scrub_timeline(wb.scenes, 20.0, 208));
    *wb.scenes.scene_a.timeline_bounds = TimelineBounds{1, 100, 40, 216, 80};
    struct Case {
        float x;
        double cursor;
    };
    // The lanes start at 100 and are 216 wide, with 8 pixels inset at both ends, so 200 pixels
    // cover the 20 s span. 208 gives (208 - 108) / 200 * 20 = 10. 400 would give 29.2 and is
    // capped at side A's 15 s, not at the span, and 50 lies left of the start and gives 0.
    for (const Case c : {Case{108, 0}, Case{208, 10}, Case{400, 15}, Case{50, 0}}) {
        ASSERT_TRUE(scrub_timeline(wb.scenes, 20.0, c.x)) << c.x;
        EXPECT_DOUBLE_EQ(wb.scenes.scene_a.playback_cursor, c.cursor) << c.x;
        // The seek target gets the capped value too, so the requested frame matches the cursor.
        EXPECT_EQ(wb.scenes.scene_a.seek_target, c.cursor) << c.x;
    }
    // The last argument must be true for a move to scrub. With it, 158 maps to 50 / 200 * 20 = 5
    // s.
    EXPECT_FALSE(drag_timeline(wb.scenes, 20.0, 158, false));
    EXPECT_TRUE(drag_timeline(wb.scenes, 20.0, 158, true));
    EXPECT_DOUBLE_EQ(wb.scenes.scene_a.playback_cursor, 5.0);
    EXPECT_FALSE(scrub_timeline(wb.scenes, std::nullopt, 158));
    *wb.scenes.scene_a.timeline_bounds = TimelineBounds{1, 100, 40, 16, 80};
    // A width of 16 leaves nothing between the two insets, so no time can be derived from x and
    // the call is refused.
    EXPECT_FALSE(scrub_timeline(wb.scenes, 20.0, 158));
    // A negative duration leaves the cursor where it is, as the cursor keys do.
    *wb.scenes.scene_a.timeline_bounds = TimelineBounds{1, 100, 40, 216, 80};
    wb.scenes.scene_a.prepared_summary->duration_s = -4.0;
    EXPECT_FALSE(scrub_timeline(wb.scenes, -4.0, 158));
    EXPECT_DOUBLE_EQ(wb.scenes.scene_a.playback_cursor, 5.0);
}

TEST(SceneScrub, SpanIsTheLongerSideInCompare) {
    Workbench wb;
    EXPECT_FALSE(timeline_span_s(wb.scenes));
    test::ready_with_frame(wb, t0, frame_with(pose_at(0, 0), std::nullopt), 15.0);
    wb.scenes.scene_b = wb.scenes.scene_a;
    wb.scenes.scene_b.prepared_summary = test::ready_summary(30.0);
    // Side B is ready with 30 s, but outside Compare it does not stretch the timeline.
    EXPECT_EQ(timeline_span_s(wb.scenes), 15.0);
    wb.scenes.view_mode = Mode::Compare;
    EXPECT_EQ(timeline_span_s(wb.scenes), 30.0);
    // A duration that is not a number must not win the comparison, whichever operand it is. The
    // span falls back to side A's 15 s.
    wb.scenes.scene_b.prepared_summary->duration_s = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(timeline_span_s(wb.scenes), 15.0);
}

// Play runs the clock from the cursor; both readouts stay in the range the scrub keeps, which a
// negative duration leaves at its start.
TEST(SceneClock, PlayKeepsBothReadoutsInTheScrubRange) {
    struct Case {
        double duration;
        Shown at_ready, after_1s, after_20s;
        bool playing_after_1s;
    };
    // Negative and zero durations stay pinned at 0 and stop at the first tick. With 12 s the
    // cursor starts halfway at 6, reaches 7 after one second and would reach 26 after twenty, so
    // it is held at 12.
    for (const Case& c : {Case{-5.0, "0.00 s", "0.00 s", "0.00 s", false}, Case{0.0, "0.00 s", "0.00 s", "0.00 s", false},
                          Case{12.0, "6.00 s", "7.00 s", "12.00 s", true}}) {
        Workbench wb;
        test::connect(wb);
        test::ready_with_frame(wb, t0, frame_with(pose_at(1, 2, "map"), std::nullopt), c.duration);
        // The summary set by the helper is removed and delivered again through on_scene_prepared,
        // so the starting cursor comes from that function and not from the fixture.
        wb.scenes.scene_a.prepared_summary.reset();
        scene_tick(wb.scenes.scene_a, t0);
        on_scene_prepared(wb.scenes.scene_a, wb.scenes.scene_a.scene_generation, test::ready_summary(c.duration), t0);
        // Both texts are built from one SceneValues, read afresh at each call, so timeline and
        // inspector are compared for the same moment.
        const auto readouts = [&] {
            const SceneValues values = scene_values(wb.scenes);
            return std::pair{timeline_model(wb.scenes, values).cursor_text, scene_inspector_model(values).cursor_text};
        };
        EXPECT_EQ(readouts(), std::pair(c.at_ready, c.at_ready)) << c.duration;
        test::RecordingHost host;
        play_pause(wb.scenes, host, t0);
        scene_tick(wb.scenes.scene_a, t0 + 1s);
        EXPECT_EQ(readouts(), std::pair(c.after_1s, c.after_1s)) << c.duration;
        EXPECT_EQ(wb.scenes.scene_a.playing, c.playing_after_1s) << c.duration;
        scene_tick(wb.scenes.scene_a, t0 + 20s);
        EXPECT_EQ(readouts(), std::pair(c.after_20s, c.after_20s)) << c.duration;
        EXPECT_FALSE(wb.scenes.scene_a.playing) << c.duration;
        // The texts alone could hide a negative cursor if they were clamped while formatting, so
        // the stored value is checked too.
        EXPECT_GE(wb.scenes.scene_a.playback_cursor, 0.0) << c.duration;
    }
}

TEST(SceneInspectorModel, PlaceholderFactsAndCursor) {
    Workbench wb;
    SceneInspectorModel m = scene_inspector_model(scene_values(wb.scenes));
    EXPECT_FALSE(m.has_facts);
    EXPECT_EQ(m.cursor_text, "—");
    test::connect(wb);
    test::ready_with_frame(wb, t0, frame_with(pose_at(1, 2, "map"), std::nullopt));
    wb.scenes.scene_a.playback_cursor = 12.345;
    m = scene_inspector_model(scene_values(wb.scenes));
    EXPECT_TRUE(m.has_facts);
    EXPECT_EQ(m.cursor_text, "12.35 s");
    EXPECT_EQ(m.badge, "RECORDED");
    EXPECT_EQ(m.badge_tone, PillTone::Accent);
    EXPECT_EQ(m.title, "The recorded signals are present");
    // Guards the first and last row accesses below, which would be undefined on an empty list.
    ASSERT_GE(m.rows.size(), 3u);
    EXPECT_EQ(m.rows[0], (InspectorFactRow{"/scan", "30 messages", Slot::Text}));
    EXPECT_EQ(m.rows.back().label, "Scan");
    EXPECT_EQ(m.rows.back().value_slot, Slot::Warning);  // "no scan yet"
    // The current frame still has its pose in "map". The badge changes anyway, because it follows
    // the summary's tf entry and not the frame on show.
    wb.scenes.scene_a.prepared_summary->tf.reset();
    m = scene_inspector_model(scene_values(wb.scenes));
    EXPECT_EQ(m.badge, "NO MAP POSE");
    EXPECT_EQ(m.badge_tone, PillTone::Warning);
}

TEST(SceneDifferencesModel, OnlyInCompareWithBothSidesReady) {
    Workbench wb;
    test::connect(wb);
    test::ready_with_frame(wb, t0, frame_with(pose_at(1, 2, "map"), std::nullopt));
    wb.scenes.scene_b = wb.scenes.scene_a;
    // Side B starts as a copy of A and then differs in its pose frame and its missing tf, so the
    // model has both differing and equal rows to sort.
    wb.scenes.scene_b.current_frame = frame_with(pose_at(1, 2, "odom"), std::nullopt);
    wb.scenes.scene_b.prepared_summary->tf.reset();
    EXPECT_FALSE(scene_differences_model(scene_values(wb.scenes), true));
    wb.scenes.view_mode = Mode::Compare;
    // Compare mode alone is not enough; the second argument must be true as well. The check before
    // it covers the opposite half.
    EXPECT_FALSE(scene_differences_model(scene_values(wb.scenes), false));
    const auto m = scene_differences_model(scene_values(wb.scenes), true);
    ASSERT_TRUE(m);
    ASSERT_GE(m->rows.size(), 2u);
    EXPECT_EQ(m->rows[0].slot, Slot::Warning);  // differing rows first
    EXPECT_EQ(m->rows.back().slot, Slot::SecondaryText);
    EXPECT_FALSE(m->notes.empty());
    // The layers pair the sides: A's lane, then B's.
    const SceneValues v = scene_values(wb.scenes);
    ASSERT_GE(v.layers.size(), 2u);
    // Sides are numbered from 1 in the layers.
    EXPECT_EQ(v.layers[0].side, 1);
    EXPECT_EQ(v.layers[1].side, 2);
}

TEST(TimelineModel, HeightPlayChipAndRightPart) {
    // The heights fit 34 per layer plus 2, held between 104 and 220: 2 layers would give 70 and
    // are raised to 104, 5 give 172, 6 give 206, and 7 would give 240 and are cut to 220.
    for (auto [layers, height] : std::vector<std::pair<std::size_t, int>>{{0, 104}, {2, 104}, {5, 172}, {6, 206}, {7, 220}, {40, 220}}) {
        EXPECT_EQ(timeline_height(layers), height) << layers;
    }
    Workbench wb;
    TimelineModel m = timeline_model(wb.scenes, scene_values(wb.scenes));
    EXPECT_EQ(m.play, (Chip{"scene-play", "▶ Play", false, true}));
    EXPECT_EQ(m.cursor_text, "—");
    EXPECT_EQ(m.right, TimelineModel::Right::NotReadyNote);
    EXPECT_EQ(m.note, "Timeline lanes appear when a scene is ready.");
    test::ready_with_frame(wb, t0, frame_with(pose_at(0, 0), std::nullopt));
    wb.scenes.scene_a.playing = true;
    wb.scenes.scene_a.playback_cursor = 2.0;
    m = timeline_model(wb.scenes, scene_values(wb.scenes));
    // Playing changes the label and flips both flags, while the id stays the same.
    EXPECT_EQ(m.play, (Chip{"scene-play", "❚❚ Pause", true, false}));
    EXPECT_EQ(m.right, TimelineModel::Right::Lanes);
    // No duration was passed to the helper, so this is its default.
    EXPECT_EQ(m.span, 12.5);
    EXPECT_EQ(m.cursor, 2.0);
    EXPECT_EQ(m.cursor_text, "2.00 s");
    EXPECT_EQ(m.layers.size(), 2u);
    // The scene is still ready with its layers, but Live mode takes precedence and shows a note in
    // place of the lanes.
    wb.scenes.view_mode = Mode::Live;
    EXPECT_EQ(timeline_model(wb.scenes, scene_values(wb.scenes)).right, TimelineModel::Right::LiveNote);
}

}  // namespace
}  // namespace lw::home
