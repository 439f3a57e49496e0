// The inspection panes without controls of their own: Recovery, Evidence gaps and
// Retained diagnostic, each an "inspection-detail" list over the pane's lines.

#include <QVBoxLayout>

#include "views/kit/virtual_list.hpp"
#include "views/model/overlay/panes/diagnostic_pane.hpp"
#include "views/model/overlay/panes/evidence_gaps.hpp"
#include "views/model/overlay/panes/recovery_lines.hpp"
#include "views/overlay/pane_body.hpp"

namespace lw {

class InspectionBody : public PaneBody {
    Q_OBJECT
public:
    InspectionBody(QWidget* parent, PageContext& context, Pane pane);
    void apply(const Workbench& wb) override;

private:
    Pane pane_;
    VirtualList* list_;
};

InspectionBody::InspectionBody(QWidget* parent, PageContext& context, Pane pane) : PaneBody(parent, context), pane_(pane) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_05);
    list_ = new VirtualList(this, QStringLiteral("inspection-detail"), RowKind::Inspection);
    layout->addWidget(list_, 1);
}

void InspectionBody::apply(const Workbench& wb) {
    std::vector<std::string> lines;
    switch (pane_) {
    case Pane::Recovery: lines = recovery_lines(wb.connection, wb.job, wb.workflow); break;
    case Pane::EvidenceGaps: lines = evidence_gap_lines(wb.job.selected_result); break;
    default: lines = diagnostic_pane_lines(wb.panes); break;
    }
    list_->set_lines(lines);
}

PaneBody* make_inspection_body(QWidget* parent, PageContext& context, Pane pane) {
    return new InspectionBody(parent, context, pane);
}

}  // namespace lw

#include "inspection_body.moc"
