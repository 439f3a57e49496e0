#include "views/overlay/panes/demo_body.hpp"

#include <QVBoxLayout>

#include "views/model/overlay/panes/demo_lines.hpp"

namespace lw {

DemoBody::DemoBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this);
    list_ = new VirtualList(this, QStringLiteral("virtual-evidence"), RowKind::Demo);
    layout->addWidget(list_, 1);
}

void DemoBody::apply(const Workbench& wb) {
    // The list captures the pane number: it tells which generator makes the rows.
    if (wb.panes.pane == Pane::DemoDiff) {
        list_->set_generated(demo_diff_rows, 4, [](std::uint64_t n) { return sample_qos_line(n); });
    } else {
        list_->set_generated(demo_log_rows, 3, [](std::uint64_t n) { return sample_log_line(n); });
    }
}

}  // namespace lw
