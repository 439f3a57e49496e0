#pragma once
// Bringing the app in line with the session document: the start-up selection and saved
// view, and a reload when the backend rewrites the session file.
#include <optional>
#include <string>

#include "model/error.hpp"
#include "model/session_model.hpp"

#include "model/app_state.hpp"

namespace qv {

// Start-up: the Health rows, then "result_selection" / "selection", then the saved
// "view_state"; sending is enabled at the end and the view state noted as sent; then room is
// made for the longest row list (make_room_for_rows).
void apply_startup_selection(TerminalApp& app);

// Takes in a new load of the session. A rejected one leaves everything as it was and shows
// the sticky "Refresh rejected; retaining previous capture: {}" notice (nullopt); an accepted
// one keeps the selection by id, or keeps a vanished entity as an "[unavailable]" first row,
// and hands back the model it replaced, for the caller to free where that holds up no key.
std::optional<SessionModel> reload_session(TerminalApp& app, Result<SessionModel> loaded);

}  // namespace qv
