/*
 * Turns a service's refusal into a decision and the words shown for it. refusal_kind judges by the
 * step's table row and the refusal's code alone; refusal_kind_in narrows that by what the cache
 * already holds, and refusal_way_on maps the kind to a text. settle_refused_key works on a key
 * saved earlier, check_refusal_room on a key the cache must already hold. Both return an empty
 * Result to let the caller go on, or the error to show instead.
 */
#include "workflow/keyed_refusals.hpp"

#include "client/cache_files.hpp"
#include "protocol/number_text.hpp"
#include "records/refusal_code.hpp"
#include "workflow/retire_worker.hpp"
#include "workflow/worker_frame.hpp"
#include "workflow/write_ahead.hpp"

namespace lw {

RefusalKind refusal_kind(KeyedStep step, const ServiceError& refusal) {
    // Tested before the row, so a retryable refusal stays Retryable even when its code is the
    // row's mend code.
    if (refusal.retryable) return RefusalKind::Retryable;
    const KeyedStepRow& row = row_of(keyed_step_rows, step);
    // A source, environment or approval that moved on, a record the service does not know, and
    // every code the step's row names no mend for: sending the key again gets the same answer.
    if (!row.mend_code || RefusalWord(refusal.code).value() != row.mend_code) return RefusalKind::ForGood;
    switch (row.mend_key) {
    case MendKey::fresh: return RefusalKind::Mendable;
    case MendKey::same: return RefusalKind::Restorable;
    case MendKey::none: break;
    }
    return RefusalKind::ForGood;  // not reached: a row with a mend code has a way to send (mends_whole)
}

RefusalKind refusal_kind_in(const WorkflowCache& cache, KeyedStep step, const ServiceError& refusal) {
    const RefusalKind kind = refusal_kind(step, refusal);
    // Only the two kinds that rest on a mend can be narrowed; the others pass through unchanged.
    if (kind != RefusalKind::Mendable && kind != RefusalKind::Restorable) return kind;
    const SavedSteps steps = saved_steps(cache);
    // The enum value serves as the index, so saved_steps must list the steps in KeyedStep order.
    const auto at = static_cast<std::size_t>(step);
    if (*steps[at].answer) return RefusalKind::ForGood;
    // Starts one past the step, so its own key does not count against it; for the last step the
    // loop does not run.
    for (std::size_t later = at + 1; later < steps.size(); ++later)
        if (steps[later].key) return RefusalKind::ForGood;
    return kind;
}

std::optional<KeyedStep> step_holding(const WorkflowCache& cache, const std::string& key) {
    for (const SavedStep& step : saved_steps(cache))
        if (step.key == key) return step.step;
    return std::nullopt;
}

Shown refusal_way_on(KeyedStep step, RefusalKind kind) {
    switch (kind) {
    // The empty text is a signal: way_on_of then falls back to the caller's `otherwise`.
    case RefusalKind::Retryable: return Shown();
    case RefusalKind::ForGood: return retire_then_create;
    case RefusalKind::Mendable:
    case RefusalKind::Restorable: return row_of(keyed_step_rows, step).mend;
    }
    return retire_then_create;  // not reached: the switch names every kind
}

Shown way_on_of(KeyedStep step, const ClientError& error, const Shown& otherwise) {
    // An error without a service refusal has no code to judge, so it takes the same empty path as
    // a retryable one.
    const Shown way_on = error.service ? refusal_way_on(step, refusal_kind(step, *error.service)) : Shown();
    return way_on.empty() ? otherwise : way_on;
}

Shown keyed_failure_text(const Shown& head, KeyedStep step, const ClientError& error) {
    const Shown way_on = way_on_of(step, error, Shown());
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
    // The answer's presence picks the text, and its value is the id that ends it.
    return answer ? answered_request_refusal(texts.to_do, texts.holds, *answer) : pending_request_refusal(texts.pending_why);
}

ClientError bound_elsewhere_refusal() {
    return step_refusal(std::string(retire_then_create.view()) + "; the prior candidate is bound to another source/environment");
}

Result<void> check_refusal_room(const WorkflowCache& cache, const std::string& key) {
    const std::optional<RefusalRoom> short_by = refusal_room_short(cache, key);
    if (!short_by) return {};
    // The lookup is dereferenced unchecked: a step must hold `key` by now, so a key that was set
    // aside must not be passed.
    const KeyedStepRow& row = row_of(keyed_step_rows, *step_holding(cache, key));
    // Another input mends the size where the step takes one; else nothing within this change does.
    std::string text(row.mend_key == MendKey::fresh ? row.mend.view() : retire_then_create.view());
    text += "; the saved change would take ";
    num::append_uint(text, short_by->written);
    text += " bytes as written with room for a refusal and the later steps, over the ";
    num::append_uint(text, max_cache_file_bytes);
    text += " the record holds";
    return step_refusal(std::move(text));
}

Result<void> settle_refused_key(WorkflowCache& cache, KeyedStep step, std::optional<std::string>& key, bool same_input) {
    if (!key) return {};
    std::optional<ServiceError> kept = key_refused(cache, *key);
    if (!kept) return {};
    const RefusalKind kind = refusal_kind_in(cache, step, *kept);
    // The order matters: the key is set aside only after the kind and the input allow it. If
    // supersede_refused_key returns false, control falls through and the kept refusal is returned.
    if (kind == RefusalKind::Mendable && !same_input && supersede_refused_key(cache, key)) return {};
    // `key` is left as it was, so the caller sends the same one again.
    if (kind == RefusalKind::Restorable) return {};
    // A refusal its code calls mendable, where no mend reaches any more, names the retirement.
    if (kind != refusal_kind(step, *kept))
        return step_refusal(std::string(retire_then_create.view()) + "; " + kept->code + ": " + kept->message);
    // Last use of `kept`, so it can be moved out; the texts above still needed its code and
    // message.
    return ClientError::refusal(std::move(*kept));
}

}  // namespace lw
