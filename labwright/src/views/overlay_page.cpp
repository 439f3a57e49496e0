#include "views/overlay_page.hpp"

#include <QVBoxLayout>

#include "views/model/window_render.hpp"

namespace lw {

OverlayPage::OverlayPage(QWidget* parent, PageContext& context) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("overlay-root"));
    setAttribute(Qt::WA_StyledBackground);
    kit::vbox(this);
}

void OverlayPage::apply(const Workbench& wb) {
    kit::set_style(this, QStringLiteral("#overlay-root { background: %1; color: %2; }")
                             .arg(kit::css(Slot::WindowBackground), kit::css(Slot::Text)));
    // Built when a pane is first shown: a window that stays on Home never holds the overlay's
    // widgets (and their ids, some of which the home screen also uses).
    if (frame_ == nullptr) {
        frame_ = new OverlayFrameView(this, context_);
        layout()->addWidget(frame_);
    }
    frame_->apply(wb, window::pane_title(wb.pane));
}

}  // namespace lw
