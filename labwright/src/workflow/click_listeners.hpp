// What a click on an element of the home screen or the overlay view does, by the element's
// id, and what a row that picks a run does with its choice. Each listener is a short body on
// the UI thread: a pane switch, a flag flip, a launcher call or an action body. Rows that stand
// for a job find it again by its id when picked, so a list that changed since it was drawn
// never makes a click act on another job.
#pragma once

#include <string>
#include <string_view>

#include "core/workbench.hpp"
#include "workflow/host.hpp"
#include "workflow/choices.hpp"

namespace lw {

// The listener of `element_id`. Every id declared in element_ids.hpp, and every pane tab's, has
// one (the table does not build otherwise); any other id (a row's name among them) does nothing.
// Returns whether a listener took the click.
bool dispatch_click(Workbench& wb, Host& host, std::string_view element_id);

// The one listener of every row that picks a run (the sidebar's, the runs sheet's, the
// palette's, the overlay's saved jobs). A run of the home screen is found again by its id: a
// canonical-gate or paired-simulation run loads into the scenes, any other job opens in
// read-only inspection, and a job no longer in the runs list opens nothing. A saved job opens
// in read-only inspection whatever it is. Read-only inspection is in this window when it is
// read-only, else in a new one. Then the overlay the row stood in (the sheet, the palette)
// closes, whatever opened.
void choose_run(Workbench& wb, Host& host, const RunChoice& run);

// The one listener of every control that picks an arm (a sidebar ARMS chip, a palette arm
// item): the arm is found again by its control and seed, and an arm that is gone shows nothing;
// then the overlay the item stood in (the palette) closes, whatever was found.
void choose_arm(Workbench& wb, Host& host, const ArmChoice& arm);

// An artifact reference's button (the Artifacts pane): reads that artifact's metadata.
void choose_artifact(Workbench& wb, Host& host, const std::string& reference);
// The dock's lane tabs and the demo rows have theirs where they change the Workbench:
// `show_result_lane` (core/workbench.hpp) and `choose_demo_row` (workflow/actions.hpp).
// The palette's choice of a command item: the overlay closes now; the caller queues the
// item's action to run after the current event.
void choose_palette_command(Workbench& wb, Host& host);

}  // namespace lw
