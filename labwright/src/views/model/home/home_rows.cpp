#include "views/model/home/home_rows.hpp"
#include "core/visible_text.hpp"

#include "protocol/utf8.hpp"

namespace lw::home {

Shown arm_short_caption(const ArmWord& control) {
    if (const std::optional<ArmRole> role = control.value()) return unchecked_shown(row_of(arm_role_rows, *role).short_caption);
    return display_text(control.text());
}

Shown arm_role_caption(const ArmWord& control) {
    if (const std::optional<ArmRole> role = control.value()) return unchecked_shown(row_of(arm_role_rows, *role).caption);
    return display_text(control.text());
}

bool home_connected(const ConnectionState& connection) {
    return connection.label == msg::connected_label && connection.workspace.has_value();
}

Shown job_state_lower(JobState state) {
    std::string name(job_state_name(state));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return unchecked_shown(name);
}

}  // namespace lw::home
