// The Retained diagnostic pane: the core's diagnostic lines, shown as they are.
#pragma once

#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"

namespace lw {

inline std::vector<Shown> diagnostic_pane_lines(const PaneState& panes) {
    std::vector<Shown> lines;
    lines.reserve(panes.diagnostic_lines.size());
    for (const std::string& line : panes.diagnostic_lines) lines.push_back(unchecked_shown(line));
    return lines;
}

}  // namespace lw
