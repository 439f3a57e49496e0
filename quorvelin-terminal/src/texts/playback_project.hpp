#pragma once
// The Playback and Project views' inspector texts.
#include <string>

#include "model/app_state.hpp"

namespace qv {

std::string playback_inspector_text(const TerminalApp& app);
std::string project_inspector_text(const TerminalApp& app);

}  // namespace qv
