/*
 * Builds the overlay's header, tab bar and footer once, then refreshes their texts from a frame
 * model on each apply. Clicks take the opposite path: each chip and the theme toggle pass an
 * element id to the PageContext, which the bars use but do not own. The widgets are children of
 * their bar, so Qt deletes them with it.
 */
#include "views/overlay/overlay_bars.hpp"

#include <QHBoxLayout>

#include <algorithm>

#include "views/kit/row_keys.hpp"
#include "views/model/fixed_controls.hpp"
#include "workflow/element_ids.hpp"

namespace lw {

kit::Chip* click_chip(QWidget* parent, const std::string& key, PageContext& context) {
    const std::string element_id = id_of_key(key);
    auto* c = new kit::Chip(parent, kit::qid(element_id));
    // The id is captured by value because the local string is gone by the time of a click. The
    // context is captured by reference, so it must outlive the chip. Naming the chip as the
    // receiver ends the connection with it.
    QObject::connect(c, &QPushButton::clicked, c, [&context, element_id] { context.click(element_id); });
    return c;
}

std::vector<std::string> chip_keys(const std::vector<home::Chip>& chips) {
    std::vector<std::string> keys;
    keys.reserve(chips.size());
    for (const auto& c : chips) keys.push_back(c.id);
    return keys;
}

OverlayHeader::OverlayHeader(QWidget* parent, PageContext& context)
    : SlotFill(parent, QStringLiteral("overlay-header"), Slot::BarBackground) {
    setFixedHeight(60);
    QHBoxLayout* row = kit::hbox(this, 10, QMargins(16, 0, 16, 0));
    brand_ = new kit::TextLabel(this, QStringLiteral("overlay-brand"));
    workspace_ = new kit::TextLabel(this, QStringLiteral("overlay-workspace"), true);
    home_ = click_chip(this, control_id(FixedControl::BackHome), context);
    reconnect_ = click_chip(this, control_id(FixedControl::Reconnect), context);
    theme_ = new kit::ThemeToggle(this);
    connect(theme_, &QPushButton::clicked, this, [&context] { context.click(element::theme_toggle); });
    row->addWidget(brand_);
    // The stretch gives the workspace line the free width, which pushes the buttons to the right
    // edge.
    row->addWidget(workspace_, 1);
    row->addWidget(home_);
    row->addWidget(reconnect_);
    row->addWidget(theme_);
}

void OverlayHeader::apply(const OverlayFrameModel& m) {
    brand_->apply("◇  QUORVELIN", Slot::Text, kit::heading_px, 600);
    workspace_->apply(m.workspace_line, Slot::SecondaryText, kit::normal_px);
    home_->apply("Home", false, false);
    reconnect_->apply("Reconnect", false, false);
    theme_->apply();
}

OverlayTabBar::OverlayTabBar(QWidget* parent, PageContext& context)
    : SlotFill(parent, QStringLiteral("overlay-tabs"), Slot::BarBackground) {
    setFixedHeight(42);
    QHBoxLayout* row = kit::hbox(this, 6, QMargins(16, 0, 16, 0));
    // The order of pane_tabs fixes both the position on screen and the index in tabs_.
    for (const PaneTabRow& tab : pane_tabs) tabs_.push_back(click_chip(this, std::string(tab.id), context));
    for (kit::Chip* tab : tabs_) row->addWidget(tab);
    row->addStretch(1);
}

void OverlayTabBar::apply(const OverlayFrameModel& m) {
    // Chips and model entries are matched by index alone, so m.tabs must follow the order of
    // pane_tabs and have an entry for each chip.
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->apply(m.tabs[i].label, m.tabs[i].active, m.tabs[i].muted);
}

OverlayFooter::OverlayFooter(QWidget* parent) : SlotFill(parent, QStringLiteral("overlay-footer"), Slot::BarBackground) {
    setFixedHeight(28);
    QHBoxLayout* row = kit::hbox(this, 12, QMargins(16, 0, 16, 0));
    // Kept as a member because fit() needs the layout again after construction.
    row_ = row;
    connection_ = new kit::TextLabel(this, QStringLiteral("overlay-connection"), true);
    mode_ = new kit::TextLabel(this, QStringLiteral("overlay-footer-mode"), true);
    status_ = new kit::TextLabel(this, QStringLiteral("overlay-status-line"), true);
    row->addWidget(connection_);
    row->addWidget(mode_);
    // All the free width is the status's.
    row->addWidget(status_, 1);
}

void OverlayFooter::apply(const OverlayFrameModel& m) {
    connection_->apply(m.connection_label, Slot::Accent, kit::normal_px);
    mode_->apply(m.footer_mode, Slot::Text, kit::normal_px);
    status_->apply(m.status_line, Slot::Warning, kit::normal_px);
    // Fitting depends on the texts as well as the width, so it runs again after new texts just as
    // it does after a resize.
    fit();
}

void OverlayFooter::resizeEvent(QResizeEvent* event) {
    SlotFill::resizeEvent(event);
    fit();
}

void OverlayFooter::fit() {
    kit::fit_footer(row_, width(), {status_, connection_, {mode_}});
}

}  // namespace lw
