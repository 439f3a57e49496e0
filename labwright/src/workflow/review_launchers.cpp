// The launchers of the reviewed-change workflow: candidate, proposal, approval, focused check,
// commit and recovery. Refusals and progress go to the workflow status; the guard's read-only
// refusal goes to status_line.

#include <cstdint>

#include "client/review_operations.hpp"
#include "core/result_texts.hpp"
#include "protocol/utf8.hpp"
#include "workflow/launchers.hpp"
#include "workflow/recovery_worker.hpp"
#include "workflow/review_workers.hpp"

namespace lw {


void start_candidate(Workbench& wb, Host& host) {
    if (!wb.connection.workspace) return refuse(wb.workflow, host, "Connect and inspect workspace identity first");
    if (!guard_service_operation(wb, host)) return;
    progress(wb.workflow, host, "Creating or recovering the bounded candidate lease…");
    CandidateInputs in{worker_link(wb), FlagClaim::adopt(wb.handles.mutation_busy), *wb.connection.workspace};
    host.start_worker([in]() mutable { candidate_worker(std::move(in)); });
}

void on_propose_edit(Workbench& wb, Host& host) {
    if (!wb.workflow.current_candidate) return refuse(wb.workflow, host, "Create or recover a candidate first");
    const std::string& text = wb.workflow.editor_input.text;
    if (text == wb.workflow.current_candidate->base_text)
        return refuse(wb.workflow, host, "No edit to propose; the file still matches its base text");
    if (text.size() > max_edited_file_bytes) return refuse(wb.workflow, host, "Edited file exceeds the 32 KiB service limit");
    if (!guard_service_operation(wb, host)) return;
    progress(wb.workflow, host, "Proposing the visible single-file edit; awaiting bounded diff…");
    ProposeInputs in{worker_link(wb), FlagClaim::adopt(wb.handles.mutation_busy), *wb.workflow.current_candidate, text};
    host.start_worker([in]() mutable { propose_worker(std::move(in)); });
}

void approve_edit(Workbench& wb, Host& host) {
    if (!wb.workflow.current_proposal) return refuse(wb.workflow, host, "Propose and inspect the diff first");
    if (wb.panes.pane != Pane::Review) return refuse(wb.workflow, host, "Open the Review pane and inspect the exact diff first");
    std::string reviewer = std::string(utf8::trim_white_space(wb.workflow.reviewer_input.text));
    std::string rationale = std::string(utf8::trim_white_space(wb.workflow.rationale_input.text));
    if (auto valid = validate_review_text(reviewer, rationale); !valid)
        return refuse(wb.workflow, host, "Patch review input blocked before saving a key: " + utf8::isolated(valid.error().display()));
    if (!guard_service_operation(wb, host)) return;
    progress(wb.workflow, host, "Requesting a one-use grant for the displayed patch digest…");
    ApproveInputs in{worker_link(wb), FlagClaim::adopt(wb.handles.mutation_busy), *wb.workflow.current_proposal, std::move(reviewer),
                     std::move(rationale)};
    host.start_worker([in]() mutable { approve_worker(std::move(in)); });
}

void run_focused_check(Workbench& wb, Host& host) {
    if (is_active_status(wb.job.phase))
        return refuse(wb.workflow, host, "Wait for the active service job or reconnect before another check");
    if (!wb.workflow.current_proposal || !wb.workflow.current_approval)
        return refuse(wb.workflow, host, "An explicit reviewed approval is required before focused check");
    if (!wb.workflow.current_approval->grant_available)
        return refuse(wb.workflow, host, "Approval grant is unavailable; do not start a new check");
    if (!guard_service_operation(wb, host)) return;
    wb.workflow.status = "Submitting the one-use approved focused check…";
    show_pending_submission(wb);
    host.request_render();
    FocusedCheckInputs in{worker_link(wb), FlagClaim::adopt(wb.handles.mutation_busy), *wb.workflow.current_proposal,
                          *wb.workflow.current_approval};
    host.start_worker([in]() mutable { focused_check_worker(std::move(in)); });
}

void commit_reviewed(Workbench& wb, Host& host) {
    if (!wb.workflow.current_candidate || !wb.workflow.current_proposal || !wb.job.current_job_id)
        return refuse(wb.workflow, host, "Candidate, proposal and focused job are required");
    if (!wb.workflow.focused_check_passed || wb.job.phase != JobPhase::Succeeded)
        return refuse(wb.workflow, host, "Focused check must pass with applied mutation and verified cleanup before commit");
    if (!guard_service_operation(wb, host)) return;
    progress(wb.workflow, host, "Committing only the reviewed candidate file; source landing stays separate…");
    CommitInputs in{worker_link(wb), FlagClaim::adopt(wb.handles.mutation_busy), *wb.job.current_job_id, *wb.workflow.current_candidate,
                    *wb.workflow.current_proposal};
    host.start_worker([in]() mutable { commit_worker(std::move(in)); });
}

void recover_workflow(Workbench& wb, Host& host) {
    if (!wb.connection.workspace) return refuse(wb.workflow, host, "Connect and review workspace identity before recovery");
    if (!guard_service_operation(wb, host)) return;
    progress(wb.workflow, host, "Replaying only saved operation keys; no new candidate or grant requested…");
    RecoveryInputs in{worker_link(wb), FlagClaim::adopt(wb.handles.mutation_busy), *wb.connection.workspace};
    host.start_worker([in]() mutable { recovery_worker(std::move(in)); });
}

}  // namespace lw
