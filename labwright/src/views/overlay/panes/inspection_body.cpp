// The inspection panes without controls of their own: Recovery, Evidence gaps and
// Retained diagnostic, each an "inspection-detail" list over the pane's lines.

#include <QVBoxLayout>

#include "views/kit/virtual_list.hpp"
#include "views/model/overlay/panes/diagnostic_pane.hpp"
#include "views/model/overlay/panes/evidence_gaps.hpp"
#include "views/model/overlay/panes/recovery_lines.hpp"
#include "views/overlay/pane_body.hpp"

namespace lw {

namespace {

// The lines an inspection pane lists.
using PaneLines = std::vector<Shown> (*)(const Workbench& wb);

}  // namespace

class InspectionBody : public PaneBody {
    Q_OBJECT
public:
    InspectionBody(QWidget* parent, PageContext& context, PaneLines lines);
    void apply(const Workbench& wb) override;

private:
    PaneLines lines_;
    VirtualList* list_;
};

InspectionBody::InspectionBody(QWidget* parent, PageContext& context, PaneLines lines) : PaneBody(parent, context), lines_(lines) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_05);
    list_ = new VirtualList(this, QStringLiteral("inspection-detail"), RowKind::Inspection);
    layout->addWidget(list_, 1);
}

void InspectionBody::apply(const Workbench& wb) { list_->set_lines(lines_(wb)); }

PaneBody* make_recovery_body(QWidget* parent, PageContext& context, Pane) {
    return new InspectionBody(parent, context, [](const Workbench& wb) { return recovery_lines(wb.connection, wb.job, wb.workflow); });
}

PaneBody* make_evidence_gaps_body(QWidget* parent, PageContext& context, Pane) {
    return new InspectionBody(parent, context, [](const Workbench& wb) { return evidence_gap_lines(wb.job.selected_result); });
}

PaneBody* make_retained_diagnostic_body(QWidget* parent, PageContext& context, Pane) {
    return new InspectionBody(parent, context, [](const Workbench& wb) { return diagnostic_pane_lines(wb.panes); });
}

}  // namespace lw

#include "inspection_body.moc"
