/*
 * Hands each repaint to a panel look fixed at construction.
 */
#include "views/kit/slot_fill.hpp"

namespace lw {

SlotFill::SlotFill(QWidget* parent, const QString& id, Slot background)
    : QWidget(parent), look_(background, std::nullopt, 0) {
    setObjectName(id);
    // Qt no longer erases beneath the widget, so paintEvent must cover every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SlotFill::paintEvent(QPaintEvent*) { look_.paint(this); }

}  // namespace lw
