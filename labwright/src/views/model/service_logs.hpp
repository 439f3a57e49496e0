// The Service logs pane and the Service artifacts pane.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workbench.hpp"

namespace lw {

// The description line above the job's event lines ("service-event-{i}"; none: the
// "service-log-empty" row), which the pane reads from the Workbench without a copy.
std::string_view service_log_description(const Workbench& wb);

// The string elements of the selected result's "artifact_refs" when it is an array of at
// most 20 elements, in order; otherwise none.
std::vector<std::string> artifact_references(const std::optional<Json>& result);

struct ArtifactsModel {
    std::string heading = "Current-job artifact references (service result)";
    std::vector<std::string> references;  // "artifact-{reference}" buttons
    std::string metadata_text;
    std::string catalog_heading = "Context evidence catalog · first 20 references";
    std::vector<std::string> lines;  // the "inspection-detail" list
    bool operator==(const ArtifactsModel&) const = default;
};
ArtifactsModel artifacts_model(const Workbench& wb);

}  // namespace lw
