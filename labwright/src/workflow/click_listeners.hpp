// What a click on an element of the home screen or the overlay view does, by the element's
// id, and what a row that picks a run does with its choice. Each listener is a short body on
// the UI thread: a pane switch, a flag flip, a launcher call or an action body. Rows that stand
// for a job find it again by its id when picked, so a list that changed since it was drawn
// never makes a click act on another job.
#pragma once

#include <string_view>

#include "core/workbench.hpp"
#include "workflow/host.hpp"
#include "workflow/run_choice.hpp"

namespace lw {

// The listener of `element_id`. Every id declared in element_ids.hpp has one (the table does
// not build otherwise); any other id, or a value after a prefix that its listener does not take
// (an index that is not plain digits), does nothing. Returns whether a listener took the click.
bool dispatch_click(Workbench& wb, Host& host, std::string_view element_id);

// The one listener of every row that picks a run (the sidebar's, the runs sheet's, the
// palette's, the overlay's saved jobs). A run of the home screen is found again by its id: a
// canonical-gate or paired-simulation run loads into the scenes, any other job opens in
// read-only inspection, and a job no longer in the runs list opens nothing. A saved job opens
// in read-only inspection whatever it is. Read-only inspection is in this window when it is
// read-only, else in a new one. Then the overlay the row stood in (the sheet, the palette)
// closes, whatever opened.
void choose_run(Workbench& wb, Host& host, const RunChoice& run);

// The palette's choice of an arm item, found again by its control and seed; the overlay
// closes in every case, and an arm that is gone loads nothing.
void choose_palette_arm(Workbench& wb, Host& host, std::string_view control, std::uint32_t seed);
// The palette's choice of a command item: the overlay closes now; the caller queues the
// item's action to run after the current event.
void choose_palette_command(Workbench& wb, Host& host);

}  // namespace lw
