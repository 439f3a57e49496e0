#include "views/section.hpp"

#include "views/kit/kit.hpp"
#include "workflow/click_listeners.hpp"

namespace lw {

void PageContext::click(std::string_view id) const { dispatch_click(workbench, host, id); }

void Section::set_panel(Slot background, std::optional<Slot> border, int radius, Edge edge) {
    panel_.emplace(background, border, radius, edge);
}

void Section::repaint_panel() {
    if (panel_) panel_->refresh(this);
}

void Section::paintEvent(QPaintEvent* event) {
    if (!panel_) return QWidget::paintEvent(event);
    panel_->paint(this);
}

}  // namespace lw
