// The reviewed change walked in a window, step by step: the pane each step's button is on, the
// button, what the user fills in first, and what says that its answer has been applied.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/result_texts.hpp"
#include "core/workbench.hpp"
#include "review_world.hpp"

namespace lw::test {
inline namespace review_walk {

// One step of the walk: the pane its button is on, the button, what the user fills in first,
// and what says that its answer has been applied.
struct Step {
    std::string name;
    Pane pane;
    const char* button;
    std::function<void(Workbench&)> fill;
    std::function<bool(const Workbench&)> done;
};

inline bool job_ended(const Workbench& wb, const char* id) {
    return wb.job.current_job_id == id && !is_active_status(wb.job.phase) && !wb.handles.mutation_busy->load();
}

inline const std::vector<Step>& walk() {
    static const std::vector<Step> steps{
        {"candidate", Pane::Editor, "candidate-create", {}, [](const Workbench& wb) { return wb.workflow.current_candidate.has_value(); }},
        {"propose", Pane::Editor, "candidate-propose", [](Workbench& wb) { wb.workflow.editor_input.text = "speed: 2\n"; },
         [](const Workbench& wb) { return wb.workflow.current_proposal.has_value(); }},
        {"approve", Pane::Review, "candidate-approve",
         [](Workbench& wb) {
             wb.workflow.reviewer_input.text = "alice";
             wb.workflow.rationale_input.text = "bounded change";
         },
         [](const Workbench& wb) { return wb.workflow.current_approval.has_value(); }},
        {"focused", Pane::Review, "focused-check", {}, [](const Workbench& wb) { return job_ended(wb, focused_job); }},
        {"commit", Pane::Review, "candidate-commit", {}, [](const Workbench& wb) { return wb.workflow.current_commit.has_value(); }},
        {"plan", Pane::SimulationPlan, "simulation-plan", {},
         [](const Workbench& wb) { return wb.workflow.simulation_plan && !wb.handles.mutation_busy->load(); }},
        {"prepare", Pane::SimulationPlan, "simulation-prepare", {}, [](const Workbench& wb) { return job_ended(wb, prepare_job); }},
        {"frozen", Pane::SimulationPlan, "simulation-plan", {},
         [](const Workbench& wb) { return wb.workflow.simulation_plan && wb.workflow.simulation_plan->status == "frozen"; }},
        {"approve-canonical", Pane::SimulationPlan, "canonical-approve",
         [](Workbench& wb) {
             wb.workflow.simulation_reviewer_input.text = "carol";
             wb.workflow.simulation_rationale_input.text = "gate on plan1";
         },
         [](const Workbench& wb) { return wb.workflow.canonical_approval.has_value() && !wb.handles.mutation_busy->load(); }},
        {"run-canonical", Pane::SimulationPlan, "canonical-gate", {}, [](const Workbench& wb) { return job_ended(wb, canonical_job); }},
        {"approve-paired", Pane::SimulationPlan, "paired-approve",
         [](Workbench& wb) { wb.workflow.simulation_rationale_input.text = "pair on plan1"; },
         [](const Workbench& wb) { return wb.workflow.paired_approval.has_value() && !wb.handles.mutation_busy->load(); }},
        {"run-paired", Pane::SimulationPlan, "paired-run", {}, [](const Workbench& wb) { return job_ended(wb, paired_job); }},
    };
    return steps;
}

inline const Step& step_named(const std::string& name) {
    const auto& steps = walk();
    return *std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.name == name; });
}

}  // namespace review_walk
}  // namespace lw::test
