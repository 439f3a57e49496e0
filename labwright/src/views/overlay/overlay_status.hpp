// The overlay view's status block: the three status lines (the third opens a scene run when
// it names one) and, for a paired result, the two summary lines.
#pragma once

#include <QWidget>

#include <array>
#include <string>

#include "views/kit/kit.hpp"
#include "views/model/overlay/overlay_frame.hpp"
#include "views/section.hpp"

namespace lw {

// A one-line label that, while it holds a click target, reports presses by its element id.
class ClickLine : public kit::TextLabel {
    Q_OBJECT
public:
    ClickLine(QWidget* parent, const QString& id, PageContext& context);
    void set_clickable(bool clickable);
    bool clickable() const { return clickable_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PageContext& context_;
    std::string id_;
    bool clickable_ = false;
};

class OverlayStatusBlock : public QWidget {
    Q_OBJECT
public:
    OverlayStatusBlock(QWidget* parent, PageContext& context);
    void apply(const OverlayFrameModel& m);

private:
    kit::TextLabel* line_1_;
    kit::TextLabel* line_2_;
    ClickLine* line_3_;
    std::array<kit::TextLabel*, 2> paired_{};
};

}  // namespace lw
