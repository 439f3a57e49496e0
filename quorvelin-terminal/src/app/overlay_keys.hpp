#pragma once
// Keys taken by the overlays before the main key map.
#include <optional>

#include "model/app_state.hpp"
#include "term/input.hpp"

namespace qv {

// The palette, assistant, experiment form and filter line, offered every key before the
// notice is cleared. nullopt when none of them is open (the key goes on to the main map);
// otherwise whether the run goes on (false ends it).
std::optional<bool> handle_input_overlay_key(TerminalApp& app, const term::KeyEvent& key);

// The launch-log viewer's keys while `log_open` is set; true when the viewer took the key.
bool handle_log_viewer_key(TerminalApp& app, const term::KeyEvent& key);

}  // namespace qv
