// The chip that names the theme a click turns to.
#pragma once

#include "views/kit/chip_button.hpp"

namespace lw::kit {

// The "theme-toggle" chip: "Dark theme" while the light theme is on, else "Light theme".
// Its click is the caller's (the theme toggle body).
class ThemeToggle : public Chip {
    Q_OBJECT
public:
    explicit ThemeToggle(QWidget* parent);
    void apply();
};

}  // namespace lw::kit
