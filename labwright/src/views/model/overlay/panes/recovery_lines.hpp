// The Recovery pane: what the two cache files held at the last connection, against the
// current workspace identity and job, with one next safe action for a pending submission.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/pending.hpp"
#include "client/workflow_cache.hpp"
#include "core/workbench.hpp"
#include "protocol/display_text.hpp"
#include "records/records.hpp"

namespace lw {

std::vector<Shown> recovery_lines(const std::optional<Pending>& pending,
                                        const std::optional<WorkflowCache>& workflow,
                                        const std::optional<Workspace>& workspace,
                                        const std::optional<std::string>& current_job_id,
                                        const Shown& job_phase, std::string_view job_ownership,
                                        bool owned_active_job);

// The same from the groups it reads, with the core's owned-active-job test, and the workflow
// status whole on its line (recovery_status_line), which the pane breaks into rows by the width
// they paint in.
inline constexpr std::size_t recovery_status_line = 1;
std::vector<Shown> recovery_lines(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow);

// "saved-key replay required" when a saved stage holds its key but not its outcome.
bool workflow_needs_replay(const WorkflowCache& workflow);

}  // namespace lw
