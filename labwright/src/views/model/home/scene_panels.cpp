/*
 * Decides what a scene panel draws: a canvas input when the side has a frame to show, otherwise a
 * card giving the reason. scene_panel_model builds the title parts, then asks shows_view, and
 * calls card_for only when that says no, so exactly one of canvas and card is set. The two helpers
 * share their early tests, which must be changed together. Side A's cursor drives both sides.
 */
#include "views/model/home/scene_panels.hpp"
#include "core/visible_text.hpp"

#include <algorithm>
#include <cmath>

#include "protocol/display_text.hpp"
#include "scene/scene_geometry.hpp"

namespace lw::home {
namespace {

// The first test that holds picks the card, so their order is the priority: connection, run, arms,
// end of recording, failure, preparation, loading. A failed scene on a lost connection thus reads
// "NOT CONNECTED".
SceneCard card_for(const SceneState& s, ArmSide side, bool connected, double cursor) {
    if (!connected) {
        return {"NOT CONNECTED", "Connect to the local service",
                "The app starts no ROS, simulator or model by itself. Connect to see runs and their scenes.", 0};
    }
    if (!s.run_job_id) {
        return {"NO RUN", "Select a simulation run",
                "Scenes come from canonical gate and paired runs that kept a recording. Pick one under Runs.", 0};
    }
    if (s.arms.empty() && s.status.phase != ScenePhase::LoadingRun)
        return {"NO RECORDING", "This run has no scene", s.status.text, 0};
    const std::optional<double> duration = ready_duration(s);
    // The margin absorbs rounding in the cursor: with a duration of 10 s, 10.0000005 still counts
    // as inside and 10.00001 as past the end. Side A is never tested, since the cursor is its own.
    if (side == ArmSide::B && duration && cursor > *duration + 0.000001) {
        return {"RECORDING ENDED", "Recording ended at " + shown_fixed(*duration, 1) + " s",
                "The shared cursor is past the end of this arm's recording; no frame is shown for it.", 0};
    }
    // The scene view (a ready side holding a frame) is decided by the caller before this.
    if (s.status.phase == ScenePhase::Failed || s.status.phase == ScenePhase::FrameUnavailable) {
        return {"SCENE UNAVAILABLE", "The scene could not be prepared", s.status.text, 1};
    }
    if (!duration) return {"PREPARING", "Preparing the scene from the recording", s.status.text, 0};
    return {"LOADING", "Loading the scene at the cursor",
            "Frame at " + shown_fixed(cursor, 2) + " s requested from the service", 0};
}

// Whether the panel shows the scene view instead of a card: the rows before it do not apply
// and the side is ready with a duration and holds a frame.
bool shows_view(const SceneState& s, ArmSide side, bool connected, double cursor) {
    if (!connected || !s.run_job_id) return false;
    if (s.arms.empty() && s.status.phase != ScenePhase::LoadingRun) return false;
    const std::optional<double> duration = ready_duration(s);
    if (side == ArmSide::B && duration && cursor > *duration + 0.000001) return false;
    return duration && s.current_frame;
}

}  // namespace

std::optional<Shown> arm_seed_text(const SceneState& s) {
    // The index is checked against the list, so an empty list gives none even for index 0.
    if (s.arm_index >= s.arms.size()) return std::nullopt;
    return " · seed " + shown_uint(s.arms[s.arm_index].seed);
}

namespace {

Shown side_prefix(bool compare, ArmSide side) {
    return !compare ? Shown() : side == ArmSide::A ? Shown("A · ") : Shown("B · ");
}

Shown caption_of(const SceneArm& arm, bool compare, ArmSide side) {
    return side_prefix(compare, side) + arm_role_caption(arm.control) + " · seed " + shown_uint(arm.seed);
}

}  // namespace

std::optional<Shown> arm_caption(const SceneState& s, bool compare, ArmSide side) {
    if (s.arm_index >= s.arms.size()) return std::nullopt;
    return caption_of(s.arms[s.arm_index], compare, side);
}

ScenePanelModel scene_panel_model(const SceneStates& scenes, ArmSide side, bool connected, bool compare) {
    const SceneState& s = side == ArmSide::A ? scenes.scene_a : scenes.scene_b;
    const double cursor = scenes.scene_a.playback_cursor;
    ScenePanelModel m;
    m.side = side;
    m.panel_id = side == ArmSide::A ? "scene-panel" : "scene-panel-b";
    m.view_id = side == ArmSide::A ? "scene-view" : "scene-view-b";
    m.view_pills = !compare;

    const Shown run_label = s.run_job_id ? s.run_label : Shown("no run selected");
    const std::optional<Shown> caption = arm_caption(s, compare, side);
    m.title_end = arm_seed_text(s).value_or(Shown());
    const Shown start = compare ? side_prefix(compare, side) : run_label + " · ";
    if (caption) {
        m.title_start = start;
        m.title_start_least = start;
        // The head ends just after the label's last separator: "Paired simulation · 5e1f" gives
        // "Paired simulation · ". The separator's length is counted in bytes, 4 in UTF-8 because
        // the dot takes two, to match the offset from rfind. A label without a separator leaves
        // the head empty.
        if (!compare) {
            const std::size_t last_gap = run_label.str().rfind(" · ");
            m.title_start_least = last_gap == std::string::npos ? Shown() : run_label.piece(0, last_gap + std::string_view(" · ").size());
        }
    }
    if (compare) {
        m.title = caption.value_or(run_label);
        m.title_slot = side == ArmSide::A ? Slot::SideA : Slot::SideB;
    } else {
        m.title = start + caption.value_or(run_label);
    }
    // In Compare caption_of already carries the side prefix, so start is left out there to avoid
    // doubling it.
    for (const SceneArm& arm : s.arms) m.title_variants.push_back(compare ? caption_of(arm, compare, side) : start + caption_of(arm, compare, side));
    // A side without arms still gets one variant, so the panel has a title to measure by.
    if (m.title_variants.empty()) m.title_variants.push_back(m.title);
    if (!compare && ready_duration(s)) m.playback = s.playing ? Shown("PLAYING") : Shown("REPLAY PAUSED");
    // A missing frame or a frame without a pose raises no badge; only a pose that is not on the
    // map does.
    m.map_pose_missing = s.current_frame && s.current_frame->robot_pose && !s.current_frame->robot_pose->on_map();

    if (shows_view(s, side, connected, cursor)) {
        // The frame can be dereferenced because shows_view has checked that the side holds one.
        m.canvas = SceneCanvasInput{*s.current_frame, s.zoom, s.show_rays};
    } else {
        m.card = card_for(s, side, connected, cursor);
    }
    return m;
}

// A delta of 3 lines gives 60 px; a delta already in pixels passes unchanged, and the sign is
// kept.
float wheel_delta_pixels(float delta, bool in_lines) { return in_lines ? delta * 20.0f : delta; }

std::optional<double> timeline_span_s(const SceneStates& scenes) {
    const std::optional<double> a = ready_duration(scenes.scene_a);
    // Side A alone decides whether there is an axis. With A at 12 s and B at 15.5 s the span is
    // 15.5 in Compare and 12 outside it; a B without a duration also leaves 12.
    if (!a) return std::nullopt;
    if (compare_b_taken(scenes)) {
        if (const std::optional<double> b = ready_duration(scenes.scene_b)) {
            // A comparison with a non-number is undefined: side A's span stands.
            if (std::isnan(*a) || std::isnan(*b)) return a;
            return std::max(*a, *b);
        }
    }
    return a;
}

}  // namespace lw::home
