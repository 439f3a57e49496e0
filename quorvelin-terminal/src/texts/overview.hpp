#pragma once
// The Health view's "System at a glance" text.
#include <string>

#include "model/app_state.hpp"

namespace qv {

std::string overview_text(const TerminalApp& app);

}  // namespace qv
