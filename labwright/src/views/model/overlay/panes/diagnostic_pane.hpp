// The Retained diagnostic pane: the core's diagnostic lines, shown as they are.
#pragma once

#include <string>
#include <vector>

#include "core/workbench.hpp"

namespace lw {

inline std::vector<std::string> diagnostic_pane_lines(const PaneState& panes) {
    return {panes.diagnostic_lines.begin(), panes.diagnostic_lines.end()};
}

}  // namespace lw
