// The names of the service's checks: a job's "operation", a result's "check" and a simulation
// approval's "action" are one of these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/enum_rows.hpp"
#include "protocol/json_reader.hpp"
#include "records/result_words.hpp"
#include "records/row_words.hpp"
#include "records/service_word.hpp"

namespace lw {

// A check the service runs. Its wire word is read once where it enters (a job's "operation",
// a result's "check") and written once where it leaves (a request); any other word is none of
// them and is shown as it came.
enum class Check : std::uint8_t { SlicePreflight, FocusedCheck, SimulationPrepare, CanonicalGate, PairedSimulation };

inline constexpr std::array check_rows{
    WordRow<Check>{Check::SlicePreflight, "slice_preflight"},
    WordRow<Check>{Check::FocusedCheck, "focused_check"},
    WordRow<Check>{Check::SimulationPrepare, "simulation_prepare"},
    WordRow<Check>{Check::CanonicalGate, "canonical_gate"},
    WordRow<Check>{Check::PairedSimulation, "paired_simulation"},
};
static_assert(rows_in_enum_order<Check>(check_rows));

// "slice_preflight" ... "paired_simulation".
constexpr std::string_view check_name(Check check) { return row_of(check_rows, check).name; }

template <>
struct WordRows<Check> {
    static constexpr const auto& rows = check_rows;
};

// "canonical_gate" or "paired_simulation": a run whose result loads into the scenes.
constexpr bool is_scene_check(std::optional<Check> check) {
    return check == Check::CanonicalGate || check == Check::PairedSimulation;
}

// The check a result names in its "check" member: none when the member is missing, not a text
// or no check of ours.
inline std::optional<Check> result_check(const Json& result) { return result_value<Check>(result, "check"); }

}  // namespace lw

namespace lw {

// The two simulation actions a reviewer grants and runs, each with its own approval and its
// own slot of the workflow cache. The wire word is read once where it enters (an approval
// answer) and written where it leaves (a request); a word that is neither has no action.
enum class SimulationAction : std::uint8_t { CanonicalGate, PairedSimulation };

inline constexpr std::array simulation_action_rows{
    WordRow<SimulationAction>{SimulationAction::CanonicalGate, check_name(Check::CanonicalGate)},
    WordRow<SimulationAction>{SimulationAction::PairedSimulation, check_name(Check::PairedSimulation)},
};
static_assert(rows_in_enum_order<SimulationAction>(simulation_action_rows));

// "canonical_gate" or "paired_simulation".
constexpr std::string_view simulation_action_name(SimulationAction action) {
    return row_of(simulation_action_rows, action).name;
}

// The same word as the program shows it.
constexpr Words simulation_action_word(SimulationAction action) {
    return row_word<simulation_action_rows, &WordRow<SimulationAction>::name>(action);
}

// The action of exactly that wire word, none for any other text.
constexpr std::optional<SimulationAction> parse_simulation_action(std::string_view word) {
    return value_named<SimulationAction>(simulation_action_rows, word);
}

template <>
struct WordRows<SimulationAction> {
    static constexpr const auto& rows = simulation_action_rows;
};

}  // namespace lw
