#include "views/overlay/overlay_status.hpp"
#include "views/model/fixed_controls.hpp"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace lw {

ClickLine::ClickLine(QWidget* parent, const QString& id, PageContext& context)
    : kit::TextLabel(parent, id, true), context_(context), id_(id.toStdString()) {}

void ClickLine::set_clickable(bool clickable) {
    if (clickable == clickable_) return;
    clickable_ = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ClickLine::mouseReleaseEvent(QMouseEvent* event) {
    if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        context_.click(id_);
        return;
    }
    kit::TextLabel::mouseReleaseEvent(event);
}

OverlayStatusBlock::OverlayStatusBlock(QWidget* parent, PageContext& context) : QWidget(parent) {
    setObjectName(QStringLiteral("overlay-status"));
    QVBoxLayout* column = kit::vbox(this, 2, QMargins(16, 6, 16, 6));
    line_1_ = new kit::TextLabel(this, QStringLiteral("status-line-1"), true);
    line_2_ = new kit::TextLabel(this, QStringLiteral("status-line-2"), true);
    // Its at most 150 characters name a way on: where one row does not hold them, a second does.
    // The second row's room is kept, so a text that takes it moves no control of the pane; a
    // text of one row sits in the first.
    line_2_->set_rows(2);
    line_2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line_3_ = new ClickLine(this, QString::fromLatin1(control_id(FixedControl::StatusLine3)), context);
    column->addWidget(line_1_);
    column->addWidget(line_2_);
    column->addWidget(line_3_);
    for (std::size_t i = 0; i < paired_.size(); ++i) {
        paired_[i] = new kit::TextLabel(this, QStringLiteral("paired-summary-%1").arg(i), true);
        column->addWidget(paired_[i]);
    }
}

void OverlayStatusBlock::apply(const OverlayFrameModel& m) {
    line_1_->apply(m.status_line_1, Slot::Text, kit::normal_px);
    line_2_->apply_head(m.status_line_2, m.status_line_2_whole, Slot::Text, kit::normal_px);
    line_3_->apply(m.status_line_3.text, m.status_line_3.colour, kit::normal_px);
    line_3_->set_clickable(m.status_line_3.run_job_id.has_value());
    for (std::size_t i = 0; i < paired_.size(); ++i) {
        const bool shown = i < m.paired_summary.size();
        kit::set_visible(paired_[i], shown);
        if (shown) paired_[i]->apply(m.paired_summary[i], Slot::Text, kit::normal_px);
    }
}

}  // namespace lw
