// The Simulation plan pane: the plan note, the plan list and the two action inputs.
#pragma once

#include "views/overlay/pane_body.hpp"
#include "views/overlay/pane_inputs.hpp"
#include "views/kit/virtual_list.hpp"

namespace lw {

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

}  // namespace lw
