#pragma once
// The Topics and Nodes views' inspector texts.
#include <string>

#include "model/app_state.hpp"

namespace qv {

std::string topic_node_inspector_text(const TerminalApp& app);
// The Topics view's message section: the last sampled-message inspection of the selection.
std::string message_inspection_text(const TerminalApp& app);

}  // namespace qv
