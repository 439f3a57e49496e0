#pragma once
// Every key press and repeat: the binding of the key in the context that takes it (the open
// overlay or input line, else the main key map of the ten views), its action's handler, and
// the steps the context runs around every key. Keys that change the view state send save_view.
#include "model/app_state.hpp"
#include "term/input.hpp"

namespace qv {

// Handles one key; false ends the run (q, Ctrl+C, the assistant's connect key).
bool handle_key(TerminalApp& app, const term::KeyEvent& key);

}  // namespace qv
