// The launchers of the reviewed-change workflow: candidate, proposal, approval, focused check,
// commit and recovery. Refusals and progress go to the workflow status; the guard's read-only
// refusal goes to status_line.

#include <cstdint>

#include "client/review_operations.hpp"
#include "core/result_texts.hpp"
#include "protocol/utf8.hpp"
#include "workflow/actions.hpp"
#include "workflow/launchers.hpp"
#include "workflow/recovery_worker.hpp"
#include "workflow/retire_worker.hpp"
#include "workflow/review_workers.hpp"

namespace lw {


// Turns a press on a reviewed-change action into a background worker run. Each launcher passes two
// checks in the same order, refused and then guard_service_operation, and returns with no worker
// started if either stops it. Past them it reports progress, gathers what the worker needs into an
// inputs struct and hands that to host.start_worker. The flag claim travels inside the struct, so
// the busy state outlasts the launcher. Optionals are dereferenced here without a test of their
// own, so the checks must keep ruling out empty ones.
void start_candidate(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                     PaneState& panes, Host& host) {
    if (refused(Action::StartCandidate, {connection, job, workflow, panes}, workflow, host)) return;
    if (!guard_service_operation(Action::StartCandidate, connection, workflow, job, panes, handles, host)) return;
    progress(workflow, host, "Creating or recovering the bounded candidate lease…");
    // Comes after both checks, so a refused press leaves no page answer asked for.
    ask(panes.mover, PageAnswer::Candidate);
    // candidate_worker opens the workspace afresh and refuses if it no longer matches the identity
    // passed here, so a candidate is not created against a source that moved on after the press.
    CandidateInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *connection.workspace};
    // The lambda must be mutable: in a const closure std::move would yield a const value, and the
    // inputs would be copied instead of moved. It can run only once, as the call leaves them moved
    // from.
    host.start_worker([in]() mutable { candidate_worker(std::move(in)); });
}

void on_propose_edit(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                     PaneState& panes, Host& host) {
    if (refused(Action::ProposeEdit, {connection, job, workflow, panes}, workflow, host)) return;
    const std::string& text = workflow.editor_input.text;
    if (!guard_service_operation(Action::ProposeEdit, connection, workflow, job, panes, handles, host)) return;
    progress(workflow, host, "Proposing the visible single-file edit; awaiting bounded diff…");
    ask(panes.mover, PageAnswer::Proposal);
    // The text goes on untrimmed. propose_worker compares it exactly with the saved one, so a
    // single added space already counts as another edit.
    ProposeInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_candidate, text};
    host.start_worker([in]() mutable { propose_worker(std::move(in)); });
}

void approve_edit(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                  const PaneState& panes, Host& host) {
    if (refused(Action::ApproveEdit, {connection, job, workflow, panes}, workflow, host)) return;
    // Both fields are trimmed before approve_worker compares them with the saved review: "Ana "
    // and "Ana" are the same reviewer and can replay the saved key.
    std::string reviewer = std::string(utf8::trim_white_space(workflow.reviewer_input.text));
    std::string rationale = std::string(utf8::trim_white_space(workflow.rationale_input.text));
    if (!guard_service_operation(Action::ApproveEdit, connection, workflow, job, panes, handles, host)) return;
    progress(workflow, host, "Requesting a one-use grant for the displayed patch digest…");
    ApproveInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_proposal, std::move(reviewer),
                     std::move(rationale)};
    host.start_worker([in]() mutable { approve_worker(std::move(in)); });
}

void run_focused_check(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes, Host& host) {
    if (refused(Action::RunFocused, {connection, job, workflow, panes}, workflow, host)) return;
    if (!guard_service_operation(Action::RunFocused, connection, workflow, job, panes, handles, host)) return;
    progress(workflow, host, "Submitting the one-use approved focused check…");
    // Runs before the inputs are built, so it must leave current_proposal and current_approval
    // set: both are dereferenced just below.
    show_pending_submission(job, runs, workflow, panes);
    FocusedCheckInputs in{takeover_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *workflow.current_proposal,
                          *workflow.current_approval};
    host.start_worker([in]() mutable { focused_check_worker(std::move(in)); });
}

void commit_reviewed(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                     const PaneState& panes, Host& host) {
    if (refused(Action::CommitReviewed, {connection, job, workflow, panes}, workflow, host)) return;
    if (!guard_service_operation(Action::CommitReviewed, connection, workflow, job, panes, handles, host)) return;
    progress(workflow, host, "Committing only the reviewed candidate file; source landing stays separate…");
    // Only the job's id is passed on. commit_worker reads the job again and applies the commit
    // gates to that fresh result, not to the one on display.
    CommitInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *job.current_job_id, *workflow.current_candidate,
                    *workflow.current_proposal};
    host.start_worker([in]() mutable { commit_worker(std::move(in)); });
}

void recover_workflow(ThreadHandles& handles, ConnectionState& connection, ReviewWorkflow& workflow, const JobWatch& job,
                      PaneState& panes, Host& host) {
    if (refused(Action::RecoverWorkflow, {connection, job, workflow, panes}, workflow, host)) return;
    if (!guard_service_operation(Action::RecoverWorkflow, connection, workflow, job, panes, handles, host)) return;
    progress(workflow, host, "Replaying only saved operation keys; no new candidate or grant requested…");
    // Its stages answer as the candidate, the proposal and the plan do.
    for (const PageAnswer answer : {PageAnswer::Candidate, PageAnswer::Proposal, PageAnswer::Plan}) ask(panes.mover, answer);
    // The last input is true only for a submission whose acknowledgment is unresolved and that has
    // no job id yet; with an id known it is false, whatever the phase.
    RecoveryInputs in{takeover_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), *connection.workspace,
                      job.phase == JobPhase::AcknowledgmentUnresolved && !job.current_job_id};
    host.start_worker([in]() mutable { recovery_worker(std::move(in)); });
}

void retire_workflow(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, const JobWatch& job,
                     const PaneState& panes, Host& host) {
    if (refused(Action::RetireWorkflow, {connection, job, workflow, panes}, workflow, host)) return;
    if (!guard_service_operation(Action::RetireWorkflow, connection, workflow, job, panes, handles, host)) return;
    std::optional<WorkflowCache> confirmed;
    std::optional<CacheFileIdentity> confirmed_unreadable;
    // The pending question is part of the workflow status, which progress writes to below, so its
    // content is copied out first. With no question pending both optionals stay empty, and the
    // worker gets a first press.
    if (const RetirementQuestion* asked = workflow.status.asked()) {
        // At most one of the two is set: a question about an unreadable file carries that file's
        // identity, any other the record it asked about.
        if (asked->unreadable) confirmed_unreadable = asked->unreadable;
        else confirmed = asked->record;
    }
    progress(workflow, host,
             confirmed || confirmed_unreadable ? Shown("Retiring the confirmed saved change…")
                                               : Shown("Checking that nothing of the saved change is in flight…"));
    // Stays empty when no candidate is shown, which keeps "nothing on view" distinct from any real
    // id.
    std::optional<std::string> on_view;
    if (workflow.current_candidate) on_view = workflow.current_candidate->candidate_id;
    RetireInputs in{worker_link(handles, connection), FlagClaim::adopt(handles.mutation_busy), std::move(confirmed),
                    confirmed_unreadable, *connection.workspace, std::move(on_view)};
    host.start_worker([in]() mutable { retire_worker(std::move(in)); });
}

}  // namespace lw
