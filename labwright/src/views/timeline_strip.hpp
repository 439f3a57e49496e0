// The timeline strip "scene-timeline" under the stage row: the play chip "scene-play", "1×",
// the cursor readout and the axis note on the left; the Live note, the not-ready note or the
// lanes canvas "scene-lanes" on the right.
#pragma once

#include <QFrame>
#include <QStackedLayout>

#include <functional>
#include <memory>

#include "views/kit.hpp"
#include "views/model/timeline.hpp"
#include "views/timeline_canvas.hpp"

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

private:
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
