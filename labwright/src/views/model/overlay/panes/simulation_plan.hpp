// The Simulation plan pane.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"

namespace lw {

// Carries a fixed introduction and the plan's lines as plain values that compare whole.
struct SimulationPlanModel {
    Shown text =
        "Review these service-issued bindings and blockers before granting each separate simulation action. No local "
        "paths or commands are accepted.";
    std::vector<Shown> lines;                   // "simulation-plan-detail"
    // Position of the widest entry of lines; it has meaning only together with that same list.
    std::size_t width_row = 0;
    bool operator==(const SimulationPlanModel&) const = default;
};
SimulationPlanModel simulation_plan_model(const ReviewWorkflow& workflow);

}  // namespace lw
