#pragma once
// The keys of the overlays and input lines, each context's binding run on its own state.
#include <string_view>

#include "model/app_state.hpp"
#include "term/input.hpp"
#include "texts/key_bindings.hpp"

namespace qv {

// The notice of a bidirectional control character typed into the filter line, which refuses it.
inline constexpr std::string_view kFilterRefusesBidiNotice =
    "Bidirectional control characters cannot be typed into the filter";

// Runs a key in the context of an open overlay or input line (not the main map): its binding
// there, or nullptr for a key the context does not bind. False ends the run: a palette entry
// such as Quit, or the assistant's connect key, which sets `exit_for_connect`.
bool run_overlay_key(TerminalApp& app, KeyContext context, const KeyBinding* binding, const term::KeyEvent& key);

}  // namespace qv
