// The three modes of the home screen, one row each: the element id of its header button, the
// action that chooses it (whose key the button shows) and its label. The header and its view model read this table, and the one rule of
// when a mode may be chosen is the same for the keys, the clicks and the buttons' look.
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
    Mode value;
    const char* id;
    Action action;
    std::string_view label;
};

inline constexpr std::array mode_rows{
    ModeRow{Mode::Replay, element::mode_replay, Action::ModeReplay, "Replay"},
    ModeRow{Mode::Live, element::mode_live, Action::ModeLive, "Live"},
    ModeRow{Mode::Compare, element::mode_compare, Action::ModeCompare, "Compare"},
};
static_assert(rows_in_enum_order<Mode>(mode_rows), "mode_rows holds one row per mode, in mode order");

inline constexpr std::size_t mode_count = mode_rows.size();

// Whether the mode may be chosen at `now`: Replay once scene A is ready with a duration, Live
// while the live watch is fresh, Compare when scene A's run has two arms or more.
bool mode_allowed(const SceneStates& scenes, const JobWatch& job, Mode mode, Instant now);

}  // namespace lw
