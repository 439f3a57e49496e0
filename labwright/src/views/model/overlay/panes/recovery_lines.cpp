/*
 * Compares the saved submission and the saved workflow with the workspace and job of now, and
 * writes the outcome as lines with one next step for the submission. The longer recovery_lines
 * takes plain values and does the comparing; the shorter one gathers those values from the
 * application's state, calls it, and inserts the workflow status after the heading. The submission
 * and the workflow are judged separately, so one may match the current workspace while the other
 * does not. A missing record gets an "unreported" line instead of being left out.
 */
#include "views/model/overlay/panes/recovery_lines.hpp"

#include "core/visible_text.hpp"


namespace lw {
namespace {

bool identity_matches(const std::string& context_id, const std::string& source_hash, const std::string& environment_hash,
                      const std::optional<Workspace>& workspace) {
    // All three parts must agree, and without a workspace nothing matches. One changed hash is
    // enough to make the saved identity count as changed.
    return workspace && context_id == workspace->context_id && source_hash == workspace->source_hash &&
           environment_hash == workspace->environment_hash;
}

Shown match_word(bool matches) { return matches ? Shown("matches") : Shown("changed/unavailable"); }

}  // namespace

bool workflow_needs_replay(const WorkflowCache& w) {
    // A key the service refused for good holds that refusal as its answer: nothing to replay.
    for (const SavedStep& step : saved_steps(w))
        if (step.key && !*step.answer && !kept_refusal(w, step)) return true;
    return false;
}

std::vector<Shown> recovery_lines(const std::optional<Pending>& pending,
                                        const std::optional<WorkflowCache>& workflow,
                                        const std::optional<Workspace>& workspace,
                                        const std::optional<std::string>& current_job_id,
                                        const Shown& job_phase, std::string_view job_ownership,
                                        bool owned_active_job) {
    std::vector<Shown> lines{"RECOVERY · saved identities and allowed next action"};
    if (!pending) {
        lines.emplace_back("Pending submission: unreported");
    } else {
        const Pending& p = *pending;
        const bool identity = identity_matches(p.context_id, p.source_hash, p.environment_hash, workspace);
        // Both ids must be present, so two absent ids don't count as the same job.
        const bool job_matches = p.job_id && current_job_id && *p.job_id == *current_job_id;
        lines.push_back("Pending key " + display_value(p.idempotency_key) + " · job " +
                        (p.job_id ? display_value(*p.job_id) : Shown("unresolved ACK")) + " · context " +
                        display_value(p.context_id) + " · identity " + match_word(identity));
        // The phase and ownership passed in describe the current job. They are shown for the
        // pending submission only when it is that same job; otherwise another job's state would
        // appear under this key.
        const Shown unmatched = "unreported (select saved job)";
        lines.push_back("Ownership " + (job_matches ? display_value(job_ownership) : unmatched) + " · state " +
                        (job_matches ? job_phase : unmatched) + " · cancel " +
                        (job_matches && owned_active_job ? Shown("true") : Shown("false")) + " · refusal " +
                        (p.definitive_refusal ? display_value(*p.definitive_refusal) : Shown("none reported")));
        // The first obstacle decides, so the order matters. A changed identity comes before
        // everything else, then a submission without a job id, then a saved job that isn't the
        // current one. Cancelling is offered only once all three are cleared and the job is owned
        // and active: a matching identity with no job id leads to resolving the ACK, even while
        // another owned job is running.
        const Shown next = !identity          ? Shown("inspect prior identity; review and reapprove in current context")
                           : !p.job_id        ? Shown("resolve prior ACK with saved key before new attempt")
                           : !job_matches     ? Shown("select saved job and inspect ownership before any cancellation")
                           : owned_active_job ? Shown("inspect or explicitly cancel owned job")
                                              : Shown("inspect job; new reviewed attempt only after prior resolution");
        lines.push_back("Next: " + next);
    }
    if (!workflow) {
        lines.emplace_back("Workflow cache: unreported");
        // Everything below reads the workflow, so the list ends here without one; the pending
        // lines above are kept.
        return lines;
    }
    const WorkflowCache& w = *workflow;
    const auto shown = [](const std::optional<std::string>& value) {
        return value ? display_value(*value) : Shown("unreported");
    };
    lines.push_back("Workflow create key " + display_value(w.create_key) + " · candidate " + shown(w.candidate_id) +
                    " · proposal " + shown(w.proposal_id) + " · job " + shown(w.job_id));
    // The identity here is the workflow's own, compared afresh, because it may have been saved
    // under a different context than the pending submission.
    lines.push_back("Workflow context " + display_value(w.context_id) + " · identity " +
                    match_word(identity_matches(w.context_id, w.source_hash, w.environment_hash, workspace)) +
                    " · cleanup inspect each saved job's service ownership · reconcile " +
                    (workflow_needs_replay(w) ? Shown("saved-key replay required") : Shown("no unresolved saved mutation")));
    lines.emplace_back("Saved approval references are historical only; use service grant checks for any action.");
    // Every saved key whole: the texts that must stay short name a key by its last characters.
    for (const SavedStep& step : saved_steps(w)) {
        // A step without a key has nothing to replay or to name, so it gets no line.
        if (!step.key) continue;
        const std::optional<ServiceError> refused = kept_refusal(w, step);
        // An answer is tested before a refusal, and "no answer yet" is what remains. That last
        // state is the one for which workflow_needs_replay returns true, so the reconcile text
        // above and these lines agree.
        lines.push_back("Saved " + Shown(step.name) + " key " + display_value(*step.key) + " · " +
                        (*step.answer    ? Shown("answered")
                         : refused       ? "refused for good: " + display_value(refused->code)
                                         : Shown("no answer yet")));
    }
    return lines;
}

std::vector<Shown> recovery_lines(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow) {
    // The called overload starts its list with the heading in every case, so the insertion at
    // index 1 below is within bounds even when neither record exists. With the status in, the
    // pending line moves from index 1 to index 2.
    std::vector<Shown> lines = recovery_lines(workflow.pending_state, workflow.state, connection.workspace, job.current_job_id,
                                              job_phase_word(job.phase), job.ownership.text(), is_owned_active_job(job));
    // The workflow status whole, under the heading: the status line shows its first 150
    // characters, and a refusal's why may come after them. The pane breaks it into rows as wide
    // as it paints.
    lines.insert(lines.begin() + recovery_status_line, "Workflow status: " + workflow.status.text());
    return lines;
}

}  // namespace lw
