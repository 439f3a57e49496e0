// The Simulation plan pane: the plan note, the plan list and the two action inputs.

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "views/kit/virtual_list.hpp"
#include "views/model/overlay/panes/simulation_plan.hpp"
#include "views/overlay/pane_body.hpp"
#include "views/overlay/pane_inputs.hpp"

namespace lw {

// Shows the simulation plan as a note and a virtual list, with a reviewer and a rationale input
// below. The constructor builds the widgets once and ties each input to its own field of the
// ReviewWorkflow; apply then refreshes the note and list from wb.workflow and lets the inputs
// refresh themselves.
class SimulationPlanBody : public PaneBody {
    Q_OBJECT
public:
    SimulationPlanBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    kit::TextLabel* text_;
    VirtualList* list_;
    LineInput* reviewer_;
    LineInput* rationale_;
};

SimulationPlanBody::SimulationPlanBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_05);
    text_ = pane::label(this, "simulation-plan-note");
    layout->addWidget(text_);
    list_ = new VirtualList(this, QStringLiteral("simulation-plan-detail"), RowKind::Plan);
    layout->addWidget(list_, 1);
    // Both inputs sit in one row widget: the reviewer keeps its 230 px and the rationale, with
    // stretch 1, takes the rest of the width.
    auto* inputs = new QWidget(this);
    QHBoxLayout* row = kit::hbox(inputs, pane::gap_05);
    // The member pointer names the ReviewWorkflow field this input works on, which is why its
    // apply needs no argument.
    reviewer_ = new LineInput(inputs, QStringLiteral("simulation-reviewer-input"), QStringLiteral("Simulation plan reviewer"),
                              context, &ReviewWorkflow::simulation_reviewer_input);
    reviewer_->setFixedWidth(230);
    rationale_ = new LineInput(inputs, QStringLiteral("simulation-rationale-input"),
                               QStringLiteral("Simulation action rationale"), context, &ReviewWorkflow::simulation_rationale_input);
    row->addWidget(reviewer_);
    row->addWidget(rationale_, 1);
    layout->addWidget(inputs);
}

void SimulationPlanBody::apply(const Workbench& wb) {
    const SimulationPlanModel m = simulation_plan_model(wb.workflow);
    text_->apply(m.text, Slot::Text, kit::normal_px);
    list_->set_lines(m.lines, m.width_row);
    reviewer_->apply();
    rationale_->apply();
}

PaneBody* make_simulation_plan_body(QWidget* parent, PageContext& context, Pane) {
    return new SimulationPlanBody(parent, context);
}

}  // namespace lw

#include "simulation_plan_body.moc"
