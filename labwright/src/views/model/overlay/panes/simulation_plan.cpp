#include "views/model/overlay/panes/simulation_plan.hpp"

#include "core/visible_text.hpp"

namespace lw {

SimulationPlanModel simulation_plan_model(const ReviewWorkflow& workflow) {
    SimulationPlanModel m;
    m.lines.reserve(workflow.plan_json_lines.size());
    for (const std::string& line : workflow.plan_json_lines) m.lines.push_back(unchecked_shown(line));
    m.width_row = widest_line_index(m.lines);
    return m;
}

}  // namespace lw
