/*
 * Assembles the result pane from the retained result and the window's own state: headline, summary
 * and explanation come from the selected result, while the scrolling list joins the job's JSON
 * lines with the UI status lines.
 */
#include "views/model/overlay/panes/service_result.hpp"

#include "core/message_queue.hpp"
#include "core/result_texts.hpp"
#include "core/visible_text.hpp"
#include "views/model/overlay/status_lines.hpp"

namespace lw {

ServiceResultModel service_result_model(const ConnectionState& connection, const JobWatch& job, const RunsHistory& runs, const ReviewWorkflow& workflow, bool owned_active_job, std::uint64_t lost_lines) {
    ServiceResultModel m;
    const ResultSummary summary = result_summary(job.selected_result);
    m.headline = Shown(summary.title);
    m.summary = Shown(summary.line);
    m.explanation = result_explanation_lines(job.selected_result);
    m.lines.reserve(job.result_json_lines.size() + 11);
    m.lines.assign(job.result_json_lines.begin(), job.result_json_lines.end());
    // Each status line is moved out of the temporary vector, which lives until the loop ends.
    for (Shown& line : ui_status_lines(connection, job, runs, workflow, owned_active_job, lost_lines)) m.lines.push_back(std::move(line));
    // Measured after both groups are in, since a status line can be wider than any JSON line.
    m.width_row = widest_line_index(m.lines);
    return m;
}

ServiceResultModel service_result_model(const ConnectionState& connection, const JobWatch& job, const RunsHistory& runs, const ReviewWorkflow& workflow) {
    return service_result_model(connection, job, runs, workflow, is_owned_active_job(job), lost_event_lines.load());
}

}  // namespace lw
