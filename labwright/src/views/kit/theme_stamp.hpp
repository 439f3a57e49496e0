// The one way a widget of the window notices a theme change: it keeps the theme generation it
// last coloured itself at and compares it with the current one. The window repaints every
// widget on a toggle, so a widget that reads its colours from the palette where it paints needs
// nothing of its own; a widget that keeps colours or skips an unchanged render keeps a stamp.
#pragma once

#include <cstdint>
#include <optional>

#include "core/theme.hpp"

namespace lw::kit {

class ThemeStamp {
public:
    // True at the first call and whenever the theme changed since the last one.
    bool renew() {
        const std::uint64_t now = theme_generation();
        if (seen_ && *seen_ == now) return false;
        seen_ = now;
        return true;
    }

private:
    std::optional<std::uint64_t> seen_;
};

}  // namespace lw::kit
