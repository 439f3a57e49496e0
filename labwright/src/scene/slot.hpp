// The palette slots by role. Every drawing rule names a colour by slot; the theme holds
// the two palettes that give each slot its colour. The canvases' plans name them too, which is
// why the roles live here, below the theme.
#pragma once

#include <cstdint>
#include <string_view>

namespace lw {

// The same roles in both palettes, by name only: a slot's number is its place in this list. A
// number written by hand could repeat another slot's (a slot that shares a number needs no row,
// so the theme table's check would not notice one left out) or cross two slots, so the list is
// checked below to hold names alone.
#define LW_PALETTE_SLOTS(X)                                                     \
    X(WindowBackground)                                                         \
    X(PanelBackground)                                                          \
    X(BarBackground)        /* header, footer, tab bar and list background */   \
    X(Border)               /* borders, dividers, lane separators */            \
    X(Text)                                                                     \
    X(SecondaryText)                                                            \
    X(DescriptionText)                                                          \
    X(Accent)                                                                   \
    X(Success)                                                                  \
    X(Error)                                                                    \
    X(Warning)                                                                  \
    X(Recorded)             /* a present scene layer, a recorded source, scan points */ \
    X(Grid)                                                                     \
    X(SideA)                                                                    \
    X(SideB)                                                                    \
    X(SuccessPill)          /* the same colour as Success in both palettes */   \
    X(ChipBackground)                                                           \
    X(ActiveChipBackground)                                                     \
    X(ChipText)                                                                 \
    X(ActiveChipText)                                                           \
    X(MutedText)            /* disabled buttons and chips */

#define LW_SLOT_ENUMERATOR(name) name,
enum class Slot : std::uint8_t { LW_PALETTE_SLOTS(LW_SLOT_ENUMERATOR) };
#undef LW_SLOT_ENUMERATOR

namespace slot_fault {
void slot_numbered_by_hand();  // not constexpr: reaching it stops the build
}

namespace detail {
// Each entry of the list is a name and nothing else: `MutedText = 5` is spelled with its number.
consteval bool slots_named_by_place() {
#define LW_SLOT_SPELLING(name) std::string_view(#name),
    constexpr std::string_view spellings[] = {LW_PALETTE_SLOTS(LW_SLOT_SPELLING)};
#undef LW_SLOT_SPELLING
    for (std::string_view spelling : spellings)
        for (char c : spelling)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
                slot_fault::slot_numbered_by_hand();
    return true;
}
}  // namespace detail
static_assert(detail::slots_named_by_place(), "a palette slot is named, its number is its place");

#undef LW_PALETTE_SLOTS

}  // namespace lw
