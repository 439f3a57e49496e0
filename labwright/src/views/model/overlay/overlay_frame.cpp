/*
 * Gathers the workbench state into the frame drawn around a detail pane. The open pane decides
 * which tab and tool chips are active, the job and workflow state fill the status block, and the
 * run list fills the saved jobs. Small row builders make the repeated chips, so that tabs, jobs
 * and demo runs each have one place that sets their id, label and active mark. A read-only window
 * gets fewer controls and another footer text.
 */
#include "views/model/overlay/overlay_frame.hpp"
#include "core/visible_text.hpp"

#include "core/result_texts.hpp"
#include "protocol/number_text.hpp"
#include "records/row_words.hpp"
#include "views/model/home/footer_status.hpp"
#include "views/model/overlay/panes/demo_lines.hpp"
#include "views/model/fixed_controls.hpp"
#include "workflow/element_ids.hpp"

namespace lw {

home::Chip pane_tab_row(const PaneTabRow& tab, Pane pane) {
    return {std::string(tab.id), Shown(tab.label), tab.pane == pane, false};
}

// The id keeps the full job id while the label shows the short form. With no current job, no row
// is active.
home::Chip saved_job_row(const JobSummary& job, const std::optional<std::string>& current_job_id) {
    return {"history-" + job.id, display_value(short_job_id(job.id)) + " · " + display_value(humanize(job.operation.text())),
            current_job_id && *current_job_id == job.id, false};
}

// Two numberings meet here: row_index is the place in the shown list, used for the id and the
// active mark, and demo_row_at maps it to the fixture row that supplies the words. Swapping them
// would highlight or name the wrong run.
home::Chip demo_run_row(std::size_t row_index, std::size_t list_index) {
    const std::size_t row = demo_row_at(row_index);
    return {"run-" + num::uint_text(row_index),
            Shown(row_words<demo_fixtures, &DemoFixture::id>[row]) + " · " + row_words<demo_fixtures, &DemoFixture::verdict>[row],
            row_index == list_index, false};
}

OverlayFrameModel overlay_frame_model(const Workbench& wb) {
    OverlayFrameModel m;
    const Pane pane = wb.panes.pane;
    // Tests the workspace itself, not whether the window is connected.
    m.workspace_line = wb.connection.workspace ? display_text(wb.connection.workspace->context_id) : Shown("Workspace unopened");

    for (const PaneTabRow& tab : pane_tabs) m.tabs.push_back(pane_tab_row(tab, pane));

    m.status_line_1 = overlay_status_line_1(wb.job, wb.panes);
    m.status_line_2 = overlay_status_line_2(wb.workflow);
    m.status_line_2_whole = wb.workflow.status.text();
    m.status_line_3 = overlay_status_line_3(wb.scenes, wb.job);
    // A notice in hand wins whatever the job's operation is. In the other branch an empty
    // operation counts as possibly paired, so a job whose kind is not yet known keeps its room.
    if (wb.job.paired_notice)
        m.paired_summary = {Shown(wb.job.paired_notice->first), Shown(wb.job.paired_notice->second)};
    // While a job on view may be a paired simulation, its result may bring the notice: its
    // rows keep their room, empty until then, so a result that brings it moves no control of
    // the pane. A job the service says runs anything else keeps no room.
    else if (wb.job.current_job_id &&
             (wb.job.operation.empty() || wb.job.operation == check_name(Check::PairedSimulation)))
        m.paired_summary = {Shown(), Shown()};

    // A read-only window omits the first two tools, so the plan chip moves from place 2 to place
    // 0; find a tool by its id, not by its place.
    if (!wb.connection.read_only) {
        m.tools.push_back({control_id(FixedControl::EditorTool), "Editor", pane == Pane::Editor, false});
        m.tools.push_back({control_id(FixedControl::ReviewTool), "Review diff", pane == Pane::Review, false});
    }
    m.tools.push_back({control_id(FixedControl::PlanTool), "Simulation plan", pane == Pane::SimulationPlan, false});

    m.history_status = Shown(wb.runs.history_status);
    m.saved_jobs.reserve(wb.runs.list.size());
    m.saved_job_runs.reserve(wb.runs.list.size());
    // Chip and run choice are pushed together, so a click on saved job n can take choice n.
    for (const JobSummary& job : wb.runs.list) {
        m.saved_jobs.push_back(saved_job_row(job, wb.job.current_job_id));
        m.saved_job_runs.push_back({job.id, RunList::SavedJobs});
    }
    // This chip is present even without a next page; it is muted then, and also while a page is
    // loading.
    m.more_history = {control_id(FixedControl::MoreJobs), "Load more jobs", false, !wb.runs.next_cursor || wb.runs.history_loading};
    if (!wb.connection.read_only)
        m.detail_readonly = home::Chip{control_id(FixedControl::DetailReadonly), "Open read-only inspector", false, false};

    // The "Demo fixtures" chip is active for any demo pane, whereas the "Demo diff" chip below is
    // active for its own pane alone.
    const bool demo = is_demo_pane(pane);
    m.demo_view = {control_id(FixedControl::DemoView), "Demo fixtures", demo, false};
    // The active demo run follows list_index alone, so one can stay marked while a pane that is
    // not a demo is open.
    for (std::size_t i = 0; i < demo_fixtures.size(); ++i) m.demo_runs.push_back(demo_run_row(i, wb.panes.list_index));
    m.demo_diff = {control_id(FixedControl::DemoDiff), "Demo diff", pane == Pane::DemoDiff, false};
    m.stream = {control_id(FixedControl::StreamDemo), "Stream demo", false, false};

    m.connection_label = Shown(wb.connection.label);
    m.footer_mode = wb.connection.read_only ? Shown("Read-only inspection") : Shown("Local manual operations");
    m.status_line = footer_status_line(wb);
    return m;
}

}  // namespace lw
