// The home screen's transient overlays, the runs sheet and the command palette: the steps that
// open and close them, for the actions, the click listeners and the window's sections. The
// overlay shown is one value of the panes (`PaneState::overlay`), so two are never open at once.
#pragma once

#include "core/workbench.hpp"
#include "workflow/host.hpp"

namespace lw {

// Drops the palette and the runs sheet and gives the focus back to the root.
void close_overlay(PaneState& panes, Host& host);
// Opens or closes the runs sheet; the palette goes and the focus stays where it is.
void show_runs_sheet(PaneState& panes, bool open, Host& host);
void open_palette(PaneState& panes, Host& host);

}  // namespace lw
