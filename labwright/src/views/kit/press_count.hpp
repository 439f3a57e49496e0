// The controls a user clicks in a row (a stepper, a "more" control, Play/Pause, a scroll bar):
// each press on them counts, however quickly it follows the last one on the same control.
// Everywhere else, and where the first press was on anything else (a palette item that closed
// the palette over Play), a double click is one gesture and the window takes its second press
// (views/window.cpp), since there the first press changed what lies under the pointer.
#pragma once

class QWidget;

namespace lw::kit {

// Marks `control` as clicked in a row.
void count_every_press(QWidget* control);
// The control clicked in a row that a press on `under` lands on (a marked one, a scroll bar, or
// one `under` is inside), none when it lands elsewhere.
const QWidget* every_press_control(const QWidget* under);

}  // namespace lw::kit
