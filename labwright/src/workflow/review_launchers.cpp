// The launchers of the reviewed-change workflow: candidate, proposal, approval, focused check,
// commit and recovery. Refusals and progress go to the workflow status; the guard's read-only
// refusal goes to status_line.

#include <cstdint>

#include "client/review_operations.hpp"
#include "protocol/display_text.hpp"
#include "core/result_texts.hpp"
#include "protocol/utf8.hpp"
#include "workflow/launchers.hpp"
#include "workflow/recovery_worker.hpp"
#include "workflow/review_workers.hpp"

namespace lw {


void start_candidate(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, Host& host) {
    if (!connection.workspace) return refuse(workflow, host, "Connect and inspect workspace identity first");
    if (!guard_service_operation(connection, workflow, handles, host)) return;
    progress(workflow, host, "Creating or recovering the bounded candidate lease…");
    CandidateInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *connection.workspace};
    host.start_worker([in]() mutable { candidate_worker(std::move(in)); });
}

void on_propose_edit(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, Host& host) {
    if (!workflow.current_candidate) return refuse(workflow, host, "Create or recover a candidate first");
    const std::string& text = workflow.editor_input.text;
    if (text == workflow.current_candidate->base_text)
        return refuse(workflow, host, "No edit to propose; the file still matches its base text");
    if (text.size() > max_edited_file_bytes) return refuse(workflow, host, "Edited file exceeds the 32 KiB service limit");
    if (!guard_service_operation(connection, workflow, handles, host)) return;
    progress(workflow, host, "Proposing the visible single-file edit; awaiting bounded diff…");
    ProposeInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_candidate, text};
    host.start_worker([in]() mutable { propose_worker(std::move(in)); });
}

void approve_edit(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const PaneState& panes,
                  Host& host) {
    if (!workflow.current_proposal) return refuse(workflow, host, "Propose and inspect the diff first");
    if (panes.pane != Pane::Review) return refuse(workflow, host, "Open the Review pane and inspect the exact diff first");
    std::string reviewer = std::string(utf8::trim_white_space(workflow.reviewer_input.text));
    std::string rationale = std::string(utf8::trim_white_space(workflow.rationale_input.text));
    if (auto valid = validate_review_text(reviewer, rationale); !valid)
        return refuse(workflow, host, "Patch review input blocked before saving a key: " + display_value(valid.error().display()));
    if (!guard_service_operation(connection, workflow, handles, host)) return;
    progress(workflow, host, "Requesting a one-use grant for the displayed patch digest…");
    ApproveInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_proposal, std::move(reviewer),
                     std::move(rationale)};
    host.start_worker([in]() mutable { approve_worker(std::move(in)); });
}

void run_focused_check(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes, Host& host) {
    if (is_active_status(job.phase))
        return refuse_until(workflow, host,
                            active_job_refusal(job, "Wait for the active service job or reconnect before another check",
                                               "before another check"),
                            PassingRefusal::Until::job_settles);
    if (!workflow.current_proposal || !workflow.current_approval)
        return refuse(workflow, host, "An explicit reviewed approval is required before focused check");
    if (!workflow.current_approval->grant_available)
        return refuse(workflow, host, "Approval grant is unavailable; do not start a new check");
    if (!guard_service_operation(connection, workflow, handles, host)) return;
    workflow.status = "Submitting the one-use approved focused check…";
    show_pending_submission(job, runs, workflow, panes);
    host.request_render();
    FocusedCheckInputs in{takeover_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_proposal,
                          *workflow.current_approval};
    host.start_worker([in]() mutable { focused_check_worker(std::move(in)); });
}

void commit_reviewed(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                     Host& host) {
    if (!workflow.current_candidate || !workflow.current_proposal || !job.current_job_id)
        return refuse(workflow, host, "Candidate, proposal and focused job are required");
    if (!workflow.focused_check_passed || job.phase != JobPhase::Succeeded)
        return refuse(workflow, host, "Focused check must pass with applied mutation and verified cleanup before commit");
    if (!guard_service_operation(connection, workflow, handles, host)) return;
    progress(workflow, host, "Committing only the reviewed candidate file; source landing stays separate…");
    CommitInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *job.current_job_id, *workflow.current_candidate,
                    *workflow.current_proposal};
    host.start_worker([in]() mutable { commit_worker(std::move(in)); });
}

void recover_workflow(ThreadHandles& handles, ConnectionState& connection, ReviewWorkflow& workflow, Host& host) {
    if (!connection.workspace) return refuse(workflow, host, "Connect and review workspace identity before recovery");
    if (!guard_service_operation(connection, workflow, handles, host)) return;
    progress(workflow, host, "Replaying only saved operation keys; no new candidate or grant requested…");
    RecoveryInputs in{takeover_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *connection.workspace};
    host.start_worker([in]() mutable { recovery_worker(std::move(in)); });
}

}  // namespace lw
