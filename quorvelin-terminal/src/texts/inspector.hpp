#pragma once
// The inspector pane's text for the current view and selection.
#include <string>

#include "model/app_state.hpp"

namespace qv {

std::string inspector_text(const TerminalApp& app);

}  // namespace qv
