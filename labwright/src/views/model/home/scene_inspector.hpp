// What the home screen says around the scene panels, facts only: the scene values shared by
// the sidebar, the inspector and the timeline (computed once per render), the scene inspector
// "At cursor" and the differences column "Difference at cursor". Pure; no Qt.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/display_text.hpp"
#include "core/workbench.hpp"
#include "scene/scene_texts.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw::home {

struct SceneValues {
    bool a_ready = false;
    std::optional<double> a_duration;  // A ready and reporting a duration
    bool b_taken = false;              // Compare with side B ready
    double cursor = 0.0;               // side A's cursor, shared by both sides
    std::optional<double> span;        // only with a_duration
    std::vector<SceneLane> layers;     // sidebar SCENE LAYERS and the lanes canvas
    std::optional<SceneInspection> facts;
    std::optional<SceneComparison> differences;
};

SceneValues scene_values(const SceneStates& scenes);

// "{:.2} s" of the shared cursor when side A has a duration, else "—".
Shown scene_cursor_text(const SceneValues& values);

struct InspectorFactRow {
    Shown label;
    Shown value;
    Slot value_slot = Slot::Text;  // Warning when flagged
    bool operator==(const InspectorFactRow&) const = default;
};

struct SceneInspectorModel {
    Shown cursor_text;
    bool has_facts = false;
    Shown badge;
    PillTone badge_tone = PillTone::Accent;  // warning when the facts warn
    Shown title;
    std::vector<InspectorFactRow> rows;
    std::vector<Shown> notes;
    bool operator==(const SceneInspectorModel&) const = default;
};

inline constexpr Words inspector_heading = "At cursor";
inline constexpr Words inspector_placeholder =
    "Pick a run to see what was recorded at the cursor. Facts only; the verdict comes from the service.";

SceneInspectorModel scene_inspector_model(const SceneValues& values);

struct DifferenceRow {
    Shown signal;
    Shown a_text;
    Shown b_text;
    Slot slot = Slot::SecondaryText;  // Warning for the whole row when it differs
    bool operator==(const DifferenceRow&) const = default;
};

struct SceneDifferencesModel {
    std::vector<DifferenceRow> rows;
    std::vector<Shown> notes;
    bool operator==(const SceneDifferencesModel&) const = default;
};

inline constexpr Words differences_heading = "Difference at cursor";
inline constexpr Words differences_recordings = "What the recordings show";
inline constexpr Words differences_footnote =
    "Counts and presence only, aligned at each recording start. The verdict comes from the service.";

// The differences column, shown in the inspector's place when the frame's compare value holds
// (Compare with a run on side B) and both sides are ready; none otherwise.
std::optional<SceneDifferencesModel> scene_differences_model(const SceneValues& values, bool compare_active);

}  // namespace lw::home
