#include "views/kit/paint_box.hpp"

#include <QPainter>

namespace lw::kit {

void paint_box(QPainter& painter, const QRect& area, const std::optional<QColor>& fill,
               const std::optional<QColor>& border, int radius) {
    if (!fill && !border) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border ? QPen(*border, 1.0) : QPen(Qt::NoPen));
    painter.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    const auto outline = [&](const QRectF& box) {
        if (radius > 0) painter.drawRoundedRect(box, radius, radius);
        else painter.drawRect(box);
    };
    // The outline of `box`, only where it falls within `part` (and the caller's clip).
    const auto clipped = [&](const QRect& part, const QRectF& box) {
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        outline(box);
        painter.restore();
    };
    const int corner = radius + 1;    // the side of the square that holds a corner's curve and join
    const int side = 2 * corner + 1;  // a box this wide has the corner of `area` and none of its others
    const int w = area.width(), h = area.height();
    // Without a border the outer ring of pixels is half covered by the fill, which only the
    // path gives: such a box (a chip) is small and takes it whole.
    if (!border || w < 2 * corner || h < 2 * corner) {
        outline(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
        return;
    }
    const int x = area.x(), y = area.y();
    // The 1 px border lies on whole pixels: between the corners it is a plain fill.
    painter.fillRect(QRect(x + corner, y, w - 2 * corner, 1), *border);
    painter.fillRect(QRect(x + corner, y + h - 1, w - 2 * corner, 1), *border);
    painter.fillRect(QRect(x, y + corner, 1, h - 2 * corner), *border);
    painter.fillRect(QRect(x + w - 1, y + corner, 1, h - 2 * corner), *border);
    if (fill) {
        painter.fillRect(QRect(x + 1, y + corner, w - 2, h - 2 * corner), *fill);
        painter.fillRect(QRect(x + corner, y + 1, w - 2 * corner, corner - 1), *fill);
        painter.fillRect(QRect(x + corner, y + h - corner, w - 2 * corner, corner - 1), *fill);
    }
    // Each corner square takes the path of a small box that shares the corner of `area` there.
    for (int i = 0; i < 4; ++i) {
        const bool right = (i & 1) != 0, bottom = (i & 2) != 0;
        clipped(QRect(right ? x + w - corner : x, bottom ? y + h - corner : y, corner, corner),
                QRectF((right ? x + w - side : x) + 0.5, (bottom ? y + h - side : y) + 0.5, side - 1, side - 1));
    }
    painter.restore();
}

}  // namespace lw::kit
