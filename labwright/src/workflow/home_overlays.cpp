// The home screen's transient overlays, the runs sheet and the command palette: opened and
// closed, one at a time.
#include "workflow/home_overlays.hpp"

namespace lw {

void show_runs_sheet(PaneState& panes, bool open, Host& host) {
    if (panes.palette_open()) host.dismiss_palette();
    show_overlay(panes, open ? HomeOverlay::RunsSheet : HomeOverlay::None);
    host.request_render();
}

void close_overlay(PaneState& panes, Host& host) {
    show_runs_sheet(panes, false, host);
    host.focus_root();
}

void open_palette(PaneState& panes, Host& host) {
    // The window builds the palette and gives it the focus; the sheet goes.
    show_overlay(panes, HomeOverlay::Palette);
    host.open_palette();
    host.request_render();
}

}  // namespace lw
