#include "views/overlay/overlay_page.hpp"

#include <QVBoxLayout>

#include "core/panes.hpp"

namespace lw {

OverlayPage::OverlayPage(QWidget* parent, PageContext& context)
    : SlotFill(parent, QStringLiteral("overlay-root"), Slot::WindowBackground), context_(context) {
    kit::vbox(this);
    // The window keeps the size it was given whatever pane opens: what does not fit is cut
    // inside the overlay, never fitted by growing the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void OverlayPage::apply(const Workbench& wb) {
    // Built when a pane is first shown: a window that stays on Home never holds the overlay's
    // widgets (and their ids, some of which the home screen also uses).
    if (frame_ == nullptr) {
        frame_ = new OverlayFrameView(this, context_);
        layout()->addWidget(frame_);
    }
    frame_->apply(wb, Shown(pane_row(wb.panes.pane).title));
}

}  // namespace lw
