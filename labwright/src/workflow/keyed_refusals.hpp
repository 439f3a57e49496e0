// What a service's refusal of a keyed step of the reviewed change leaves the user: mend the
// step's input and press it again (a new key), set right what the request names and press it
// again (the same key), press it again as it is (the same key), or nothing within this change
// (Retire saved change, then Create candidate). The service says
// only whether a retry helps and its code; the step and the code decide what mends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/workflow_cache.hpp"
#include "protocol/display_text.hpp"
#include "protocol/error.hpp"

namespace lw {

// The kind of a refusal, from its step's row (keyed_step_rows) and its code.
enum class RefusalKind : std::uint8_t {
    Mendable,    // another input of the step's (the edit, the reviewer) may pass: it goes under a new key
    Restorable,  // the user sets right what the request names (the reviewed image): the step's next
                 // press sends the same key again
    Retryable,   // the same request may pass later: it goes again under the same key
    ForGood,     // nothing within this change passes: its key's answer is the refusal
};

RefusalKind refusal_kind(KeyedStep step, const ServiceError& refusal);

// The same for a refusal kept in `cache`: a mend reaches only a step that has no answer and no
// later step started, so a mendable refusal of any other is for good within this change.
RefusalKind refusal_kind_in(const WorkflowCache& cache, KeyedStep step, const ServiceError& refusal);

// The step that holds `key` in the record; none for a key no step holds (one set aside).
std::optional<KeyedStep> step_holding(const WorkflowCache& cache, const std::string& key);

// The way on of a refusal of `kind` at `step`, named first in the texts that show it: the mend of
// the step's row ("enter another reviewer, then Approve canonical again"), or Retire saved
// change, then Create candidate; empty for a refusal that the same press may pass.
Shown refusal_way_on(KeyedStep step, RefusalKind kind);
// The way on of `error` at `step` by its code (refusal_way_on), or `otherwise` where it names none
// (a refusal for now, a lost answer, the step's own check).
Shown way_on_of(KeyedStep step, const ClientError& error, const Shown& otherwise);

// A step's failure: "{head}{way on}; {error}" for a refusal with a way on, else "{head}{error}".
Shown keyed_failure_text(const Shown& head, KeyedStep step, const ClientError& error);

// A press with other input over a request saved without an answer, which is only ever sent as
// it was saved: "Recover saved keys to finish the saved request, or Retire saved change, then
// Create candidate; {why}".
ClientError pending_request_refusal(std::string_view why);
// A press with other input over a step that has its answer: "Retire saved change, then Create
// candidate {to_do}; {holds}{id}".
ClientError answered_request_refusal(std::string_view to_do, std::string_view holds, const std::string& id);
// The texts of a press with other input than its step's saved key was saved with.
struct OtherInputTexts {
    std::string_view to_do;        // what the other input asks for ("to propose another edit")
    std::string_view holds;        // before the id the step holds ("this candidate holds proposal ")
    std::string_view pending_why;  // why a request saved without its answer stays as it is
};
// Such a press: answered_request_refusal where the step holds `answer`, else
// pending_request_refusal.
ClientError other_input_refusal(const std::optional<std::string>& answer, const OtherInputTexts& texts);
// The approvals' texts; only what holds the approval differs.
inline constexpr OtherInputTexts other_review(std::string_view holds) {
    return {"to approve with another reviewer or rationale", holds, "the saved request has another reviewer or rationale"};
}
// Create candidate over a change saved in another source or environment, which no recovery reaches.
ClientError bound_elsewhere_refusal();

// A step's new key is saved and sent only where the record keeps room for its refusal
// (refusal_room_short), so a refusal is always kept as its key's answer; otherwise the step is
// refused before anything is saved or sent: "{the step's mend, or Retire saved change, then Create candidate}; the saved change
// would take {n} bytes as written with room for a refusal and the later steps, over the 65536
// the record holds".
Result<void> check_refusal_room(const WorkflowCache& cache, const std::string& key);

// Before a press of a keyed step sends under its saved `key`: a key refused for good is never
// sent again. Where the refusal is mendable and the press comes with other input (`same_input`
// false) the key is set aside (supersede_refused_key) and the caller mints a new one; where it
// is restorable the caller sends the key again; otherwise the kept refusal is the press's
// answer, and nothing is sent. A key without a kept refusal (or none) is left to the caller. A
// step without input of its own passes `same_input` true.
Result<void> settle_refused_key(WorkflowCache& cache, KeyedStep step, std::optional<std::string>& key, bool same_input = true);

}  // namespace lw
