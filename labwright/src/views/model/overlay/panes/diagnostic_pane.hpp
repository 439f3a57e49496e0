// The Retained diagnostic pane: the core's diagnostic lines, shown as they are.
#pragma once

#include <string>
#include <vector>

#include "core/workbench.hpp"

namespace lw {

inline std::vector<std::string> diagnostic_pane_lines(const Workbench& wb) { return wb.diagnostic_lines; }

}  // namespace lw
