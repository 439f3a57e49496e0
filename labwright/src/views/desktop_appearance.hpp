// The desktop's window appearance for the start-up theme decision. Qt 6.4 has no colour-scheme
// query, so this reads the desktop portal's "org.freedesktop.appearance" "color-scheme"
// setting over the session bus with a short time-out. No bus, no portal or no answer: light.
#pragma once

#include "core/theme.hpp"

namespace lw {

Appearance desktop_appearance();

}  // namespace lw
