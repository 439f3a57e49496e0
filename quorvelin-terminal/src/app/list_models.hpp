#pragma once
// The navigator's rows for the current view, thinned by the filter text and, in Results,
// the status filter, with the selection kept by row id across rebuilds.
#include "app/actions.hpp"
#include "model/app_state.hpp"

namespace qv {

// Rebuilds `rows` and re-selects the previously selected id (0 when it is gone), then
// runs select_result_sync (selected id, result id, connection pager): what it changed.
SelectionChange build_list_models(TerminalApp& app);

// Grows the shown rows' storage to the longest row list the model has made, and touches it,
// when a model comes in: the first switch to a long view then writes into memory the process
// already holds instead of faulting in megabytes of fresh pages within the key.
void make_room_for_rows(TerminalApp& app);

}  // namespace qv
