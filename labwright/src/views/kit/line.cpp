/*
 * Paints a one-colour fill, edge or outline beneath a widget's own painting. set_line keeps one
 * filter object as a child of the widget, hands it the wanted look on each call and asks for a
 * repaint only when that object reports a change. The slot becomes a colour at paint time, so each
 * repaint uses the palette current then.
 */
#include "views/kit/line.hpp"

#include <QEvent>
#include <QPainter>

#include <optional>

#include "views/kit/look.hpp"
#include "views/kit/paint_box.hpp"
#include "views/kit/theme_stamp.hpp"

namespace lw::kit {

namespace {

class LinePainter : public QObject {
public:
    LinePainter(QWidget* widget, Slot colour, Line where, int radius)
        : QObject(widget), colour_(colour), where_(where), radius_(radius) {
        widget->installEventFilter(this);
    }
    // Answers whether the look changed (the widget then needs a repaint).
    bool set(Slot colour, Line where, int radius) {
        // Renewed before the comparison, so that the short circuit below cannot skip it when the
        // look has changed as well.
        const bool theme_changed = painted_.renew();
        if (!theme_changed && colour == colour_ && where == where_ && radius == radius_) return false;
        colour_ = colour;
        where_ = where;
        radius_ = radius;
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || watched != parent()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A local painter ends on return, before the widget's own paint event opens one on the
        // same widget.
        QPainter painter(widget);
        const QRect area = widget->rect();
        const QColor ink = kit::colour(colour_);
        switch (where_) {
        case Line::Bottom: painter.fillRect(QRect(0, area.height() - 1, area.width(), 1), ink); break;
        case Line::Right: painter.fillRect(QRect(area.width() - 1, 0, 1, area.height()), ink); break;
        case Line::Fill:
            if (radius_ == 0) {
                painter.fillRect(area, ink);
            } else {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(ink);
                painter.drawRoundedRect(QRectF(area), radius_, radius_);
            }
            break;
        case Line::Around: paint_box(painter, area, std::nullopt, ink, radius_); break;
        }
        return false;
    }

private:
    Slot colour_;
    Line where_;
    int radius_;
    ThemeStamp painted_;
};

}  // namespace

void set_line(QWidget* widget, Slot colour, Line where, int radius) {
    LinePainter* painter = nullptr;
    // dynamic_cast, since the class has no Q_OBJECT for qobject_cast to use. A failed cast writes
    // null, so painter is null after a search without a match.
    for (QObject* child : widget->children())
        if ((painter = dynamic_cast<LinePainter*>(child))) break;
    if (!painter) painter = new LinePainter(widget, colour, where, radius);
    if (painter->set(colour, where, radius)) widget->update();
}

}  // namespace lw::kit
