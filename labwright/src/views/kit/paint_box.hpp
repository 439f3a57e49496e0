// The rounded box of chips, pills and panels, painted cheaply.
#pragma once

#include <QColor>
#include <QRect>

#include <optional>

class QPainter;

namespace lw::kit {

// Paints what an antialiased rounded rectangle on the pixel centres of `area` paints (the box
// `area` less half a pixel on each side, `radius` at each corner, a 1 px border and a fill, either
// one optional). With a border its cost does not grow with the area: the straight parts are plain
// fills and only the corner squares take a path. Leaves the painter's state as it found it.
void paint_box(QPainter& painter, const QRect& area, const std::optional<QColor>& fill,
               const std::optional<QColor>& border, int radius);

}  // namespace lw::kit
