// The status word of the window's current job: a job state's wire name once the service has
// reported one, or the word of the step the window is in before and around it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/enum_rows.hpp"
#include "records/records.hpp"
#include "records/row_words.hpp"

namespace lw {

enum class JobPhase : std::uint8_t {
    None,
    Loading,
    Submitting,
    CancelRequested,
    Reconnecting,
    Refused,
    AcknowledgmentUnresolved,
    Unresolved,
    Blocked,
    Unavailable,
    // The job states, in their wire order.
    Accepted,
    Preparing,
    Running,
    Collecting,
    Evaluating,
    Succeeded,
    Failed,
    Invalid,
    Canceled,
    Interrupted,
};

struct JobPhaseRow {
    JobPhase value;
    std::string_view text;
    // The job state the service reported, for the phases that are one.
    std::optional<JobState> state;
};

namespace detail {
constexpr JobPhaseRow state_phase(JobPhase phase, JobState state) {
    return {phase, job_state_wire_name(state), state};
}

// Every job state is the phase of exactly one row.
template <std::size_t N>
consteval bool each_state_once(const std::array<JobPhaseRow, N>& rows) {
    for (const JobStateRow& s : job_state_rows) {
        std::size_t n = 0;
        for (const JobPhaseRow& row : rows) n += row.state == s.value;
        if (n != 1) return false;
    }
    return true;
}
}  // namespace detail

inline constexpr std::array job_phase_rows{
    JobPhaseRow{JobPhase::None, "none", std::nullopt},
    JobPhaseRow{JobPhase::Loading, "loading", std::nullopt},
    JobPhaseRow{JobPhase::Submitting, "submitting", std::nullopt},
    JobPhaseRow{JobPhase::CancelRequested, "cancel requested", std::nullopt},
    JobPhaseRow{JobPhase::Reconnecting, "reconnecting", std::nullopt},
    JobPhaseRow{JobPhase::Refused, "refused", std::nullopt},
    JobPhaseRow{JobPhase::AcknowledgmentUnresolved, "acknowledgment unresolved", std::nullopt},
    JobPhaseRow{JobPhase::Unresolved, "unresolved", std::nullopt},
    JobPhaseRow{JobPhase::Blocked, "blocked", std::nullopt},
    JobPhaseRow{JobPhase::Unavailable, "unavailable", std::nullopt},
    detail::state_phase(JobPhase::Accepted, JobState::Accepted),
    detail::state_phase(JobPhase::Preparing, JobState::Preparing),
    detail::state_phase(JobPhase::Running, JobState::Running),
    detail::state_phase(JobPhase::Collecting, JobState::Collecting),
    detail::state_phase(JobPhase::Evaluating, JobState::Evaluating),
    detail::state_phase(JobPhase::Succeeded, JobState::Succeeded),
    detail::state_phase(JobPhase::Failed, JobState::Failed),
    detail::state_phase(JobPhase::Invalid, JobState::Invalid),
    detail::state_phase(JobPhase::Canceled, JobState::Canceled),
    detail::state_phase(JobPhase::Interrupted, JobState::Interrupted),
};
static_assert(rows_in_enum_order<JobPhase>(job_phase_rows));
static_assert(detail::each_state_once(job_phase_rows));

constexpr const JobPhaseRow& job_phase_row(JobPhase phase) { return row_of(job_phase_rows, phase); }

// The row's text: a step's word, or the job state's wire name.
constexpr std::string_view job_phase_text(JobPhase phase) { return job_phase_row(phase).text; }

// The same text as the program shows it.
constexpr Words job_phase_word(JobPhase phase) { return row_word<job_phase_rows, &JobPhaseRow::text>(phase); }

// The phase of a job the service reports in `state`.
constexpr JobPhase job_phase_of(JobState state) {
    for (const JobPhaseRow& row : job_phase_rows)
        if (row.state == state) return row.value;
    return JobPhase::None;  // not reached: every state has its row
}

// The phase is a job state the service reported (not a word of the window's own, such as
// "reconnecting" after a failed read).
constexpr bool job_phase_reported(JobPhase phase) { return job_phase_row(phase).state.has_value(); }

// The service reported the job in a state that has not finished.
constexpr bool job_phase_active(JobPhase phase) {
    const std::optional<JobState> state = job_phase_row(phase).state;
    return state && !job_state_finished(*state);
}

// The service reported the job in a finished state.
constexpr bool job_phase_finished(JobPhase phase) {
    const std::optional<JobState> state = job_phase_row(phase).state;
    return state && job_state_finished(*state);
}

}  // namespace lw
