// The WORKFLOW strip under the header: the eight steps of the whole workflow, which are done
// and which is current, and the recording (or scene status) at its right end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/workbench.hpp"
#include "protocol/enum_rows.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw::home {

// The steps of the whole workflow, in the strip's order.
enum class WorkflowStep : std::uint8_t { Preflight, Change, Review, FocusedCheck, Commit, Plan, Gate, PairedRun };
inline constexpr std::size_t workflow_step_count = enum_count<WorkflowStep>();

struct WorkflowStepView {
    Shown separator;  // "›", or empty for the first step
    Shown text;       // prefix and label
    Slot slot = Slot::SecondaryText;
    bool operator==(const WorkflowStepView&) const = default;
};

struct WorkflowStripModel {
    std::array<WorkflowStepView, workflow_step_count> steps;  // by WorkflowStep
    std::optional<Shown> recording_text;  // SecondaryText
    std::optional<Shown> status_text;     // Warning
    bool operator==(const WorkflowStripModel&) const = default;
};

// Which steps are done, by WorkflowStep.
std::array<bool, workflow_step_count> workflow_steps_done(const RunsHistory& runs, const ReviewWorkflow& workflow);

WorkflowStripModel workflow_strip_model(const SceneStates& scenes, const RunsHistory& runs, const ReviewWorkflow& workflow);

}  // namespace lw::home
