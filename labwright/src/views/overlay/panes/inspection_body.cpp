#include "views/overlay/panes/inspection_body.hpp"

#include <QVBoxLayout>

#include "views/model/overlay/panes/diagnostic_pane.hpp"
#include "views/model/overlay/panes/evidence_gaps.hpp"
#include "views/model/overlay/panes/recovery_lines.hpp"

namespace lw {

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

}  // namespace lw
