// What a click on an element of the home screen or the overlay view does, by the element's
// id. Each listener is a short body on the UI thread: a pane switch, a flag flip, a launcher
// call or an action body. Rows that stand for a job find it again by its id when clicked, so
// a list that changed since it was drawn never makes a click act on another job.
#pragma once

#include <string_view>

#include "core/workbench.hpp"
#include "workflow/host.hpp"

namespace lw {

// The listener of `element_id`. Every id declared in element_ids.hpp has one (the table does
// not build otherwise); any other id, or a value after a prefix that its listener does not take
// (an index that is not plain digits), does nothing. Returns whether a listener took the click.
bool dispatch_click(Workbench& wb, Host& host, std::string_view element_id);

// A run of the home screen (sidebar row, runs sheet row, palette run item), by job id: a
// canonical-gate or paired-simulation run loads into the scenes; any other job opens in
// read-only inspection (in this window when it is read-only, else in a new one). A job no
// longer in the runs list does nothing. Closes nothing.
void open_home_run(Workbench& wb, Host& host, std::string_view job_id);

// A runs sheet row or the palette's run item, found again by its id: open_home_run, then the
// overlay closes in every case.
void choose_run(Workbench& wb, Host& host, std::string_view job_id);

// A saved job of the overlay's history column: in a read-only window it opens there, else in
// a new read-only window.
void open_history_job(Workbench& wb, Host& host, std::string_view job_id);

// The palette's choice of an arm item, found again by its control and seed; the overlay
// closes in every case, and an arm that is gone loads nothing.
void choose_palette_arm(Workbench& wb, Host& host, std::string_view control, std::uint32_t seed);
// The palette's choice of a command item: the overlay closes now; the caller queues the
// item's action to run after the current event.
void choose_palette_command(Workbench& wb, Host& host);

}  // namespace lw
