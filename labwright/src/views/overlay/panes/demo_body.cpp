// The demo panes (log and diff): the generated "virtual-evidence" list alone.

#include <QVBoxLayout>

#include "views/kit/virtual_list.hpp"
#include "views/model/overlay/panes/demo_lines.hpp"
#include "views/overlay/pane_body.hpp"

namespace lw {

class DemoBody : public PaneBody {
    Q_OBJECT
public:
    DemoBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

    VirtualList* list() const { return list_; }

private:
    VirtualList* list_;
};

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

PaneBody* make_demo_body(QWidget* parent, PageContext& context, Pane) {
    return new DemoBody(parent, context);
}

}  // namespace lw

#include "demo_body.moc"
