// The three modes of the home screen, one row each: the element id of its header button and its
// label; the action that chooses the mode (whose key the button shows, and which its click runs)
// is the one its id names in element_ids.hpp. The header and its view model read this table,
// and the one rule of when a mode may be chosen is the same for the keys, the clicks and the
// buttons' look.
#pragma once

#include <array>
#include <string_view>

#include "core/workbench.hpp"
#include "protocol/enum_rows.hpp"
#include "scene/clock.hpp"
#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"

namespace lw {

struct ModeRow {
    consteval ModeRow(Mode mode, const char* element_id, Words text)
        : value(mode), id(element_id), action(element::action_named_by(element_id)), label(text) {}
    Mode value;
    const char* id;
    Action action;  // read from the id's line
    Words label;
};

inline constexpr std::array mode_rows{
    ModeRow{Mode::Replay, element::mode_replay, "Replay"},
    ModeRow{Mode::Live, element::mode_live, "Live"},
    ModeRow{Mode::Compare, element::mode_compare, "Compare"},
};
static_assert(rows_in_enum_order<Mode>(mode_rows), "mode_rows holds one row per mode, in mode order");

// The action that chooses a mode: the mode actions stand in the modes' order (their bodies in
// actions.cpp each choose the mode of their place).
constexpr Action mode_action(Mode mode) { return static_cast<Action>(static_cast<unsigned>(Action::ModeReplay) + static_cast<unsigned>(mode)); }

consteval bool mode_buttons_choose_their_mode() {
    for (const ModeRow& row : mode_rows)
        if (row.action != mode_action(row.value)) return false;
    return true;
}
static_assert(mode_buttons_choose_their_mode(), "a mode's button has the id whose action chooses that mode");

inline constexpr std::size_t mode_count = mode_rows.size();

// Whether the mode may be chosen at `now`: Replay once scene A is ready with a duration, Live
// while the live watch is fresh, Compare when scene A's run has two arms or more.
bool mode_allowed(const SceneStates& scenes, const JobWatch& job, Mode mode, Instant now);

}  // namespace lw
