#include "workflow/keyed_refusals.hpp"

#include "records/refusal_code.hpp"
#include "workflow/retire_worker.hpp"
#include "workflow/worker_frame.hpp"
#include "workflow/write_ahead.hpp"

namespace lw {

RefusalKind refusal_kind(KeyedStep step, const ServiceError& refusal) {
    if (refusal.retryable) return RefusalKind::Retryable;
    const std::optional<RefusalCode> code = RefusalWord(refusal.code).value();
    switch (step) {
    case KeyedStep::Proposal:
        if (code == RefusalCode::InvalidEdit) return RefusalKind::Mendable;
        break;
    case KeyedStep::PatchApproval:
    case KeyedStep::CanonicalApproval:
    case KeyedStep::PairedApproval:
        if (code == RefusalCode::ReviewerNotAuthorized) return RefusalKind::Mendable;
        break;
    case KeyedStep::Candidate:
    case KeyedStep::FocusedCheck:
    case KeyedStep::Commit:
    case KeyedStep::Preparation:
    case KeyedStep::CanonicalRun:
    case KeyedStep::PairedRun: break;
    }
    // A source, environment or approval that moved on, a record the service does not know, and
    // every code no step knows a mend for: sending the key again gets the same answer.
    return RefusalKind::ForGood;
}

RefusalKind refusal_kind_in(const WorkflowCache& cache, KeyedStep step, const ServiceError& refusal) {
    const RefusalKind kind = refusal_kind(step, refusal);
    if (kind != RefusalKind::Mendable) return kind;
    const auto steps = saved_steps(cache);
    const auto at = static_cast<std::size_t>(step);
    if (*steps[at].answer) return RefusalKind::ForGood;
    for (std::size_t later = at + 1; later < steps.size(); ++later)
        if (steps[later].key) return RefusalKind::ForGood;
    return kind;
}

std::optional<KeyedStep> step_holding(const WorkflowCache& cache, const std::string& key) {
    const auto steps = saved_steps(cache);
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].key == key) return static_cast<KeyedStep>(i);
    return std::nullopt;
}

Shown refusal_way_on(KeyedStep step, RefusalKind kind) {
    if (kind == RefusalKind::Retryable) return Shown();
    if (kind == RefusalKind::ForGood) return retire_then_create;
    switch (step) {
    case KeyedStep::Proposal: return "change the edit, then Propose edit again";
    case KeyedStep::PatchApproval: return "enter another reviewer, then Approve exact patch again";
    case KeyedStep::CanonicalApproval: return "enter another reviewer, then Approve canonical again";
    case KeyedStep::PairedApproval: return "enter another reviewer, then Approve paired run again";
    default: return retire_then_create;  // not reached: no other step has a mendable refusal
    }
}

Shown keyed_failure_text(const Shown& head, KeyedStep step, const ClientError& error) {
    const Shown way_on = error.service ? refusal_way_on(step, refusal_kind(step, *error.service)) : Shown();
    return head + (way_on.empty() ? Shown() : way_on + "; ") + error_text(error);
}

ClientError pending_request_refusal(std::string_view why) {
    return step_refusal("Recover saved keys to finish the saved request, or Retire saved change, then Create candidate; " +
                        std::string(why));
}

ClientError answered_request_refusal(std::string_view to_do, std::string_view holds, const std::string& id) {
    return step_refusal("Retire saved change, then Create candidate " + std::string(to_do) + "; " + std::string(holds) + id);
}

ClientError other_input_refusal(const std::optional<std::string>& answer, const OtherInputTexts& texts) {
    return answer ? answered_request_refusal(texts.to_do, texts.holds, *answer) : pending_request_refusal(texts.pending_why);
}

ClientError bound_elsewhere_refusal() {
    return step_refusal(std::string(retire_then_create.view()) + "; the prior candidate is bound to another source/environment");
}

Result<void> settle_refused_key(WorkflowCache& cache, KeyedStep step, std::optional<std::string>& key, bool same_input) {
    if (!key) return {};
    std::optional<ServiceError> kept = key_refused(cache, *key);
    if (!kept) return {};
    const RefusalKind kind = refusal_kind_in(cache, step, *kept);
    if (kind == RefusalKind::Mendable && !same_input && supersede_refused_key(cache, key)) return {};
    // A refusal its code calls mendable, where no mend reaches any more, names the retirement.
    if (kind != refusal_kind(step, *kept))
        return step_refusal(std::string(retire_then_create.view()) + "; " + kept->code + ": " + kept->message);
    return ClientError::refusal(std::move(*kept));
}

}  // namespace lw
