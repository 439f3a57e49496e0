// The timeline lanes canvas "scene-lanes": paints the lanes, ticks and cursor it was handed,
// stores where it is laid out (window coordinates) in side A's bounds cell, and turns a
// primary-button press and drags over it into scrub calls with the window x of the pointer.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "scene/scene_state.hpp"
#include "scene/scene_texts.hpp"
#include "views/kit/theme_stamp.hpp"

namespace lw::views {

class TimelineCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TimelineCanvas(QWidget* parent);
    // The lanes, span and cursor to paint, and the cell that receives the canvas's bounds.
    void apply(const std::vector<SceneLane>& lanes, double span_s, double cursor_s,
               std::shared_ptr<TimelineBounds> bounds_cell);

    // The pointer's x in window coordinates, the ones the bounds cell is written in.
    std::function<void(float window_x)> on_press;
    std::function<void(float window_x, bool primary_held)> on_drag;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void store_bounds();
    float window_x(QPointF local) const;

    std::vector<SceneLane> lanes_;
    double span_ = 0.0;
    double cursor_ = 0.0;
    kit::ThemeStamp theme_;
    std::shared_ptr<TimelineBounds> cell_;
};

}  // namespace lw::views
