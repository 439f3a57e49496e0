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

// The lines an inspection pane lists, and those of them that break into rows as wide as the
// pane paints them.
using PaneLines = std::vector<Shown> (*)(const Workbench& wb);
using PaneWraps = WrappedLines (*)(const std::vector<Shown>& lines);

WrappedLines none_wrapped(const std::vector<Shown>&) { return {}; }

}  // namespace

class InspectionBody : public PaneBody {
    Q_OBJECT
public:
    InspectionBody(QWidget* parent, PageContext& context, PaneLines lines, PaneWraps wraps = none_wrapped);
    void apply(const Workbench& wb) override;

private:
    PaneLines lines_;
    PaneWraps wraps_;
    VirtualList* list_;
};

InspectionBody::InspectionBody(QWidget* parent, PageContext& context, PaneLines lines, PaneWraps wraps)
    : PaneBody(parent, context), lines_(lines), wraps_(wraps) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_05);
    list_ = new VirtualList(this, QStringLiteral("inspection-detail"), RowKind::Inspection);
    layout->addWidget(list_, 1);
}

void InspectionBody::apply(const Workbench& wb) {
    const std::vector<Shown> lines = lines_(wb);
    list_->set_lines(lines, wraps_(lines));
}

PaneBody* make_recovery_body(QWidget* parent, PageContext& context, Pane) {
    // The workflow status reads whole in rows as wide as the pane; the rest is one row a line.
    return new InspectionBody(
        parent, context, [](const Workbench& wb) { return recovery_lines(wb.connection, wb.job, wb.workflow); },
        [](const std::vector<Shown>&) { return WrappedLines{recovery_status_line, recovery_status_line + 1}; });
}

PaneBody* make_evidence_gaps_body(QWidget* parent, PageContext& context, Pane) {
    return new InspectionBody(parent, context, [](const Workbench& wb) { return evidence_gap_lines(wb.job.selected_result); });
}

PaneBody* make_retained_diagnostic_body(QWidget* parent, PageContext& context, Pane) {
    return new InspectionBody(
        parent, context, [](const Workbench& wb) { return diagnostic_pane_lines(wb.panes); },
        [](const std::vector<Shown>& lines) { return WrappedLines{0, lines.size()}; });
}

}  // namespace lw

#include "inspection_body.moc"
