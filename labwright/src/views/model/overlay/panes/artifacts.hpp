// The Service artifacts pane.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"

namespace lw {

// The string elements of the selected result's "artifact_refs" when it is an array of at
// most 20 elements, in order; otherwise none.
std::vector<std::string> artifact_references(const std::optional<Json>& result);

struct ArtifactsModel {
    Shown heading = "Current-job artifact references (service result)";
    std::vector<std::string> references;  // one button each, named "artifact-{reference}": the keys, as sent
    std::vector<Shown> reference_labels;  // their texts, displayed
    Shown metadata_text;
    Shown catalog_heading = "Context evidence catalog · first 20 references";
    std::vector<Shown> lines;  // the "inspection-detail" list
    bool operator==(const ArtifactsModel&) const = default;
};
ArtifactsModel artifacts_model(const ConnectionState& connection, const JobWatch& job, const PaneState& panes);

}  // namespace lw
