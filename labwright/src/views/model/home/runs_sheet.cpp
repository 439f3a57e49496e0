/*
 * Builds one row per job of the runs list, in list order, with each cell addressed by its column.
 * The current time is passed in, so all ages in a sheet are measured from one instant;
 * unix_now_seconds reads the system clock in the same unit.
 */
#include "views/model/home/runs_sheet.hpp"
#include "core/visible_text.hpp"

#include <chrono>
#include <cmath>

#include "core/result_texts.hpp"
#include "protocol/number_text.hpp"
#include "records/check_names.hpp"
#include "workflow/element_ids.hpp"

namespace lw::home {

Shown run_age_text(double created_at, double unix_now) {
    // The negated comparison makes NaN give "unknown" too; the same form below turns a NaN or
    // negative age, as from a creation time ahead of the clock, into 0.
    if (!(created_at >= 1'000'000'000.0)) return "unknown";
    double age = unix_now - created_at;
    if (!(age > 0.0)) age = 0.0;
    // The unit is picked before rounding, so 3599 s reads "60 min" and 172799 s reads "48 h",
    // while 172800 s reads "2 d".
    if (age < 3'600.0) return shown_fixed(std::round(age / 60.0), 0) + " min";
    if (age < 172'800.0) return shown_fixed(std::round(age / 3'600.0), 0) + " h";
    return shown_fixed(std::round(age / 86'400.0), 0) + " d";
}

double unix_now_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    if (ns <= 0) return 0.0;
    // A present-day nanosecond count is too large for a double to hold exactly, so whole seconds
    // and remainder are converted apart.
    return static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9;
}

RunsSheetModel runs_sheet_model(const SceneStates& scenes, const RunsHistory& runs, double unix_now) {
    RunsSheetModel m;
    m.rows.reserve(runs.list.size());
    const auto& shown = scenes.scene_a.run_job_id;
    for (const JobSummary& run : runs.list) {
        const bool scene = is_scene_check(run.operation.value());
        // Canceled is not in this list and keeps the plain text slot.
        const bool failed_like =
            run.state == JobState::Failed || run.state == JobState::Invalid || run.state == JobState::Interrupted;
        RunsRow row;
        row.run = RunChoice{run.id, RunList::Home};
        row.current = shown && *shown == run.id;
        row.cell(RunsColumn::State) = {job_state_lower(run.state), failed_like ? Slot::Warning : Slot::Text};
        row.cell(RunsColumn::Job) = {display_value(short_job_id(run.id)), Slot::Text};
        row.cell(RunsColumn::Kind) = {display_value(humanize(run.operation.text())), Slot::Text};
        row.cell(RunsColumn::Scene) = {scene ? Shown("recording per arm") : Shown("no recording"), scene ? Slot::Text : Slot::SecondaryText};
        const std::optional<Check> check = run.operation.value();
        // An operation with no value equals neither check and falls through to "Result only".
        row.cell(RunsColumn::OpensIn) = {check == Check::PairedSimulation ? Shown("Replay · Compare")
                        : check == Check::CanonicalGate  ? Shown("Replay")
                                                         : Shown("Result only"),
                        Slot::Text};
        row.cell(RunsColumn::Age) = {run_age_text(run.created_at, unix_now), Slot::Text};
        m.rows.push_back(std::move(row));
    }
    return m;
}

}  // namespace lw::home
