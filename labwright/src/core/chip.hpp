// A chip and a badge tone as plain data: the view models make them, the widget kit draws
// them, and neither reaches into the other for them.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/display_text.hpp"
#include "scene/slot.hpp"

namespace lw {

// One chip: a compact button with an element id. A muted chip takes no clicks.
struct Chip {
    std::string id;
    Shown label;
    bool active = false;
    bool muted = false;
    bool operator==(const Chip&) const = default;

    Slot background() const { return active ? Slot::ActiveChipBackground : Slot::ChipBackground; }
    Slot text_slot() const { return muted ? Slot::MutedText : active ? Slot::ActiveChipText : Slot::ChipText; }
};

// The tone of a small badge: 0 neutral, 1 muted, 2 accent, 3 warning, 4 success.
enum class PillTone : std::uint8_t { Neutral = 0, Muted = 1, Accent = 2, Warning = 3, Success = 4 };

}  // namespace lw
