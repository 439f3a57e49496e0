// The names of the service's checks: a job's "operation", a result's "check" and a simulation
// approval's "action" are one of these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/enum_rows.hpp"

namespace lw::check_names {

inline constexpr const char* slice_preflight = "slice_preflight";
inline constexpr const char* focused_check = "focused_check";
inline constexpr const char* simulation_prepare = "simulation_prepare";
inline constexpr const char* canonical_gate = "canonical_gate";
inline constexpr const char* paired_simulation = "paired_simulation";

}  // namespace lw::check_names

namespace lw {

// The two simulation actions a reviewer grants and runs, each with its own approval and its
// own slot of the workflow cache. The wire word is read once where it enters (an approval
// answer) and written where it leaves (a request); a word that is neither has no action.
enum class SimulationAction : std::uint8_t { CanonicalGate, PairedSimulation };

struct SimulationActionRow {
    SimulationAction value;
    std::string_view name;
};

inline constexpr std::array simulation_action_rows{
    SimulationActionRow{SimulationAction::CanonicalGate, check_names::canonical_gate},
    SimulationActionRow{SimulationAction::PairedSimulation, check_names::paired_simulation},
};
static_assert(rows_in_enum_order<SimulationAction>(simulation_action_rows));

// "canonical_gate" or "paired_simulation".
constexpr std::string_view simulation_action_name(SimulationAction action) {
    return row_of(simulation_action_rows, action).name;
}

// The action of exactly that wire word, none for any other text.
constexpr std::optional<SimulationAction> parse_simulation_action(std::string_view word) {
    return value_named<SimulationAction>(simulation_action_rows, word);
}

}  // namespace lw
