// The controls a user clicks in a row (a stepper, a "more" control, Play/Pause, a scroll bar):
// each press on them counts, however quickly it follows the last one. Everywhere else a double
// click is one gesture and the window takes its second press (views/window.cpp), since there the
// first press changed what lies under the pointer.
#pragma once

class QWidget;

namespace lw::kit {

// Marks `control` as clicked in a row.
void count_every_press(QWidget* control);
// Whether a press on `under` lands on such a control (a marked one, a scroll bar, or inside one).
bool counts_every_press(const QWidget* under);

}  // namespace lw::kit
