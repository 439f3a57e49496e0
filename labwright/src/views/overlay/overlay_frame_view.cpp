/*
 * Stacks the overlay page from top to bottom: header, tabs, status block, body and footer, with
 * the history column beside the pane column in the body. The constructor builds the sections once,
 * and apply then pushes new state into them.
 */
#include "views/overlay/overlay_frame_view.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "views/model/overlay/overlay_frame.hpp"
#include "views/overlay/overlay_bars.hpp"
#include "views/overlay/overlay_history.hpp"
#include "views/overlay/overlay_pane_column.hpp"
#include "views/overlay/overlay_status.hpp"

namespace lw {

OverlayFrameView::OverlayFrameView(QWidget* parent, PageContext& context)
    : SlotFill(parent, QStringLiteral("overlay-frame"), Slot::WindowBackground) {
    QVBoxLayout* root = kit::vbox(this);
    header_ = new OverlayHeader(this, context);
    tabs_ = new OverlayTabBar(this, context);
    status_ = new OverlayStatusBlock(this, context);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("investigation-body"));
    QHBoxLayout* body_row = kit::hbox(body, 1);
    history_ = new OverlayHistoryColumn(body, context);
    pane_column_ = new OverlayPaneColumn(body, context);
    body_row->addWidget(history_);
    body_row->addWidget(pane_column_, 1);
    footer_ = new OverlayFooter(this);
    root->addWidget(header_);
    root->addWidget(tabs_);
    root->addWidget(status_);
    // Only the body stretches, so extra window height goes to the history and the pane.
    root->addWidget(body, 1);
    root->addWidget(footer_);
}

PaneBody* OverlayFrameView::body(Pane pane) { return pane_column_->body(pane); }

void OverlayFrameView::apply(const Workbench& wb, const Shown& title) {
    // One model serves the bars, the status block and the history, so they show the same state.
    // The pane column reads the Workbench directly.
    const OverlayFrameModel m = overlay_frame_model(wb);
    header_->apply(m);
    tabs_->apply(m);
    status_->apply(m);
    history_->apply(m);
    pane_column_->apply(wb, title);
    footer_->apply(m);
}

}  // namespace lw
