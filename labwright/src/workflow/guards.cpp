// The checks and view steps that several launchers share.
#include "workflow/launchers.hpp"
#include "protocol/utf8.hpp"

namespace lw {

void refuse(ReviewWorkflow& workflow, Host& host, std::string text) {
    workflow.workflow_status = std::move(text);
    host.request_render();
}

void progress(ReviewWorkflow& workflow, Host& host, std::string text) { refuse(workflow, host, std::move(text)); }

bool guard_service_operation(Workbench& wb, Host& host) {
    if (wb.read_only) {
        wb.status_line = "Read-only inspection: service mutations are disabled";
        host.request_render();
        return false;
    }
    bool expected = false;
    if (wb.mutation_busy->compare_exchange_strong(expected, true)) return true;
    refuse(wb, host, "Another service/cache operation is in flight");
    return false;
}

void show_pending_submission(Workbench& wb) {
    if (wb.current_job_id) {
        // The outgoing job stays visible as the prior-result line.
        wb.selected_job_line = "job " + utf8::isolated(*wb.current_job_id) + " · " + wb.job_identity_line + " · " + wb.job_result_text;
        wb.current_job_id.reset();
    }
    wb.job_phase = JobPhase::Submitting;
    wb.job_owned = false;
    wb.job_ownership = Ownership::AwaitingAcknowledgment;
    wb.job_identity_line = "new job identity pending service acknowledgment";
    wb.job_workspace.reset();
    wb.service_log_lines.clear();
    wb.evicted_line_count = 0;
    wb.job_result_text = "No result for this new attempt yet";
    wb.paired_notice.reset();
    wb.result_json_lines.clear();
    wb.selected_result.reset();
    clear_arm_and_artifact_selection(wb);
    wb.focused_check_passed = false;
}


}  // namespace lw
