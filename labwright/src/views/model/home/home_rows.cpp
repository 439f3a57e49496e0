/*
 * Looks captions and names up in the role and state tables by enum value, with the arm's own text
 * as the fallback.
 */
#include "views/model/home/home_rows.hpp"
#include "core/visible_text.hpp"

#include "protocol/utf8.hpp"
#include "records/row_words.hpp"

namespace lw::home {

Shown arm_short_caption(const ArmWord& control) {
    if (const std::optional<ArmRole> role = control.value()) return row_word<arm_role_rows, &ArmRoleRow::short_caption>(*role);
    return display_value(control.text());
}

Shown arm_role_caption(const ArmWord& control) {
    // Differs from arm_short_caption only in the column read, so both accept the same roles.
    if (const std::optional<ArmRole> role = control.value()) return row_word<arm_role_rows, &ArmRoleRow::caption>(*role);
    return display_value(control.text());
}

Shown job_state_lower(JobState state) { return row_word<job_state_rows, &JobStateRow::name>(state); }

}  // namespace lw::home
