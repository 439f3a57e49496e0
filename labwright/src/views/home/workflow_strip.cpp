/*
 * Shows the workflow as one row: a title, the steps with their separators, then the recording text
 * and scene status at the right end. apply_model() writes the texts, and fit() decides what the
 * width allows. fit() runs after each full pass and each resize, because either can change whether
 * the row fits.
 */
#include "views/home/workflow_strip.hpp"

namespace lw {

WorkflowStripSection::WorkflowStripSection(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("home-task-strip"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(38);
    // The bottom margin of 1 leaves room for the line drawn along the strip's lower edge.
    QHBoxLayout* row = kit::hbox(new kit::OverflowRow(this), 8, QMargins(12, 0, 12, 1));
    row_ = row;
    title_ = new kit::TextLabel(this, QStringLiteral("workflow-title"));
    row->addWidget(title_);
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        separators_[i] = new kit::TextLabel(this, QStringLiteral("workflow-sep-%1").arg(i));
        steps_[i] = new kit::TextLabel(this, QStringLiteral("workflow-step-%1").arg(i));
        row->addWidget(separators_[i]);
        row->addWidget(steps_[i]);
    }
    row->addStretch(1);
    recording_ = new kit::TextLabel(this, QStringLiteral("workflow-recording"), true);
    status_ = new kit::TextLabel(this, QStringLiteral("workflow-scene-status"), true);
    row->addWidget(recording_);
    row->addWidget(status_);
}

void WorkflowStripSection::apply(const Workbench& wb, const frame::HomeFrame&) { apply_model(home::workflow_strip_model(wb.scenes, wb.runs, wb.workflow)); }

void WorkflowStripSection::apply_model(const home::WorkflowStripModel& m) {
    if (!theme_.renew() && last_ && *last_ == m) return;
    last_ = m;
    kit::set_line(this, Slot::Border, kit::Line::Bottom);
    title_->apply("WORKFLOW", Slot::SecondaryText, kit::small_px);
    // The model must hold an entry for each step label. A step with an empty separator hides that
    // label, so it leaves no gap.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        kit::set_visible(separators_[i], !m.steps[i].separator.empty());
        separators_[i]->apply(m.steps[i].separator, Slot::SecondaryText);
        steps_[i]->apply(m.steps[i].text, m.steps[i].slot);
    }
    // Just the text is set here; whether the recording shows depends on the width and is left to
    // fit().
    if (m.recording_text) recording_->apply(*m.recording_text, Slot::SecondaryText, kit::small_px);
    kit::set_visible(status_, m.status_text.has_value());
    if (m.status_text) status_->apply(*m.status_text, Slot::Warning, kit::small_px);
    // Comes last, since fit() measures the new texts and checks whether the status is hidden.
    fit();
}

void WorkflowStripSection::resizeEvent(QResizeEvent* event) {
    Section::resizeEvent(event);
    fit();
}

// The steps stay whole; the scene status at the right end gives way with "…" where a narrow
// window cannot hold it beside the steps. The recording's size and length read whole or leave
// the row (cut, they would say nothing).
void WorkflowStripSection::fit() {
    const std::vector<kit::Giver> givers{{status_, kit::ellipsis_width(status_)}};
    const bool recording = last_ && last_->recording_text.has_value();
    // Shown again before measuring, so that a recording dropped in a narrow window returns when
    // the window widens.
    kit::set_visible(recording_, recording);
    if (recording) {
        // How much the status can shrink before just its "…" is left. isHidden() tells whether the
        // label itself was hidden; isVisible() would also be false while the window is not shown.
        const int status_gives = status_->isHidden() ? 0 : status_->sizeHint().width() - kit::ellipsis_width(status_);
        // With a whole row of 1000 px and a status that can give 140, the row needs 860: at a
        // width of 900 the recording stays, at 850 it goes.
        if (kit::whole_row_width(row_, givers) - status_gives > width()) kit::set_visible(recording_, false);
    }
    // Runs once the recording is settled, so the status is cut for the widgets that remain.
    kit::fit_row(row_, width(), givers);
}

}  // namespace lw
