// The Service result pane.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"

namespace lw {

// Holds what the result pane shows as plain values, so two models can be compared whole to see
// whether anything changed. Two overloads build it, the shorter one supplying the job ownership
// and the lost-line count itself.
struct ServiceResultModel {
    Shown headline;                             // accent, 1.125 rem
    Shown summary;
    std::vector<Shown> explanation;             // "result-explanation" rows
    Shown note = "Retained result JSON and full identities below · scroll horizontally for long fields";
    std::vector<Shown> lines;                   // "virtual-evidence": result JSON, then the 11 status lines
    // Index into lines, not a pixel width, so it must be recomputed whenever lines changes.
    std::size_t width_row = 0;
    bool operator==(const ServiceResultModel&) const = default;
};
ServiceResultModel service_result_model(const ConnectionState& connection, const JobWatch& job, const RunsHistory& runs, const ReviewWorkflow& workflow, bool owned_active_job, std::uint64_t lost_lines);
ServiceResultModel service_result_model(const ConnectionState& connection, const JobWatch& job, const RunsHistory& runs, const ReviewWorkflow& workflow);

}  // namespace lw
