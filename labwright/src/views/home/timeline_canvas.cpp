/*
 * Paints timeline lanes from its own copies of the lanes, span and cursor, and reports where it
 * lies through a shared bounds cell. The cell is rewritten when it is replaced and on paint,
 * resize, move and show. Pointer positions go out through on_press and on_drag in the same window
 * coordinates, so a receiver can set them directly against the cell.
 */
#include "views/home/timeline_canvas.hpp"

#include <QMouseEvent>
#include <QPainter>

#include "core/theme.hpp"
#include "views/home/canvas_paint.hpp"

namespace lw::views {

TimelineCanvas::TimelineCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scene-lanes"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(0, 0);
}

void TimelineCanvas::apply(const std::vector<SceneLane>& lanes, double span_s, double cursor_s,
                           std::shared_ptr<TimelineBounds> bounds_cell) {
    // Compared before the move below replaces cell_.
    const bool cell_changed = bounds_cell != cell_;
    cell_ = std::move(bounds_cell);
    // A new cell is filled at once, because the unchanged case returns below without a repaint
    // that would fill it.
    if (cell_changed) store_bounds();
    if (!theme_.renew() && lanes == lanes_ && span_s == span_ && cursor_s == cursor_) return;
    lanes_ = lanes;
    span_ = span_s;
    cursor_ = cursor_s;
    update();
}

void TimelineCanvas::store_bounds() {
    // While the canvas is hidden the cell keeps its last bounds; showEvent() writes them again.
    if (!cell_ || !isVisible()) return;
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    *cell_ = TimelineBounds{1, static_cast<float>(origin.x()), static_cast<float>(origin.y()),
                            static_cast<float>(width()), static_cast<float>(height())};
}

float TimelineCanvas::window_x(QPointF local) const {
    // Mapped here rather than read from the event: synthesized events carry no window position.
    return static_cast<float>(mapTo(window(), local).x());
}

void TimelineCanvas::paintEvent(QPaintEvent*) {
    // The layout step: a parent may have moved without moving this widget inside it.
    store_bounds();
    QPainter painter(this);
    paint_timeline_lanes(painter, font(), current_palette(), lanes_, span_, cursor_,
                         QRectF(rect()));
}

void TimelineCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    store_bounds();
}

void TimelineCanvas::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    store_bounds();
}

void TimelineCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    store_bounds();
}

void TimelineCanvas::mousePressEvent(QMouseEvent* event) {
    // Other buttons get QWidget's default handling, which lets the press go on to the parent.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (on_press) on_press(window_x(event->position()));
}

void TimelineCanvas::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Moves reach a pressed widget also outside it; the scrub acts only over the lanes.
    if (!rect().contains(event->position().toPoint())) return;
    // A move event has no button of its own, so the held state comes from buttons().
    if (on_drag) on_drag(window_x(event->position()), (event->buttons() & Qt::LeftButton) != 0);
}

}  // namespace lw::views
