/*
 * Shows the timeline strip and connects it to the page. TimelineStrip is the view: fixed controls
 * on the left, and on the right a stack that shows either a note or the lanes canvas.
 * TimelineSection feeds it a model from the scenes and turns its callbacks into context_ calls,
 * adding the span it kept from the latest apply().
 */
#include "views/home/timeline_strip.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "views/model/home/scene_panels.hpp"
#include "views/model/fixed_controls.hpp"

namespace lw::views {

TimelineStrip::TimelineStrip(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("scene-timeline"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The 1 px margins keep both halves off the border that look_ paints.
    QHBoxLayout* row = kit::hbox(this, 0, QMargins(1, 1, 1, 1));

    left_ = new QWidget(this);
    left_->setObjectName(QStringLiteral("scene-timeline-left"));
    left_->setFixedWidth(150);
    QVBoxLayout* column = kit::vbox(left_, kit::rem_px / 4, QMargins(8, 8, 8, 8));
    auto* controls = new QWidget(left_);
    QHBoxLayout* controls_row = kit::hbox(controls, kit::rem_px / 2);
    play_ = new kit::Chip(controls, QString::fromLatin1(control_id(FixedControl::ScenePlay)));
    speed_ = new kit::TextLabel(controls, QStringLiteral("scene-speed"));
    controls_row->addWidget(play_, 0, Qt::AlignVCenter);
    controls_row->addWidget(speed_, 0, Qt::AlignVCenter);
    controls_row->addStretch(1);
    column->addWidget(controls);
    // A cursor time of hundreds of digits cuts with "…", whole in its tooltip.
    cursor_ = new kit::TextLabel(left_, QStringLiteral("scene-timeline-cursor"), true);
    column->addWidget(cursor_);
    axis_ = new kit::TextLabel(left_, QStringLiteral("scene-timeline-axis"));
    column->addWidget(axis_);
    column->addStretch(1);
    row->addWidget(left_);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("scene-timeline-right"));
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    right->setMinimumWidth(0);
    // A stacked layout shows one page at a time, so the note and the canvas share the same space.
    right_ = new QStackedLayout(right);
    note_box_ = new QWidget(right);
    QVBoxLayout* note_column = kit::vbox(note_box_, 0, QMargins(12, 12, 12, 12));
    note_ = new kit::TextLabel(note_box_, QStringLiteral("scene-timeline-note"));
    note_->setWordWrap(true);
    note_column->addWidget(note_, 0, Qt::AlignTop);
    note_column->addStretch(1);
    lanes_ = new TimelineCanvas(right);
    right_->addWidget(note_box_);
    right_->addWidget(lanes_);
    row->addWidget(right, 1);

    connect(play_, &QPushButton::clicked, this, [this] {
        // The callback is checked because calling an empty std::function throws.
        if (on_play) on_play();
    });
}

// The panel look replaces QFrame's own painting, which is not called.
void TimelineStrip::paintEvent(QPaintEvent*) { look_.paint(this); }

// The left side is refreshed each time, on the right just the page the model selects. The bounds
// cell goes to the canvas in the lanes case alone; with a note, the canvas keeps its earlier cell
// and, being hidden, does not write to it.
void TimelineStrip::apply(const home::TimelineModel& m, std::shared_ptr<TimelineBounds> bounds_cell) {
    kit::set_fixed_height(this, m.height);
    kit::set_line(left_, Slot::Border, kit::Line::Right);
    play_->apply(m.play.label, m.play.active, m.play.muted);
    speed_->apply(home::timeline_speed, Slot::SecondaryText, kit::normal_px);
    cursor_->apply(m.cursor_text, Slot::Text, kit::heading_px, 600);
    axis_->apply(home::timeline_axis_note, Slot::SecondaryText, kit::small_px);
    if (m.right == home::TimelineModel::Right::Lanes) {
        // The canvas gets its data and cell before it is brought to the front. If it was hidden,
        // it cannot store bounds yet; showing it then does so through showEvent(), into the new
        // cell.
        lanes_->apply(m.layers, m.span, m.cursor, std::move(bounds_cell));
        if (right_->currentWidget() != lanes_) right_->setCurrentWidget(lanes_);
    } else {
        note_->apply(m.note, Slot::SecondaryText, kit::normal_px);
        if (right_->currentWidget() != note_box_) right_->setCurrentWidget(note_box_);
    }
}

}  // namespace lw::views

namespace lw {

TimelineSection::TimelineSection(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("scene-timeline-section"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    kit::vbox(this)->addWidget(strip_ = new views::TimelineStrip(this));
    strip_->on_play = [this] { context_.click(control_id(FixedControl::ScenePlay)); };
    // The lambda captures the section, not the span, so each press and drag reads the span_ of the
    // latest apply().
    strip_->lanes()->on_press = [this](float x) {
        context_.scrub_timeline(span_, x);
    };
    strip_->lanes()->on_drag = [this](float x, bool held) {
        context_.drag_timeline(span_, x, held);
    };
}

// There is no comparison with a last model here; the canvas itself skips the repaint when its data
// is unchanged.
void TimelineSection::apply(const Workbench& wb, const frame::HomeFrame&) {
    const home::SceneValues values = home::scene_values(wb.scenes);
    span_ = values.span;
    const home::TimelineModel model = home::timeline_model(wb.scenes, values);
    // The section takes the same height that the strip sets on itself, so the two stay equal when
    // the model's height changes.
    kit::set_fixed_height(this, model.height);
    strip_->apply(model, wb.scenes.scene_a.timeline_bounds);
}

}  // namespace lw
