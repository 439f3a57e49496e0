// The controls a user clicks in a row (a stepper, a toggle, a Load more chip, a scroll bar): each
// press on them counts, however quickly it follows the last one on the same control. Which they
// are follows from their kind, given on their row of `fixed_control_rows`
// (views/model/fixed_controls.hpp), and from a scroll bar's class, never from a mark a widget
// must be given. Everywhere else, and where the first press was on anything else (a palette
// item that closed the palette over Play), a double click is one gesture and the window takes
// its second press (views/window.cpp), since there the first press changed what lies under the
// pointer.
#pragma once

class QWidget;

namespace lw {

// The control clicked in a row that a press on `under` lands on (a scroll bar, a fixed control
// whose kind counts every press, or one `under` is inside), none when it lands elsewhere. A
// fixed control is known by its element id, the name its widget carries.
const QWidget* every_press_control(const QWidget* under);

}  // namespace lw
