#include "views/overlay_page.hpp"

#include <QVBoxLayout>

#include "views/model/window_render.hpp"

namespace lw {

OverlayPage::OverlayPage(QWidget* parent, PageContext& context) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("overlay-root"));
    setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* column = kit::vbox(this, 8, QMargins(12, 12, 12, 12));
    title_ = new kit::TextLabel(this, QStringLiteral("pane-title"));
    column->addWidget(title_);
    column->addStretch(1);
}

void OverlayPage::apply(const Workbench& wb) {
    kit::set_style(this, QStringLiteral("#overlay-root { background: %1; color: %2; }")
                             .arg(kit::css(Slot::WindowBackground), kit::css(Slot::Text)));
    title_->apply(window::pane_title(wb.pane), Slot::Text, kit::heading_px);
}

}  // namespace lw
