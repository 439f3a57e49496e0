#pragma once
// Keys taken by the overlays and input lines before the main key map.
#include <optional>

#include "model/app_state.hpp"
#include "term/input.hpp"

namespace qv {

// The palette, assistant, experiment form and filter line, offered every key before the
// notice is cleared, in that order. nullopt when none of them is open (the key goes on to
// the main map); otherwise whether the run goes on (false ends it: a palette action such as
// Quit, or the assistant's connect key, which sets `exit_for_connect`).
std::optional<bool> handle_input_overlay_key(TerminalApp& app, const term::KeyEvent& key);

// The launch-log viewer's keys (and its search line) while `log_open` is set; true when the
// viewer took the key.
bool handle_log_viewer_key(TerminalApp& app, const term::KeyEvent& key);

}  // namespace qv
