/*
 * Builds the pane that shows a job's service events as selectable monospace lines in a scroll
 * area. The constructor creates the fixed widgets and a row pool once. Each apply() then derives a
 * fresh model from the Workbench, shows the empty note only when there are no lines, and syncs the
 * pool to one key per line before filling the rows it returns.
 */
#include "views/service_logs_body.hpp"

#include <QVBoxLayout>

#include "views/model/service_logs.hpp"
#include "views/scroll_area.hpp"

namespace lw {

ServiceLogsBody::ServiceLogsBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_075);
    description_ = pane::label(this, "service-log-description");
    layout->addWidget(description_);
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("service-log-scroll"));
    QVBoxLayout* rows = kit::vbox(column_, pane::gap_075);
    empty_ = pane::label(column_, "service-log-empty");
    empty_->setText(QStringLiteral("No retained service events are available for this job."));
    rows->addWidget(empty_);
    // The stretch takes the spare height, so a few lines stay together at the top.
    rows->addStretch(1);
    rows_ = std::make_unique<kit::RowPool<kit::TextLabel>>(
        rows,
        [this](const std::string& key) {
            auto* row = new kit::TextLabel(column_, kit::qstr(key));
            row->setWordWrap(true);
            row->setTextInteractionFlags(Qt::TextSelectableByMouse);
            return row;
        },
        1);
    layout->addWidget(vertical_scroll_area(this, column_, QStringLiteral("service-log-scroll-area")), 1);
}

void ServiceLogsBody::apply(const Workbench& wb) {
    const ServiceLogsModel m = service_logs_model(wb);
    description_->apply(m.description, Slot::Text, kit::normal_px);
    kit::set_style(column_, QStringLiteral("#service-log-scroll { background: transparent; }"));
    empty_->apply("No retained service events are available for this job.", Slot::Text, kit::normal_px);
    kit::set_visible(empty_, m.lines.empty());
    std::vector<std::string> keys;
    keys.reserve(m.lines.size());
    for (std::size_t i = 0; i < m.lines.size(); ++i) keys.push_back("service-event-" + std::to_string(i));
    const auto& rows = rows_->sync(keys);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->apply(m.lines[i], Slot::Text, kit::normal_px);
        // The font is set only when the family differs, so a row that is already monospace is not
        // given a new font on every render.
        if (rows[i]->font().family() != QStringLiteral("monospace")) {
            QFont f = rows[i]->font();
            f.setFamily(QStringLiteral("monospace"));
            f.setStyleHint(QFont::Monospace);
            rows[i]->setFont(f);
        }
    }
}

}  // namespace lw
