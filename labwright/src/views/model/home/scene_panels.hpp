// The scene panels of sides A and B: header (view pills, title, playback and pose badges) over
// the scene canvas or a state card that says why no scene is drawn; the wheel's step and the
// timeline's span (the listeners that zoom and scrub are workflow/input_listeners). Pure; no Qt.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/display_text.hpp"
#include "core/message_queue.hpp"
#include "core/workbench.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw::home {

// The centred card of a panel that shows no scene. Tone 0 draws the badge as an accent
// pill, tone 1 as a warning pill.
struct SceneCard {
    Shown badge;
    Shown title;
    Shown body;
    std::uint8_t tone = 0;
    bool operator==(const SceneCard&) const = default;

    PillTone pill_tone() const { return tone == 1 ? PillTone::Warning : PillTone::Accent; }
};

// What the scene canvas is handed: copies, never the scene state itself.
struct SceneCanvasInput {
    SceneFrame frame;
    float zoom = 1.0f;
    bool show_rays = true;
    bool operator==(const SceneCanvasInput&) const = default;
};

struct ScenePanelModel {
    ArmSide side = ArmSide::A;
    std::string panel_id;                  // "scene-panel" / "scene-panel-b"
    std::string view_id;                   // "scene-view" / "scene-view-b"
    bool view_pills = false;               // "TOP · 2D" (tone 0) and "3D · later" (tone 1)
    Shown title;
    // The end of the title that stays whole when the title is cut: the arm's seed (" · seed 7"),
    // which tells arms of one role apart. Empty when the title names no arm.
    Shown title_end;
    // The start of the title that stays whole with the end while the role between them is cut:
    // the side ("A · ") in Compare, the run's label and its " · " in Replay.
    Shown title_start;
    // The head of title_start that stays whole while the rest of it gives way before the role is
    // cut: in Replay the run label's words before its id ("Paired simulation · "), so that the id
    // goes first, down to its first characters ("5e1f…"); in Compare the whole start.
    Shown title_start_least;
    // The title for each arm of the run, which the panel measures its width by: stepping the
    // arms changes no column's width.
    std::vector<Shown> title_variants;
    Slot title_slot = Slot::Text;          // SideA / SideB in Compare
    std::optional<Shown> playback;         // "PLAYING" / "REPLAY PAUSED", tone 2
    bool map_pose_missing = false;         // "! NO MAP POSE", tone 3
    std::optional<SceneCard> card;         // present: the state card; absent: the canvas
    std::optional<SceneCanvasInput> canvas;
    bool operator==(const ScenePanelModel&) const = default;
};

inline constexpr Words scene_view_pill = "TOP · 2D";
inline constexpr Words scene_later_pill = "3D · later";
inline constexpr Words scene_no_map_pose_pill = "! NO MAP POSE";

// One side's panel. `connected` and `compare` are the frame's values (compare: mode Compare
// with a run on side B; the home screen passes true for side B).
ScenePanelModel scene_panel_model(const SceneStates& scenes, ArmSide side, bool connected, bool compare);

// " · seed {seed}" of the side's shown arm, the end of its caption; none when it has none.
std::optional<Shown> arm_seed_text(const SceneState& scene);
// "{prefix}{role caption} · seed {seed}" of the side's shown arm; none when it has none.
std::optional<Shown> arm_caption(const SceneState& scene, bool compare, ArmSide side);

// A wheel step's vertical delta in pixels: a delta in lines counts 20 px per line.
float wheel_delta_pixels(float delta, bool in_lines);

// The span of the timeline axis: the longer of side A's duration and, in Compare with side B
// ready, side B's; none unless side A is ready with a duration.
std::optional<double> timeline_span_s(const SceneStates& scenes);

}  // namespace lw::home
