// The Paired arm inspector pane: the declared attempts of a paired run as a fixed-column
// table, the controls that step through them and read one artifact in chunks, and the lines
// of the shared inspection list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"

namespace lw {

// The table of a paired simulation result.
std::vector<Shown> paired_summary_lines(const Json& result);

// The number of declared attempts, capped at 8 (0 without a result or an attempt array).
std::size_t attempt_count(const std::optional<Json>& result);

// The pane lines: evidence of the selected arm first, when any was read, then the table.
std::vector<Shown> paired_arm_lines(const JobWatch& job, const PaneState& panes);

struct ArmButton {
    std::string id;
    Shown label;
    bool enabled = false;
    bool operator==(const ArmButton&) const = default;
};

struct PairedArmModel {
    ArmButton previous;                 // "arm-prev"
    Shown position;                     // "Arm {} / {}"
    ArmButton next;                     // "arm-next"
    std::vector<ArmButton> artifacts;   // "arm-proof", "arm-verdict", "arm-log", "arm-next-chunk"
    std::vector<Shown> lines;           // "inspection-detail"
    // The selected arm's evidence and excerpt among the lines, [from, to), which break into rows
    // as wide as the pane paints them; the attempts' table after them keeps its columns.
    std::size_t evidence_from = 0, evidence_to = 0;
    bool operator==(const PairedArmModel&) const = default;
};
PairedArmModel paired_arm_model(const JobWatch& job, const PaneState& panes);

}  // namespace lw
