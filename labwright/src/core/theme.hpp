// The process-wide theme flag and the two palettes, a colour for each slot, that every drawing
// rule of labwright names by slot. Plain C++: the window turns an Rgb into its colour type
// where it draws. The flag is read afresh by every render, so a toggle shows on the next one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "core/environment.hpp"
#include "protocol/enum_rows.hpp"
#include "scene/slot.hpp"

namespace lw {

// 0xRRGGBB, always fully opaque where it is used.
using Rgb = std::uint32_t;

// One row per slot: its colour in the dark and in the light palette.
struct SlotColours {
    Slot value;
    Rgb dark;
    Rgb light;
};

inline constexpr std::array slot_colours{
    SlotColours{Slot::WindowBackground,     0x0d181d, 0xeef2f1},
    SlotColours{Slot::PanelBackground,      0x122128, 0xffffff},
    SlotColours{Slot::BarBackground,        0x0b1418, 0xf7f9f8},
    SlotColours{Slot::Border,               0x20333c, 0xd5dfdc},
    SlotColours{Slot::Text,                 0xe3edf0, 0x13232a},
    SlotColours{Slot::SecondaryText,        0x86a0aa, 0x55697a},
    SlotColours{Slot::DescriptionText,      0xc7d6db, 0x2f4148},
    SlotColours{Slot::Accent,               0x6fe0c8, 0x0b7a68},
    SlotColours{Slot::Success,              0x4cc38a, 0x1a7a4e},
    SlotColours{Slot::Error,                0xf2555a, 0xc4313a},
    SlotColours{Slot::Warning,              0xf0b04a, 0x975500},
    SlotColours{Slot::Recorded,             0x8cc8ff, 0x2d6fba},
    SlotColours{Slot::Grid,                 0x1b2c34, 0xe3eae8},
    SlotColours{Slot::SideA,                0x6ea8fe, 0x2a5fbf},
    SlotColours{Slot::SideB,                0xc084fc, 0x8a3fd1},
    SlotColours{Slot::SuccessPill,          0x4cc38a, 0x1a7a4e},
    SlotColours{Slot::ChipBackground,       0x1a2d36, 0xe9efed},
    SlotColours{Slot::ActiveChipBackground, 0x174d48, 0xd3ece6},
    SlotColours{Slot::ChipText,             0xdce9eb, 0x13232a},
    SlotColours{Slot::ActiveChipText,       0x9cf0da, 0x0b6153},
    SlotColours{Slot::MutedText,            0x7d939d, 0x6b7d86},
};

static_assert(rows_in_enum_order<Slot>(slot_colours), "slot_colours holds one row per slot, in slot order");

inline constexpr std::size_t slot_count = slot_colours.size();

struct Palette {
    std::array<Rgb, slot_count> colours{};
    constexpr Rgb operator[](Slot slot) const { return colours[static_cast<std::size_t>(slot)]; }
};

namespace detail {
consteval Palette palette_from(bool light) {
    Palette p;
    for (const SlotColours& row : slot_colours) p.colours[static_cast<std::size_t>(row.value)] = light ? row.light : row.dark;
    return p;
}
}  // namespace detail

inline constexpr Palette dark_palette = detail::palette_from(false);
inline constexpr Palette light_palette = detail::palette_from(true);

// The process-wide flag: false (dark) at load. UI thread only.
bool light_theme();

// Counts the changes of the flag, whoever makes them. Whatever was coloured from the palette
// at one count is coloured again at the next: the one test every painted widget makes.
std::uint64_t theme_generation();

// The palette that the flag selects now.
const Palette& current_palette();

// The desktop's window appearance as the platform reports it.
enum class Appearance : std::uint8_t { Light, VibrantLight, Dark, VibrantDark };

// The start-up decision: QUORVELIN_THEME exactly "light" or "dark" wins; any other value (or
// none) leaves it to the appearance. Sets the flag and tells the theme observer.
void settle_theme(const EnvLookup& env, Appearance appearance);

// Flips the flag and tells the theme observer (ToggleTheme and the "theme-toggle" chip).
void toggle_theme();

// Called after every change of the flag: the window layer switches the widget kit's own
// colours and re-renders every open window. Empty by default (tests without a window).
void set_theme_observer(std::function<void()> observer);

}  // namespace lw
