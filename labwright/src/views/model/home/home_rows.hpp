// Small pieces that several home-screen sections share: the chip as plain data, the short job
// id, the arm captions and the colour slots by name. Pure; no Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/chip.hpp"
#include "core/theme.hpp"
#include "protocol/display_text.hpp"
#include "core/workbench.hpp"
#include "records/arm_role.hpp"
#include "records/records.hpp"
#include "scene/scene_state.hpp"

namespace lw::home {

// The theme's slots, and short names for them that other views of the window use.
using Slot = lw::Slot;
inline constexpr Slot slot_window = Slot::WindowBackground;
inline constexpr Slot slot_panel = Slot::PanelBackground;
inline constexpr Slot slot_bar = Slot::BarBackground;
inline constexpr Slot slot_border = Slot::Border;
inline constexpr Slot slot_text = Slot::Text;
inline constexpr Slot slot_secondary = Slot::SecondaryText;
inline constexpr Slot slot_description = Slot::DescriptionText;
inline constexpr Slot slot_accent = Slot::Accent;
inline constexpr Slot slot_success = Slot::Success;
inline constexpr Slot slot_error = Slot::Error;
inline constexpr Slot slot_warning = Slot::Warning;
inline constexpr Slot slot_recorded = Slot::Recorded;
inline constexpr Slot slot_side_a = Slot::SideA;
inline constexpr Slot slot_side_b = Slot::SideB;
inline constexpr Slot slot_success_pill = Slot::SuccessPill;
inline constexpr Slot slot_chip = Slot::ChipBackground;
inline constexpr Slot slot_chip_active = Slot::ActiveChipBackground;
inline constexpr Slot slot_chip_text = Slot::ChipText;
inline constexpr Slot slot_chip_active_text = Slot::ActiveChipText;
inline constexpr Slot slot_muted = Slot::MutedText;

// The chip and the badge tone (core/chip.hpp), under the names the sections use.
using Chip = lw::Chip;
using PillTone = lw::PillTone;

// The short role caption of the sidebar's arm rows ("Healthy", "Frozen fault", ...); a role
// not of ours shows as it came, a value among the program's words ("A · ", " · seed 11")
// isolated in its own direction (display_value), so that a cut of it ends at its own end.
Shown arm_short_caption(const ArmWord& control);
// The full role caption of the scene panels and the palette ("Healthy known-good", ...).
Shown arm_role_caption(const ArmWord& control);

// A JobState's display name with ASCII capitals turned small ("running", "canceled").
Shown job_state_lower(JobState state);

}  // namespace lw::home
