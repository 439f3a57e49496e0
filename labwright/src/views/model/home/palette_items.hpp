// What the command palette lists: three groups of commands, the runs of the service and the
// arms of scene A, and how a query picks items. Run and arm items carry what they stand for
// (the job id; the arm's control and seed), never a position, so a list that changed between
// drawing and choosing cannot make an item load another job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"
#include "workflow/actions.hpp"
#include "workflow/choices.hpp"

namespace lw::home {

using lw::PaletteGroupIndex;

// What choosing an item does, one alternative per kind of item: run a command's action, open
// a run found again by its job id, or show an arm found again by its control and seed.
struct CommandChoice {
    Action action;
    bool operator==(const CommandChoice&) const = default;
};
// workflow/choices.hpp: the job and the list its row stands in; the arm's role word and seed.
using lw::RunChoice;
using lw::ArmChoice;
using PaletteChoice = std::variant<CommandChoice, RunChoice, ArmChoice>;

struct PaletteItem {
    std::string key;                    // unique within the palette: the choice's kind, then what it names
    Shown label;
    std::vector<std::string> terms;     // extra search terms (the service's text as it came)
    PaletteChoice choice;
    bool operator==(const PaletteItem&) const = default;
};

struct PaletteGroup {
    PaletteGroupIndex index = PaletteGroupIndex::Modes;
    Shown name;
    std::vector<PaletteItem> items;
    bool operator==(const PaletteGroup&) const = default;
};

inline constexpr Words palette_placeholder = "Search runs, arms and actions…";
// Shown in the list when the query matches no item.
inline constexpr Words palette_no_matches = "No matches";

// The groups, one per PaletteGroupIndex in order, from the current runs list and scene A's arms.
std::vector<PaletteGroup> palette_groups(const SceneStates& scenes, const RunsHistory& runs);

// The groups that a query keeps: empty lists everything; otherwise an item stays when the
// lower-cased query occurs in its lower-cased label or in one of its lower-cased terms
// (full Unicode lower-casing); groups without a match are left out. Order is kept.
std::vector<PaletteGroup> filter_palette(const std::vector<PaletteGroup>& groups, std::string_view query);
bool palette_item_matches(const PaletteItem& item, std::string_view lowered_query);

}  // namespace lw::home
