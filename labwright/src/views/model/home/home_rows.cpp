#include "views/model/home/home_rows.hpp"
#include "core/visible_text.hpp"

#include "protocol/utf8.hpp"

namespace lw::home {

std::string arm_short_caption(std::string_view control) {
    if (control == "candidate") return "Candidate";
    if (control == "healthy_known_good") return "Healthy";
    if (control == "frozen_failing_baseline") return "Frozen fault";
    if (control == "unchanged_failing_baseline_rerun") return "Unchanged rerun";
    return display_text(control);
}

std::string arm_role_caption(std::string_view control) {
    if (control == "candidate") return "Candidate";
    if (control == "healthy_known_good") return "Healthy known-good";
    if (control == "frozen_failing_baseline") return "Frozen failing baseline";
    if (control == "unchanged_failing_baseline_rerun") return "Unchanged failing rerun";
    return display_text(control);
}

bool home_connected(const ConnectionState& connection) {
    return connection.label == "connected · local service" && connection.workspace.has_value();
}

std::string job_state_lower(JobState state) {
    std::string name(job_state_name(state));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

}  // namespace lw::home
