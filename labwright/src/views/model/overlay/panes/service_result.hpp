// The Service result pane.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/workbench.hpp"

namespace lw {

struct ServiceResultModel {
    std::string headline;                       // accent, 1.125 rem
    std::string summary;
    std::vector<std::string> explanation;       // "result-explanation" rows
    std::string note = "Retained result JSON and full identities below · scroll horizontally for long fields";
    std::vector<std::string> lines;             // "virtual-evidence": result JSON, then the 11 status lines
    std::size_t width_row = 0;
    bool operator==(const ServiceResultModel&) const = default;
};
ServiceResultModel service_result_model(const ConnectionState& connection, const JobWatch& job, const RunsHistory& runs, const ReviewWorkflow& workflow, bool owned_active_job, std::uint64_t lost_lines);
ServiceResultModel service_result_model(const ConnectionState& connection, const JobWatch& job, const RunsHistory& runs, const ReviewWorkflow& workflow);

}  // namespace lw
