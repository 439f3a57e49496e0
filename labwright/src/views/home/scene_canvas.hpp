// The scene view of one side: the canvas that paints the side's frame (copied in by apply)
// and takes the scroll wheel for zoom. It never reads the Workbench.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "views/kit/theme_stamp.hpp"
#include "views/model/home/scene_panels.hpp"

namespace lw::views {

class SceneCanvas : public QWidget {
    Q_OBJECT
public:
    SceneCanvas(QWidget* parent, const QString& id);
    // The frame, zoom and rays flag to paint; repaints only when they (or the theme) changed.
    void apply(const home::SceneCanvasInput& input);
    const std::optional<home::SceneCanvasInput>& input() const { return input_; }

    // A wheel step over the view, as its vertical delta in pixels (lines count 20 px).
    std::function<void(float delta_pixels)> on_wheel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::optional<home::SceneCanvasInput> input_;
    kit::ThemeStamp theme_;
};

}  // namespace lw::views
