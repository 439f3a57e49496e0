#include "views/kit/theme_toggle.hpp"

#include "core/theme.hpp"
#include "workflow/element_ids.hpp"

namespace lw::kit {

// As wide as the wider label whatever it reads, so a toggle moves no control beside it.
ThemeToggle::ThemeToggle(QWidget* parent) : Chip(parent, QString::fromLatin1(element::theme_toggle)) {
    keep_room_of({Shown("Dark theme"), Shown("Light theme")});
}

void ThemeToggle::apply() { Chip::apply(light_theme() ? Shown("Dark theme") : Shown("Light theme"), false, false); }

}  // namespace lw::kit
