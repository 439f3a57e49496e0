// The Retained diagnostic pane: the core's diagnostic lines, shown as they are.
#pragma once

#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"

namespace lw {

inline std::vector<Shown> diagnostic_pane_lines(const PaneState& panes) {
    return panes.diagnostic_lines;
}

}  // namespace lw
