#include "views/model/overlay/panes/simulation_plan.hpp"

#include "views/model/overlay/panes/demo_lines.hpp"

namespace lw {

SimulationPlanModel simulation_plan_model(const ReviewWorkflow& workflow) {
    SimulationPlanModel m;
    m.lines = workflow.plan_json_lines;
    m.width_row = widest_line_index(m.lines);
    return m;
}

}  // namespace lw
