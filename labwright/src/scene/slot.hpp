// The palette slots by role. Every drawing rule names a colour by slot; the theme holds
// the two palettes that give each slot its colour. The canvases' plans name them too, which is
// why the roles live here, below the theme.
#pragma once

#include <cstdint>

namespace lw {

// The same roles in both palettes.
enum class Slot : std::uint8_t {
    WindowBackground = 0,
    PanelBackground = 1,
    BarBackground = 2,        // header, footer, tab bar and list background
    Border = 3,               // borders, dividers, lane separators
    Text = 4,
    SecondaryText = 5,
    DescriptionText = 6,
    Accent = 7,
    Success = 8,
    Error = 9,
    Warning = 10,
    Recorded = 11,            // a present scene layer, a recorded source, scan points
    Grid = 12,
    SideA = 13,
    SideB = 14,
    SuccessPill = 15,         // the same colour as Success in both palettes
    ChipBackground = 16,
    ActiveChipBackground = 17,
    ChipText = 18,
    ActiveChipText = 19,
    MutedText = 20,           // disabled buttons and chips
};

}  // namespace lw
