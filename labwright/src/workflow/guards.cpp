// The checks and view steps that several launchers share.
#include "workflow/launchers.hpp"

#include "workflow/actions.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {

// Only reports: the caller still has to return by itself after it.
void refuse(ReviewWorkflow& workflow, Host& host, Shown text) {
    workflow.status.say(std::move(text));
    host.request_render();
}

// Takes the same steps as refuse, so a progress text replaces what the status showed; the separate
// name tells the reader of a call that work goes on.
void progress(ReviewWorkflow& workflow, Host& host, Shown text) { refuse(workflow, host, std::move(text)); }

void refuse_until(ReviewWorkflow& workflow, Host& host, Shown text, MomentLine::Until until) {
    workflow.status.refuse_for_now(std::move(text), until);
    host.request_render();
}

namespace {

// True means that a refusal was reported and the caller must stop. A refusal that carries `until`
// is shown as a passing one, the others as plain status text.
bool refuse_with(std::optional<Refusal> refusal, ReviewWorkflow& workflow, Host& host) {
    if (!refusal) return false;
    if (refusal->until) refuse_until(workflow, host, std::move(refusal->text), *refusal->until);
    else refuse(workflow, host, std::move(refusal->text));
    return true;
}

}  // namespace

bool refused(Action action, const RuleView& view, ReviewWorkflow& workflow, Host& host) {
    return refuse_with(refusal(action, view), workflow, host);
}

// The caller must already hold the claim. On a refusal the claim is released before the text is
// shown; when false comes back, the claim is still the caller's.
bool refused_once_claimed(Action action, const RuleView& view, ReviewWorkflow& workflow, FlagClaim& claim, Host& host) {
    std::optional<Refusal> refusal = claimed_refusal(action, view);
    if (!refusal) return false;
    claim.release();
    return refuse_with(std::move(refusal), workflow, host);
}

// Gives `waiting` back unless the acknowledgment is unresolved and no job id is known. Only then
// does the text point to key recovery, with `before` as the end of its sentence.
Shown active_job_refusal(const JobWatch& job, Shown waiting, const Shown& before) {
    if (job.phase != JobPhase::AcknowledgmentUnresolved || job.current_job_id) return waiting;
    return "Acknowledgment unresolved: recover the saved key (Recovery → Recover saved keys) " + before;
}

// On true, mutation_busy is left set and the caller must take it over, or later operations are
// refused as in flight. On false, this call leaves no flag set and the reason has been shown.
bool guard_service_operation(Action action, ConnectionState& connection, ReviewWorkflow& workflow, const JobWatch& job, const PaneState& panes,
                             const ThreadHandles& handles, Host& host) {
    if (connection.read_only) {
        connection.status_line.say("Read-only inspection: service mutations are disabled");
        host.request_render();
        return false;
    }
    bool expected = false;
    // Test and set are one atomic step, so two callers can't both find the flag free.
    if (!handles.mutation_busy->compare_exchange_strong(expected, true)) {
        refuse_until(workflow, host, "Another service/cache operation is in flight", MomentLine::Until::step_ends);
        return false;
    }
    // The caller adopts the flag when this passes, so a refusal here gives it back itself.
    if (refuse_with(claimed_refusal(action, {connection, job, workflow, panes}), workflow, host)) {
        handles.mutation_busy->store(false);
        return false;
    }
    return true;
}

void show_pending_submission(JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes) {
    if (job.current_job_id) {
        // The outgoing job stays visible as the prior-result line.
        runs.selected_job_line = prior_job_line(job);
        // Cleared only after prior_job_line has been given the job with its id still in place.
        job.current_job_id.reset();
    }
    job.phase = JobPhase::Submitting;
    // The new attempt has no job id yet, so there is nothing a cancellation could name.
    job.can_cancel = false;
    job.ownership = Ownership::AwaitingAcknowledgment;
    forget_job_on_view(job, workflow, panes, "No result for this new attempt yet", "new job identity pending service acknowledgment");
}

}  // namespace lw
