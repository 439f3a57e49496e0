#pragma once
// Bringing the app in line with the session document: the start-up selection and saved
// view, and a reload when the backend rewrites the session file.
#include <string>

#include "model/app_state.hpp"

namespace qv {

// Start-up: the Health rows, then "result_selection" / "selection", then the saved
// "view_state"; sending is enabled at the end and the view state noted as sent.
void apply_startup_selection(TerminalApp& app);

// Loads the session again. A rejected file leaves everything as it was and shows the sticky
// "Refresh rejected; retaining previous capture: {}" notice (false); an accepted one keeps
// the selection by id, or keeps a vanished entity as an "[unavailable]" first row.
bool reload_session(TerminalApp& app, const std::string& path);

}  // namespace qv
