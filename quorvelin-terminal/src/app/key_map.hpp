#pragma once
// Every key press and repeat: first the overlays that take input, then the main key map of
// the ten views. Keys that change the view state send save_view.
#include "model/app_state.hpp"
#include "term/input.hpp"

namespace qv {

// Handles one key; false ends the run (q, Ctrl+C, the assistant's connect key).
bool handle_key(TerminalApp& app, const term::KeyEvent& key);

}  // namespace qv
