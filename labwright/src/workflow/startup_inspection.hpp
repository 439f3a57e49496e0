// The start-up inspection of a read-only Workbench: after each result of the current job, the
// pane named by QUORVELIN_INSPECT_PANE (read when the Workbench was built), and once per window the attempt artifact named by
// QUORVELIN_INSPECT_JOB_ID, QUORVELIN_INSPECT_ARTIFACT and QUORVELIN_INSPECT_ARM_INDEX.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "core/workbench.hpp"
#include "workflow/host.hpp"

namespace lw {

struct InspectNothing {
    bool operator==(const InspectNothing&) const = default;
};
struct InspectAttempt {
    std::size_t index = 0;
    ArtifactKind kind = ArtifactKind::Proof;
    bool operator==(const InspectAttempt&) const = default;
};
// Nothing to do, the attempt to read, or the refusal text.
using InspectPlan = std::variant<InspectNothing, InspectAttempt, Shown>;

InspectPlan validate_inspect_artifact(const Json& result, const std::optional<std::string>& artifact,
                                      const std::optional<std::string>& arm_index);

// Runs after a JobResult of the current job was applied; does nothing outside read-only inspection.
void apply_startup_inspection(ConnectionState& connection, PaneState& panes, const ThreadHandles& handles, const JobWatch& job,
                              const std::string& job_id, const Json& result, Host& host);

}  // namespace lw
