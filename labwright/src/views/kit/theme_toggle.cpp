#include "views/kit/theme_toggle.hpp"

#include "core/theme.hpp"
#include "workflow/element_ids.hpp"

namespace lw::kit {

ThemeToggle::ThemeToggle(QWidget* parent) : Chip(parent, QString::fromLatin1(element::theme_toggle)) {}

void ThemeToggle::apply() { Chip::apply(light_theme() ? Shown("Dark theme") : Shown("Light theme"), false, false); }

}  // namespace lw::kit
