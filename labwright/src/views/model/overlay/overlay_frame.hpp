// The overlay view's frame around one detail pane: header, tab bar, status block, history
// column (workspace tools, saved service jobs, demo fixtures) and footer, as plain data.
// Clicks are the element ids' listeners, and a saved job's its run choice; nothing here acts.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/workbench.hpp"
#include "views/model/home/home_rows.hpp"
#include "views/model/overlay/status_lines.hpp"
#include "workflow/element_ids.hpp"
#include "workflow/choices.hpp"

namespace lw {

home::Chip pane_tab_row(const PaneTabRow& tab, Pane pane);
home::Chip saved_job_row(const JobSummary& job, const std::optional<std::string>& current_job_id);
home::Chip demo_run_row(std::size_t row_index, std::size_t list_index);

struct OverlayFrameModel {
    // Header.
    Shown workspace_line;
    // Tab bar: the six pane tabs, then "retained-diagnostic".
    std::vector<home::Chip> tabs;
    // Status block.
    Shown status_line_1;
    Shown status_line_2;
    Shown status_line_2_whole;  // the workflow status whole: the line's tooltip when it is cut
    StatusLine3 status_line_3;
    std::vector<Shown> paired_summary;  // "paired-summary-{i}": none or two (empty while a job on view has none)
    // History column.
    std::vector<home::Chip> tools;  // "candidate-editor", "candidate-review" (writable only), "plan-view"
    Shown history_status;
    std::vector<home::Chip> saved_jobs;  // "history-" and the job id: a name, never read back
    std::vector<RunChoice> saved_job_runs;  // what a click on each saved job picks
    home::Chip more_history;
    std::optional<home::Chip> detail_readonly;  // writable windows only
    home::Chip demo_view;
    std::vector<home::Chip> demo_runs;
    home::Chip demo_diff;
    home::Chip stream;
    // Footer.
    Shown connection_label;
    Shown footer_mode;
    Shown status_line;
    bool operator==(const OverlayFrameModel&) const = default;
};

// Reads six of the seven groups, so it takes the whole Workbench.
OverlayFrameModel overlay_frame_model(const Workbench& wb);

}  // namespace lw
