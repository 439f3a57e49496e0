/*
 * Copies the workflow's plan lines, then picks the widest, so the index refers to the copy.
 */
#include "views/model/overlay/panes/simulation_plan.hpp"

#include "core/visible_text.hpp"

namespace lw {

SimulationPlanModel simulation_plan_model(const ReviewWorkflow& workflow) {
    SimulationPlanModel m;
    m.lines = workflow.plan_json_lines;
    m.width_row = widest_line_index(m.lines);
    return m;
}

}  // namespace lw
