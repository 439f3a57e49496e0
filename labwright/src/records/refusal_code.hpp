// The refusal codes of the service that decide what a step does next, read once from the
// refusal where it reaches a worker: code decides on the value, texts show the code as it came.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "protocol/enum_rows.hpp"
#include "protocol/error.hpp"
#include "records/service_word.hpp"

namespace lw {

enum class RefusalCode : std::uint8_t {
    NotFound,                // the service does not know the record asked for
    StaleSource,             // a preflight's source moved on
    StaleApproval,           // a preflight's approval no longer holds
    StaleEnvironment,        // a preflight's environment moved on
    WorkerImageUnavailable,  // the focused check's reviewed image is not there
    InvalidEdit,             // a proposal's text is not an edit the candidate takes
    ReviewerNotAuthorized,   // an approval's reviewer may not grant it
};

inline constexpr std::array refusal_code_rows{
    WordRow<RefusalCode>{RefusalCode::NotFound, "not_found"},
    WordRow<RefusalCode>{RefusalCode::StaleSource, "stale_source"},
    WordRow<RefusalCode>{RefusalCode::StaleApproval, "stale_approval"},
    WordRow<RefusalCode>{RefusalCode::StaleEnvironment, "stale_environment"},
    WordRow<RefusalCode>{RefusalCode::WorkerImageUnavailable, "worker_image_unavailable"},
    WordRow<RefusalCode>{RefusalCode::InvalidEdit, "invalid_edit"},
    WordRow<RefusalCode>{RefusalCode::ReviewerNotAuthorized, "reviewer_not_authorized"},
};
static_assert(rows_in_enum_order<RefusalCode>(refusal_code_rows));

template <>
struct WordRows<RefusalCode> {
    static constexpr const auto& rows = refusal_code_rows;
};

using RefusalWord = ServiceWord<RefusalCode>;

// The code of a service refusal, as a word: none for an error that is no refusal, and a word
// without a value for a code none of our steps decides on.
inline std::optional<RefusalWord> refusal_word(const ClientError& error) {
    if (!error.service) return std::nullopt;
    return RefusalWord(error.service->code);
}

// Whether `error` is the service's refusal with `code`.
inline bool refused_with(const ClientError& error, RefusalCode code) {
    const std::optional<RefusalWord> word = refusal_word(error);
    return word && word->value() == code;
}

// A preflight's resubmission refused for good because what it was reviewed against moved on.
inline bool is_stale_refusal(const RefusalWord& word) {
    const std::optional<RefusalCode> code = word.value();
    return code == RefusalCode::StaleSource || code == RefusalCode::StaleApproval || code == RefusalCode::StaleEnvironment;
}

}  // namespace lw
