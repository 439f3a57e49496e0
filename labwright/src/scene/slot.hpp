// The palette slots by role. Every drawing rule names a colour by slot; the theme holds
// the two palettes that give each slot its colour. The canvases' plans name them too, which is
// why the roles live here, below the theme.
#pragma once

#include <cstdint>

namespace lw {

// The same roles in both palettes. A slot's number is its place: a number written by hand could
// repeat another slot's, and a slot that shares a number needs no row, so the theme table's
// check would not notice one left out.
enum class Slot : std::uint8_t {
    WindowBackground,
    PanelBackground,
    BarBackground,  // header, footer, tab bar and list background
    Border,  // borders, dividers, lane separators
    Text,
    SecondaryText,
    DescriptionText,
    Accent,
    Success,
    Error,
    Warning,
    Recorded,  // a present scene layer, a recorded source, scan points
    Grid,
    SideA,
    SideB,
    SuccessPill,  // the same colour as Success in both palettes
    ChipBackground,
    ActiveChipBackground,
    ChipText,
    ActiveChipText,
    MutedText,  // disabled buttons and chips
};

}  // namespace lw
