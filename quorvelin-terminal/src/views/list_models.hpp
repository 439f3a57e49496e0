#pragma once
// The navigator's rows for the current view, thinned by the filter text and, in Results,
// the status filter, with the selection kept by row id across rebuilds.
#include <string>
#include <vector>

#include "model/app_state.hpp"

namespace qv {

// The rows of the current view before any filter, in session order.
std::vector<NavRow> view_rows(const TerminalApp& app);

// Rebuilds `rows` and re-selects the previously selected id (0 when it is gone), then
// brings `selected_id` / `last_result_id` and the connection pager in line with it.
void build_list_models(TerminalApp& app);

// The selected row's id copied into the app (Results keeps it in `last_result_id`), and
// the connection pager back to the first connection. Returns true when the selected
// result changed, which is when the backend should hear of it.
bool sync_selected_row(TerminalApp& app);

}  // namespace qv
