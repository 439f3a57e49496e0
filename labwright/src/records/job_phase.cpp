/*
 * Converts between phases, their words and job states by arithmetic on enum values: phases below
 * Accepted index a word table, later ones are job states shifted by first_state.
 */
#include "records/job_phase.hpp"

#include <array>

namespace lw {

namespace {

constexpr std::size_t first_state = static_cast<std::size_t>(JobPhase::Accepted);

// In enum order, since the phase's value is the index.
constexpr std::array<std::string_view, first_state> step_words = {
    "none",    "loading",    "submitting", "cancel requested", "reconnecting",
    "refused", "acknowledgment unresolved", "unresolved", "blocked", "unavailable",
};

}  // namespace

std::string_view job_phase_text(JobPhase phase) {
    const auto index = static_cast<std::size_t>(phase);
    if (index < first_state) return step_words[index];
    return job_state_wire_name(static_cast<JobState>(index - first_state));
}

JobPhase job_phase_of(JobState state) {
    return static_cast<JobPhase>(first_state + job_state_to_index(state));
}

}  // namespace lw
