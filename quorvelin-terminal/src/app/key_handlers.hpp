#pragma once
// What each key action does: one handler a `KeyAction`, named by one row of a table in enum
// order, so that an action added to the key table without its handler fails to compile. The
// dispatch (key_map.cpp) finds the binding and runs the steps its context shares around it.
#include <string_view>

#include "model/app_state.hpp"
#include "term/input.hpp"
#include "texts/key_bindings.hpp"

namespace qv {

// The notice of a bidirectional control character typed into the filter line, which refuses it.
inline constexpr std::string_view kFilterRefusesBidiNotice =
    "Bidirectional control characters cannot be typed into the filter";

// Runs the handler of the binding's action for the key that matched it; false ends the run
// (q, Ctrl+C, a palette entry such as Quit, the assistant's connect key).
bool run_key_action(TerminalApp& app, const KeyBinding& binding, const term::KeyEvent& key);

// Whether the key, in the main key map of any view, may open an overlay or an input line that
// takes the keys after it (the help, the palette, the filter line, a form, the assistant, the
// launch log: Enter on a launch problem opens it).
bool may_open_input(const term::KeyEvent& key);

// The open palette's selection clamped to the entries there are now; nothing when it is closed.
void clamp_palette_selection(TerminalApp& app);

}  // namespace qv
