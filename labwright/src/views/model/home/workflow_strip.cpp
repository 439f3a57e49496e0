/*
 * Works out which workflow steps are done and turns them into the strip's marked labels, with
 * recording or scene status text at the end. Evidence comes from two places: succeeded jobs in the
 * loaded run history and the live workflow state. The step builder reads the done flags in enum
 * order and makes the first gap the current step. The texts at the end depend only on side A of
 * the scene.
 */
#include "views/model/home/workflow_strip.hpp"

#include "protocol/number_text.hpp"
#include "records/check_names.hpp"

namespace lw::home {

namespace {

struct StepRow {
    WorkflowStep value;
    Words label;
};

constexpr std::array step_rows{
    StepRow{WorkflowStep::Preflight, "Preflight"}, StepRow{WorkflowStep::Change, "Change"},
    StepRow{WorkflowStep::Review, "Review"},       StepRow{WorkflowStep::FocusedCheck, "Focused check"},
    StepRow{WorkflowStep::Commit, "Commit"},       StepRow{WorkflowStep::Plan, "Plan"},
    StepRow{WorkflowStep::Gate, "Gate"},           StepRow{WorkflowStep::PairedRun, "Paired run"},
};
// The strip reads labels and done flags with the same index, so a row out of order would put a
// tick on the wrong step.
static_assert(rows_in_enum_order<WorkflowStep>(step_rows), "step_rows holds one row per step, in step order");

}  // namespace

std::array<bool, workflow_step_count> workflow_steps_done(const RunsHistory& runs, const ReviewWorkflow& workflow) {
    bool preflight = false, focused = false, gate = false, paired = false;
    for (const JobSummary& run : runs.list) {
        // Only successes count, and nothing clears a flag: a later failed preflight does not undo
        // an earlier one that succeeded. Only runs in the loaded list are seen.
        if (run.state != JobState::Succeeded) continue;
        // An operation that is no known check gives an empty optional, which equals none of the
        // values below, so the run is ignored.
        const std::optional<Check> check = run.operation.value();
        if (check == Check::SlicePreflight) preflight = true;
        else if (check == Check::FocusedCheck) focused = true;
        else if (check == Check::CanonicalGate) gate = true;
        else if (check == Check::PairedSimulation) paired = true;
    }
    // A commit also marks Change and Review as done, so both keep their ticks when no candidate or
    // approval is current any more.
    const bool committed = workflow.current_commit.has_value();
    const auto step_done = [&](WorkflowStep step) {
        switch (step) {
            case WorkflowStep::Preflight: return preflight;
            case WorkflowStep::Change: return workflow.current_candidate.has_value() || committed;
            case WorkflowStep::Review: return workflow.current_approval.has_value() || committed;
            case WorkflowStep::FocusedCheck: return workflow.focused_check_passed || focused;
            case WorkflowStep::Commit: return committed;
            // Having a plan is not enough; it must also be frozen.
            case WorkflowStep::Plan: return workflow.simulation_plan.has_value() && plan_status_frozen(*workflow.simulation_plan);
            case WorkflowStep::Gate: return workflow.canonical_gate_ok || gate;
            case WorkflowStep::PairedRun: return paired;
        }
        return false;
    };
    std::array<bool, workflow_step_count> done{};
    for (const WorkflowStep step : enum_values<WorkflowStep>()) done[static_cast<std::size_t>(step)] = step_done(step);
    return done;
}

WorkflowStripModel workflow_strip_model(const SceneStates& scenes, const RunsHistory& runs, const ReviewWorkflow& workflow) {
    const std::array<bool, workflow_step_count> done = workflow_steps_done(runs, workflow);
    // The array size stands for no current step and remains when all steps are done.
    std::size_t current = done.size();
    for (std::size_t i = 0; i < done.size(); ++i)
        if (!done[i]) {
            current = i;
            break;
        }
    WorkflowStripModel m;
    // Done steps need not be contiguous. With Preflight, Change and FocusedCheck done, the strip
    // reads ✓ ✓ ● ✓: Review is current, the later tick stays, and the steps after it are plain.
    for (std::size_t i = 0; i < done.size(); ++i) {
        WorkflowStepView& step = m.steps[i];
        step.separator = i == 0 ? Shown() : Shown("›");
        if (done[i]) {
            step.text = "✓ " + Shown(step_rows[i].label);
            step.slot = Slot::Success;
        } else if (i == current) {
            step.text = "● " + Shown(step_rows[i].label);
            step.slot = Slot::Accent;
        } else {
            step.text = step_rows[i].label;
            step.slot = Slot::SecondaryText;
        }
    }
    const SceneState& a = scenes.scene_a;
    const bool ready = scene_ready(a);
    // Size is in decimal megabytes, so 12,345,678 bytes read "12.3 MB". A recording without a
    // duration still gets its text, with "0.0 s".
    if (ready && a.prepared_summary->recording) {
        const double duration = a.prepared_summary->duration_s.value_or(0.0);
        m.recording_text = "recording " +
                           shown_fixed(static_cast<double>(a.prepared_summary->recording->size_bytes) / 1'000'000.0, 1) +
                           " MB · " + shown_fixed(duration, 1) + " s";
    }
    const bool has_duration = ready && a.prepared_summary->duration_s.has_value();
    // Status is shown while there is no duration to show, except when idle. A ready scene that has
    // a recording but no duration can therefore carry both texts.
    if (!has_duration && a.status.phase != ScenePhase::Idle) m.status_text = unchecked_shown(a.status.text);
    return m;
}

}  // namespace lw::home
