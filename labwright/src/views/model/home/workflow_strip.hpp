// The WORKFLOW strip under the header: the eight steps of the whole workflow, which are done
// and which is current, and the recording (or scene status) at its right end.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/workbench.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw::home {

struct WorkflowStepView {
    std::string separator;  // "›", or empty for the first step
    std::string text;       // prefix and label
    Slot slot = Slot::SecondaryText;
    bool operator==(const WorkflowStepView&) const = default;
};

struct WorkflowStripModel {
    std::array<WorkflowStepView, 8> steps;
    std::optional<std::string> recording_text;  // SecondaryText
    std::optional<std::string> status_text;     // Warning
    bool operator==(const WorkflowStripModel&) const = default;
};

// Which of the eight steps are done, in order.
std::array<bool, 8> workflow_steps_done(const RunsHistory& runs, const ReviewWorkflow& workflow);

WorkflowStripModel workflow_strip_model(const SceneStates& scenes, const RunsHistory& runs, const ReviewWorkflow& workflow);

}  // namespace lw::home
