/*
 * Stacks the title, the action rows and the pane bodies, making rows and bodies when they are
 * first needed and keeping them for later. apply() sets the title, then the rows, then picks the
 * body and updates that one alone; a body out of sight keeps its old content until its pane is
 * shown again.
 */
#include "views/overlay/overlay_pane_column.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "views/overlay/overlay_bars.hpp"
#include "views/overlay/pane_bodies.hpp"

namespace lw {

OverlayPaneColumn::OverlayPaneColumn(QWidget* parent, PageContext& context)
    : SlotFill(parent, QStringLiteral("pane-column"), Slot::PanelBackground), context_(context) {
    column_ = kit::vbox(this, 8, QMargins(14, 12, 14, 12));
    title_ = new kit::TextLabel(this, QStringLiteral("pane-title"), true);
    column_->addWidget(title_);
    bodies_ = new QStackedWidget(this);
    bodies_->setObjectName(QStringLiteral("pane-body"));
    column_->addWidget(bodies_, 1);
}

void OverlayPaneColumn::add_action_row() {
    const std::size_t r = action_rows_.size();
    QWidget* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("pane-actions-%1").arg(r + 1));
    // A row of more chips than the column holds is cut at its right end.
    holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QHBoxLayout* row = kit::hbox(holder, 6);
    row->addStretch(1);
    PageContext& context = context_;
    actions_.push_back(std::make_unique<kit::RowPool<kit::Chip>>(
        row, [holder, &context](const std::string& key) { return click_chip(holder, key, context); }, 0));
    action_rows_.push_back(holder);
    // The title is at index 0 and the bodies come last, so the third row (r = 2) lands at index 3
    // and pushes the bodies to 4.
    column_->insertWidget(static_cast<int>(1 + r), holder);
}

PaneBody* OverlayPaneColumn::body(Pane pane) {
    const auto p = static_cast<std::size_t>(pane);
    if (pane == Pane::Home) return nullptr;
    if (body_by_pane_[p] == nullptr) {
        // Panes that share a body share one instance, so their scroll and inputs do too.
        const Pane shared = pane_row(pane).body;
        const auto s = static_cast<std::size_t>(shared);
        // Another pane may have built the shared body already; then only this pane's entry is
        // filled, and both point to the same widget.
        if (body_by_pane_[s] == nullptr) {
            body_by_pane_[s] = make_pane_body(bodies_, context_, shared);
            bodies_->addWidget(body_by_pane_[s]);
        }
        body_by_pane_[p] = body_by_pane_[s];
    }
    return body_by_pane_[p];
}

void OverlayPaneColumn::apply(const Workbench& wb, const Shown& title) {
    title_->apply(title, Slot::Text, kit::heading_px, 600);
    apply_actions(pane_action_rows(wb.connection, wb.job, wb.workflow, wb.panes));
    // Home has no body, so for it the stack is left as it was.
    if (PaneBody* shown = body(wb.panes.pane)) {
        if (bodies_->currentWidget() != shown) bodies_->setCurrentWidget(shown);
        shown->apply(wb);
    }
}

void OverlayPaneColumn::apply_actions(const std::vector<ActionRow>& rows) {
    while (action_rows_.size() < rows.size()) add_action_row();
    for (std::size_t r = 0; r < action_rows_.size(); ++r) {
        const bool shown = r < rows.size();
        kit::set_visible(action_rows_[r], shown);
        // A row not needed now gets no keys, so it has no chips to walk and rows[r] is not read
        // past its end: going from 3 rows to 1 leaves two hidden, empty holders.
        const auto& chips = actions_[r]->sync(shown ? chip_keys(rows[r]) : std::vector<std::string>{});
        for (std::size_t i = 0; i < chips.size(); ++i) chips[i]->apply(rows[r][i].label, false, rows[r][i].muted);
    }
}

}  // namespace lw
