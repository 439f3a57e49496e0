// The checks and view steps that several launchers share.
#include "workflow/launchers.hpp"
#include "protocol/utf8.hpp"

namespace lw {

void refuse(ReviewWorkflow& workflow, Host& host, std::string text) {
    workflow.status = std::move(text);
    host.request_render();
}

void progress(ReviewWorkflow& workflow, Host& host, std::string text) { refuse(workflow, host, std::move(text)); }

bool guard_service_operation(Workbench& wb, Host& host) {
    if (wb.connection.read_only) {
        wb.connection.status_line = "Read-only inspection: service mutations are disabled";
        host.request_render();
        return false;
    }
    bool expected = false;
    if (wb.handles.mutation_busy->compare_exchange_strong(expected, true)) return true;
    refuse(wb.workflow, host, "Another service/cache operation is in flight");
    return false;
}

void show_pending_submission(Workbench& wb) {
    if (wb.job.current_job_id) {
        // The outgoing job stays visible as the prior-result line.
        wb.runs.selected_job_line = "job " + utf8::isolated(*wb.job.current_job_id) + " · " + wb.job.identity_line + " · " + wb.job.result_text;
        wb.job.current_job_id.reset();
    }
    wb.job.phase = JobPhase::Submitting;
    wb.job.owned = false;
    wb.job.ownership = Ownership::AwaitingAcknowledgment;
    wb.job.identity_line = "new job identity pending service acknowledgment";
    wb.job.workspace.reset();
    wb.job.service_log_lines.clear();
    wb.job.evicted_line_count = 0;
    wb.job.result_text = "No result for this new attempt yet";
    wb.job.paired_notice.reset();
    wb.job.result_json_lines.clear();
    wb.job.selected_result.reset();
    clear_arm_and_artifact_selection(wb.panes);
    wb.workflow.focused_check_passed = false;
}


}  // namespace lw
