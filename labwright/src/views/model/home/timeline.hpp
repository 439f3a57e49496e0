// The timeline strip under the scene panels: the play chip, the cursor readout and either a
// note or the lanes canvas with its inputs. Pure; no Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/display_text.hpp"
#include "views/model/home/home_rows.hpp"
#include "views/model/home/scene_inspector.hpp"

namespace lw::home {

struct TimelineModel {
    enum class Right : std::uint8_t { LiveNote, NotReadyNote, Lanes };

    int height = 104;         // min(max(layers, 3) × 34 + 2, 220) px
    Chip play;                // "scene-play"
    Shown cursor_text;        // "{:.2} s" or "—"
    Right right = Right::NotReadyNote;
    Shown note;               // the text of the two notes
    // The lanes canvas's inputs (copies), meaningful with Right::Lanes.
    std::vector<SceneLane> layers;
    double span = 0.0;
    double cursor = 0.0;
    bool operator==(const TimelineModel&) const = default;
};

inline constexpr Words timeline_speed = "1×";
inline constexpr Words timeline_axis_note = "log time · per second";
inline constexpr Words timeline_live_note =
    "Live rates need samples streamed from the runner, which this job type does not provide. Job states are in "
    "the event feed.";
inline constexpr Words timeline_not_ready_note = "Timeline lanes appear when a scene is ready.";

// The strip's height for a number of layers.
int timeline_height(std::size_t layers);

TimelineModel timeline_model(const SceneStates& scenes, const SceneValues& values);

}  // namespace lw::home
