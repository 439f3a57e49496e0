/*
 * Fills a widget with one palette slot's colour and repaints on a theme change only if that colour
 * differs.
 */
#include "views/slot_fill.hpp"

#include <QPaintEvent>
#include <QPainter>

#include "views/kit.hpp"

namespace lw {

SlotFill::SlotFill(QWidget* parent, const QString& id, Slot background) : QWidget(parent), background_(background) {
    setObjectName(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
    kit::set_slots(this, static_cast<int>(background), -1);
    colour_ = kit::colour(background).rgb();
}

void SlotFill::apply_fill() {
    const unsigned colour = kit::colour(background_).rgb();
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void SlotFill::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // WA_OpaquePaintEvent makes Qt skip erasing the background, so the whole exposed rectangle
    // must be covered here.
    painter.fillRect(event->rect(), kit::colour(background_));
}

}  // namespace lw
