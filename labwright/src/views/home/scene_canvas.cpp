/*
 * Keeps a copy of the last input and paints from it whenever Qt asks, while wheel steps go out
 * through on_wheel.
 */
#include "views/home/scene_canvas.hpp"

#include <QPainter>
#include <QWheelEvent>

#include "views/home/canvas_paint.hpp"

namespace lw::views {

SceneCanvas::SceneCanvas(QWidget* parent, const QString& id) : QWidget(parent) {
    setObjectName(id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(0, 0);
}

void SceneCanvas::apply(const home::SceneCanvasInput& input) {
    // renew() stands first so that it runs on every call, whatever the input.
    if (!theme_.renew() && input_ && *input_ == input) return;
    input_ = input;
    update();
}

void SceneCanvas::paintEvent(QPaintEvent*) {
    if (!input_) return;
    QPainter painter(this);
    paint_scene_view(painter, font(), current_palette(), light_theme(), input_->frame, input_->zoom,
                     input_->show_rays, QRectF(rect()));
}

void SceneCanvas::wheelEvent(QWheelEvent* event) {
    // Pixel deltas win where the device reports them; otherwise the angle counts in notches of
    // 120, so 240 gives 2.
    const float delta = !event->pixelDelta().isNull()
                            ? home::wheel_delta_pixels(static_cast<float>(event->pixelDelta().y()), false)
                            : home::wheel_delta_pixels(static_cast<float>(event->angleDelta().y()) / 120.0f, true);
    // Accepted even with no handler set, so the parent does not scroll.
    event->accept();
    if (on_wheel) on_wheel(delta);
}

}  // namespace lw::views
