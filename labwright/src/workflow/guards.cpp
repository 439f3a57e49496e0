// The checks and view steps that several launchers share.
#include "workflow/launchers.hpp"

#include "workflow/actions.hpp"

namespace lw {

void refuse(ReviewWorkflow& workflow, Host& host, std::string text) {
    workflow.status = std::move(text);
    host.request_render();
}

void progress(ReviewWorkflow& workflow, Host& host, std::string text) { refuse(workflow, host, std::move(text)); }

void refuse_until(ReviewWorkflow& workflow, Host& host, std::string text, MomentLine::Until until) {
    refuse_for_now(workflow.status, workflow.status_moment, std::move(text), until);
    host.request_render();
}

bool refused(Action action, const RuleView& view, ReviewWorkflow& workflow, Host& host) {
    std::optional<Refusal> refusal = lw::refusal(action, view);
    if (!refusal) return false;
    if (refusal->until) refuse_until(workflow, host, std::move(refusal->text), *refusal->until);
    else refuse(workflow, host, std::move(refusal->text));
    return true;
}

std::string active_job_refusal(const JobWatch& job, std::string waiting, std::string_view before) {
    if (job.phase != JobPhase::AcknowledgmentUnresolved || job.current_job_id) return waiting;
    return "Acknowledgment unresolved: recover the saved key (Recovery → Recover saved keys) " + std::string(before);
}

bool guard_service_operation(ConnectionState& connection, ReviewWorkflow& workflow, const ThreadHandles& handles, Host& host) {
    if (connection.read_only) {
        connection.status_line = "Read-only inspection: service mutations are disabled";
        host.request_render();
        return false;
    }
    bool expected = false;
    if (handles.mutation_busy->compare_exchange_strong(expected, true)) return true;
    refuse_until(workflow, host, "Another service/cache operation is in flight", MomentLine::Until::step_ends);
    return false;
}

void show_pending_submission(JobWatch& job, RunsHistory& runs, ReviewWorkflow& workflow, PaneState& panes) {
    if (job.current_job_id) {
        // The outgoing job stays visible as the prior-result line.
        runs.selected_job_line = prior_job_line(job);
        job.current_job_id.reset();
    }
    job.phase = JobPhase::Submitting;
    job.can_cancel = false;
    job.ownership = Ownership::AwaitingAcknowledgment;
    forget_job_on_view(job, workflow, panes, "No result for this new attempt yet", "new job identity pending service acknowledgment");
}

}  // namespace lw
