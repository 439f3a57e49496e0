// A widget that paints its background in one palette slot of the current theme. A region
// drawn this way costs nothing on a theme toggle but the window's repaint: a style sheet on a
// container would restyle every widget below it.
#pragma once

#include <QWidget>

#include "core/theme.hpp"
#include "views/kit/kit.hpp"

namespace lw {

class SlotFill : public QWidget {
    Q_OBJECT
public:
    SlotFill(QWidget* parent, const QString& id, Slot background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::PanelLook look_;
};

}  // namespace lw
