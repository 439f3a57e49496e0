// The timeline strip "scene-timeline" under the stage row: the play chip "scene-play", "1×",
// the cursor readout and the axis note on the left; the Live note, the not-ready note or the
// lanes canvas "scene-lanes" on the right.
#pragma once

#include <QFrame>
#include <QStackedLayout>

#include <functional>
#include <memory>
#include <optional>

#include "views/kit/kit.hpp"
#include "views/model/home/timeline.hpp"
#include "views/section.hpp"
#include "views/home/timeline_canvas.hpp"

namespace lw::views {

class TimelineStrip : public QFrame {
    Q_OBJECT
public:
    explicit TimelineStrip(QWidget* parent);
    // The model, and side A's bounds cell that the lanes canvas writes when laid out.
    void apply(const home::TimelineModel& model, std::shared_ptr<TimelineBounds> bounds_cell);

    kit::Chip* play() const { return play_; }
    kit::TextLabel* cursor_label() const { return cursor_; }
    kit::TextLabel* note() const { return note_; }
    TimelineCanvas* lanes() const { return lanes_; }

    std::function<void()> on_play;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::PanelLook look_{Slot::PanelBackground, Slot::Border, 8};
    QWidget* left_;
    kit::Chip* play_;
    kit::TextLabel* speed_;
    kit::TextLabel* cursor_;
    kit::TextLabel* axis_;
    QStackedLayout* right_;
    QWidget* note_box_;
    kit::TextLabel* note_;
    TimelineCanvas* lanes_;
};

}  // namespace lw::views

namespace lw {

// The home screen's section around the timeline strip: the play chip's click goes through the
// click listeners; a press or drag on the lanes goes through the scrub rule with the span of
// the last render.
class TimelineSection : public Section {
    Q_OBJECT
public:
    TimelineSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    views::TimelineStrip* strip() const { return strip_; }

private:
    views::TimelineStrip* strip_;
    std::optional<double> span_;  // captured at the last render
};

}  // namespace lw
