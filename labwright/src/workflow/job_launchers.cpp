// The launchers that act on service jobs: cancellation, the reviewed preflight submission,
// resolving a prior submission and preparing a new reviewed attempt.
#include "core/result_texts.hpp"
#include "workflow/cancel_worker.hpp"
#include "workflow/actions.hpp"
#include "workflow/launchers.hpp"
#include "workflow/preflight_workers.hpp"

namespace lw {

namespace {

constexpr Words read_only_text = "Read-only inspection: service mutations are disabled";
constexpr Words preflight_busy_text = "Another submission or reviewed attempt is still being checked";

// A refusal of a job step: the status line, then a re-render.
void refuse_on_status_line(ConnectionState& connection, Host& host, Shown text) {
    connection.status_line.say(std::move(text));
    host.request_render();
}

// A refusal of a passing moment on the status line: it goes when the moment has passed.
void refuse_on_status_line_until(ConnectionState& connection, Host& host, Shown text, MomentLine::Until until) {
    connection.status_line.refuse_for_now(std::move(text), until);
    host.request_render();
}

// Shown as a passing refusal, since the flag is free again once the step that holds it ends.
void refuse_while_busy(ConnectionState& connection, Host& host) {
    refuse_on_status_line_until(connection, host, preflight_busy_text, MomentLine::Until::step_ends);
}

// Picks the passing or the plain form by whether the refusal carries `until`, as refuse_with does
// for the workflow's status.
void refuse_on_status_line(ConnectionState& connection, Host& host, Refusal refusal) {
    if (refusal.until) return refuse_on_status_line_until(connection, host, std::move(refusal.text), *refusal.until);
    refuse_on_status_line(connection, host, std::move(refusal.text));
}

// A submission's way to its worker, each refusal on the status line: the read-only guard, the
// action row's refusal, the busy claim, then the row's refusal once claimed, which releases the
// claim. The claim when all passed.
std::optional<FlagClaim> claim_submission(Action action, ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow,
                                          const PaneState& panes, const ThreadHandles& handles, Host& host) {
    if (connection.read_only) {
        refuse_on_status_line(connection, host, read_only_text);
        return std::nullopt;
    }
    const RuleView view{connection, job, workflow, panes};
    // Asked before the claim, so a press that the rules refuse never touches the busy flag.
    if (std::optional<Refusal> refused = refusal(action, view)) {
        refuse_on_status_line(connection, host, std::move(*refused));
        return std::nullopt;
    }
    auto claim = FlagClaim::claim(handles.mutation_busy);
    if (!claim) {
        refuse_while_busy(connection, host);
        return std::nullopt;
    }
    // Asked only with the flag held. The claim is released before the refusal is shown, so the
    // next press finds the flag free.
    if (std::optional<Refusal> refused = claimed_refusal(action, view)) {
        claim->release();
        refuse_on_status_line(connection, host, std::move(*refused));
        return std::nullopt;
    }
    // The flag stays claimed on return: the caller has to hand the claim on to its worker.
    return claim;
}

}  // namespace

void cancel_job(ConnectionState& connection, JobWatch& job, const ThreadHandles& handles, const ReviewWorkflow& workflow,
                const PaneState& panes, Host& host) {
    if (connection.read_only) return refuse_on_status_line(connection, host, read_only_text);
    if (refusal(Action::CancelJob, {connection, job, workflow, panes})) return;  // refused without a word
    // Cancellation has a flag of its own, so a job can be cancelled while mutation_busy is held by
    // another step.
    auto claim = FlagClaim::claim(handles.cancel_in_flight);
    if (!claim) return refuse_on_status_line(connection, host, "Cancellation request already in flight");
    if (std::optional<Refusal> refused = claimed_refusal(Action::CancelJob, {connection, job, workflow, panes})) {
        claim->release();
        return refuse_on_status_line(connection, host, std::move(*refused));
    }
    // Set before the worker starts, so the next render already shows the request while the service
    // has yet to answer.
    job.phase = JobPhase::CancelRequested;
    host.request_render();
    // The id is read without a check here, so the CancelJob rules above must refuse whenever there
    // is no current job. Unlike the submissions, this uses worker_link and not takeover_link, as
    // it acts on the job already on view.
    CancelInputs in{worker_link(handles, connection), *claim, *job.current_job_id};
    // start_worker takes a std::function, which needs a copyable body, so the inputs are captured
    // by value; `mutable` lets the body move them on into the worker.
    host.start_worker([in]() mutable { cancel_worker(std::move(in)); });
}

// Claims first and changes the view after, so a refused press leaves the job on view as it was.
// The workspace and the approval reference are dereferenced below without a check: the
// SubmitPreflight rules have to refuse when either is absent.
void on_submit_preflight(ThreadHandles& handles, ConnectionState& connection, JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes, Host& host) {
    auto claim = claim_submission(Action::SubmitPreflight, connection, job, workflow, panes, handles, host);
    if (!claim) return;
    auto approval_ref = approval_ref_setting(connection);
    // Moves the outgoing job to the prior-result line and clears its id before the worker can post
    // anything about the new one.
    show_pending_submission(job, runs, workflow, panes);
    host.request_render();
    PreflightInputs in{takeover_link(handles, connection), *claim, *connection.workspace, *approval_ref};
    host.start_worker([in]() mutable { preflight_submit_worker(std::move(in)); });
}

// Consults no action rules: only read-only inspection and a held busy flag stop it. The job on
// view is not touched here; the worker does the rest with the link and the claim.
void resolve_prior(ThreadHandles& handles, ConnectionState& connection, Host& host) {
    if (connection.read_only) return refuse_on_status_line(connection, host, read_only_text);
    auto claim = FlagClaim::claim(handles.mutation_busy);
    if (!claim) return refuse_while_busy(connection, host);
    connection.status_line.say("Resolving the stored idempotency key against the local service…");
    host.request_render();
    ResolvePriorInputs in{takeover_link(handles, connection), *claim};
    host.start_worker([in]() mutable { resolve_prior_worker(std::move(in)); });
}

// Passes the same checks as a preflight submission but takes the job as const: the job on view
// stays while the worker checks the prior one, and only the status line changes here. As there,
// the rules must ensure that a workspace and an approval reference are present.
void new_reviewed_attempt(ThreadHandles& handles, ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow,
                          const PaneState& panes, Host& host) {
    auto claim = claim_submission(Action::NewReviewedAttempt, connection, job, workflow, panes, handles, host);
    if (!claim) return;
    auto approval_ref = approval_ref_setting(connection);
    connection.status_line.say("Checking prior job and current workspace before a new reviewed attempt…");
    host.request_render();
    PreflightInputs in{takeover_link(handles, connection), *claim, *connection.workspace, *approval_ref};
    host.start_worker([in]() mutable { new_attempt_worker(std::move(in)); });
}

}  // namespace lw
