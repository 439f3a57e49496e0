#include "views/overlay/panes/service_logs_body.hpp"

#include <QVBoxLayout>

#include "views/model/overlay/panes/service_logs.hpp"

namespace lw {

ServiceLogsBody::ServiceLogsBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_075);
    description_ = pane::label(this, "service-log-description");
    layout->addWidget(description_);
    empty_ = pane::label(this, "service-log-empty");
    layout->addWidget(empty_);
    list_ = new VirtualList(this, QStringLiteral("service-log-scroll"), RowKind::ServiceEvent);
    layout->addWidget(list_, 1);
    layout->addStretch(0);
}

void ServiceLogsBody::apply(const Workbench& wb) {
    description_->apply(service_log_description(wb.job), Slot::Text, kit::normal_px);
    const bool empty = wb.job.service_log_lines.empty();
    kit::set_visible(empty_, empty);
    if (empty) empty_->apply("No retained service events are available for this job.", Slot::Text, kit::normal_px);
    kit::set_visible(list_, !empty);
    list_->set_lines(wb.job.service_log_lines);
}

}  // namespace lw
