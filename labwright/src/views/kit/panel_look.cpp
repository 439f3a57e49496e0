/*
 * Picks the plainest painting the shape allows: one fill for a square borderless region, fills for
 * a single edge line, paint_box for the rest.
 */
#include "views/kit/panel_look.hpp"

#include <QPainter>

#include "views/kit/look.hpp"
#include "views/kit/paint_box.hpp"

namespace lw::kit {

PanelLook::PanelLook(Slot background, std::optional<Slot> border, int radius, Edge edge)
    : background_(background), border_(border), radius_(radius), edge_(edge) {}

void PanelLook::paint(QWidget* widget) const {
    QPainter painter(widget);
    const QRect area = widget->rect();
    if (!border_ && radius_ == 0) return painter.fillRect(area, colour(background_));
    // With one edge the radius is ignored, and the line goes over the fill: at height 40, Bottom
    // paints row 39.
    if (edge_ != Edge::All) {
        painter.fillRect(area, colour(background_));
        if (border_)
            painter.fillRect(QRect(0, edge_ == Edge::Top ? 0 : area.height() - 1, area.width(), 1), colour(*border_));
        return;
    }
    paint_box(painter, area, colour(background_), border_ ? std::optional<QColor>(colour(*border_)) : std::nullopt,
              radius_);
}

}  // namespace lw::kit
