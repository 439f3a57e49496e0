// Borders and dividers painted from a slot, without a style sheet.
#pragma once

#include <QWidget>

#include <cstdint>

#include "core/theme.hpp"

namespace lw::kit {

// A line of one slot's colour painted under a widget's own paint and its children: along one
// edge (1 px), over the whole widget, or around it (1 px), rounded by `radius`. The look of a
// border or a divider without a style sheet, whose change on a theme toggle would re-polish
// everything inside it.
enum class Line : std::uint8_t { Fill, Bottom, Right, Around };
void set_line(QWidget* widget, Slot colour, Line where, int radius = 0);

}  // namespace lw::kit
