// The roles of a paired run's arms, as an attempt's "control" names them, with the captions the
// window shows them by. A run's arms are read once where its result enters; a role that is not
// one of these is kept and shown as it came.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "protocol/enum_rows.hpp"
#include "records/service_word.hpp"

namespace lw {

enum class ArmRole : std::uint8_t {
    Candidate,
    HealthyKnownGood,
    FrozenFailingBaseline,
    UnchangedFailingBaselineRerun,
};

struct ArmRoleRow {
    ArmRole value;
    std::string_view name;           // on the wire
    std::string_view short_caption;  // the sidebar's arm rows
    std::string_view caption;        // the scene panels and the palette
};

inline constexpr std::array arm_role_rows{
    ArmRoleRow{ArmRole::Candidate, "candidate", "Candidate", "Candidate"},
    ArmRoleRow{ArmRole::HealthyKnownGood, "healthy_known_good", "Healthy", "Healthy known-good"},
    ArmRoleRow{ArmRole::FrozenFailingBaseline, "frozen_failing_baseline", "Frozen fault", "Frozen failing baseline"},
    ArmRoleRow{ArmRole::UnchangedFailingBaselineRerun, "unchanged_failing_baseline_rerun", "Unchanged rerun",
               "Unchanged failing rerun"},
};
static_assert(rows_in_enum_order<ArmRole>(arm_role_rows));

template <>
struct WordRows<ArmRole> {
    static constexpr const auto& rows = arm_role_rows;
};

// An arm's role word as the service wrote it, beside the role it names.
using ArmWord = ServiceWord<ArmRole>;

}  // namespace lw
