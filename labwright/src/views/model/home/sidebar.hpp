// The home sidebar: SCENE LAYERS, ARMS, RUNS (with paging), NOT RECORDED and WORKSPACE.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "scene/scene_texts.hpp"
#include "views/model/home/home_rows.hpp"
#include "workflow/choices.hpp"

namespace lw::home {

// The layers of this render: both sides' in Compare with side B ready, side A's when it is
// ready, else none.
std::vector<SceneLane> home_layers(const SceneStates& scenes);

struct LayerRow {
    Shown label;
    Slot dot = Slot::Recorded;   // Warning when absent
    Slot text = Slot::Text;      // Warning when absent
    bool operator==(const LayerRow&) const = default;
};

// A sidebar run row: the chip, named "home-history-" and its job id (a name that tests and the
// tour find it by, never read back), and what a click on it picks.
struct HistoryRow {
    Chip chip;
    RunChoice run;
    bool loadable = false;
    bool operator==(const HistoryRow&) const = default;
};

struct SidebarModel {
    std::vector<LayerRow> layers;   // empty: "No scene loaded"
    Chip rays;
    std::vector<Chip> arms;         // empty: "No recorded arms"; named "scene-arm-" and the place
    std::vector<ArmChoice> arm_choices;  // what a click on each arm picks
    std::vector<Shown> arm_seeds;   // each arm's label's end, " · 7": kept whole where it is cut
    Shown runs_header;              // "RUNS / {}"
    bool readonly_chip = false;     // "home-readonly"
    std::vector<HistoryRow> history;
    std::optional<Chip> more;       // "home-more-history"
    std::optional<Shown> not_recorded;
    Shown workspace_context;
    Shown workspace_scope;
    bool operator==(const SidebarModel&) const = default;
};

inline constexpr Words sidebar_no_scene = "No scene loaded";
inline constexpr Words sidebar_no_arms = "No recorded arms";

SidebarModel sidebar_model(const ConnectionState& connection, const SceneStates& scenes, const RunsHistory& runs);
SidebarModel sidebar_model(const ConnectionState& connection, const SceneStates& scenes, const RunsHistory& runs, const std::vector<SceneLane>& layers);

}  // namespace lw::home
