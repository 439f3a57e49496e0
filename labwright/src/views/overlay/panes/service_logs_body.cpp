// The Service logs pane: a description line above the job's event lines, one row each
// in the "service-log-scroll" virtual list; a line wider than the list scrolls horizontally.

#include <QVBoxLayout>

#include "views/kit/virtual_list.hpp"
#include "views/model/overlay/panes/service_logs.hpp"
#include "views/overlay/pane_body.hpp"

namespace lw {

// Shows a job's retained service events as a virtual list under a description, or a notice when
// there are none. The constructor builds the widgets once; apply then fills them from the
// Workbench and shows either the notice or the list.
class ServiceLogsBody : public PaneBody {
    Q_OBJECT
public:
    ServiceLogsBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;
    VirtualList* list() const { return list_; }

private:
    kit::TextLabel* description_;
    kit::TextLabel* empty_;
    VirtualList* list_;
};

ServiceLogsBody::ServiceLogsBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_075);
    description_ = pane::label(this, "service-log-description");
    layout->addWidget(description_);
    empty_ = pane::label(this, "service-log-empty");
    layout->addWidget(empty_);
    list_ = new VirtualList(this, QStringLiteral("service-log-scroll"), RowKind::ServiceEvent);
    layout->addWidget(list_, 1);
    // Takes the spare height while the list is hidden, so the labels stay at the top. While the
    // list is shown, its stretch of 1 wins over this 0.
    layout->addStretch(0);
}

void ServiceLogsBody::apply(const Workbench& wb) {
    description_->apply(service_log_description(wb.job), Slot::Text, kit::normal_px);
    const bool empty = wb.job.service_log_lines.empty();
    kit::set_visible(empty_, empty);
    if (empty) empty_->apply("No retained service events are available for this job.", Slot::Text, kit::normal_px);
    kit::set_visible(list_, !empty);
    // Set even when there are no lines, so that the hidden list keeps none from a job shown
    // earlier.
    list_->set_lines(wb.job.service_log_lines);
}

PaneBody* make_service_logs_body(QWidget* parent, PageContext& context, Pane) {
    return new ServiceLogsBody(parent, context);
}

}  // namespace lw

#include "service_logs_body.moc"
