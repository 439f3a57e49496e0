// The words of a job result that the system decides on. A result is kept whole, as JSON (the
// panes read it in any shape), so each word is read where a decision is made of it, through
// result_word, into a ServiceWord: code decides on the value, and a word not ours has none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/enum_rows.hpp"
#include "protocol/json_reader.hpp"
#include "records/service_word.hpp"

namespace lw {

// A result's "outcome" (and a focused check state's "status"): "pass", or one of the words
// of a result that did not pass and owes a reason.
enum class Outcome : std::uint8_t { Pass, Fail, Failed, Blocked, Invalid, Canceled, Interrupted, Inconclusive };

struct OutcomeRow {
    Outcome value;
    std::string_view name;
    // A result with this outcome and no reason of its own says that none was reported.
    bool owes_a_reason;
};

inline constexpr std::array outcome_rows{
    OutcomeRow{Outcome::Pass, "pass", false},
    OutcomeRow{Outcome::Fail, "fail", true},
    OutcomeRow{Outcome::Failed, "failed", true},
    OutcomeRow{Outcome::Blocked, "blocked", true},
    OutcomeRow{Outcome::Invalid, "invalid", true},
    OutcomeRow{Outcome::Canceled, "canceled", true},
    OutcomeRow{Outcome::Interrupted, "interrupted", true},
    OutcomeRow{Outcome::Inconclusive, "inconclusive", true},
};
static_assert(rows_in_enum_order<Outcome>(outcome_rows));

template <>
struct WordRows<Outcome> {
    static constexpr const auto& rows = outcome_rows;
};

// A focused check result's "mutation": the candidate's edit was applied.
enum class Mutation : std::uint8_t { Applied };

inline constexpr std::array mutation_rows{WordRow<Mutation>{Mutation::Applied, "applied"}};
static_assert(rows_in_enum_order<Mutation>(mutation_rows));

template <>
struct WordRows<Mutation> {
    static constexpr const auto& rows = mutation_rows;
};

// A result's "behavioral_result": the behaviour was explicitly not tested.
enum class Behavior : std::uint8_t { NotRun };

inline constexpr std::array behavior_rows{WordRow<Behavior>{Behavior::NotRun, "not_run"}};
static_assert(rows_in_enum_order<Behavior>(behavior_rows));

template <>
struct WordRows<Behavior> {
    static constexpr const auto& rows = behavior_rows;
};

// The member `name` of an object as a word of E, as it came: none when the member is missing
// or not a JSON string (also when `object` is no object).
template <class E>
std::optional<ServiceWord<E>> result_word(const Json& object, std::string_view name) {
    const Json* word = json_member(object, name);
    if (word == nullptr || !word->is_string()) return std::nullopt;
    return ServiceWord<E>(word->get_ref<const std::string&>());
}

// The value that member names: none also for a word that is not one of ours.
template <class E>
std::optional<E> result_value(const Json& object, std::string_view name) {
    const std::optional<ServiceWord<E>> word = result_word<E>(object, name);
    return word ? word->value() : std::nullopt;
}

}  // namespace lw
