// What a launcher, an action or the apply step may ask of the window that shows its
// Workbench. The window implements it with Qt; tests implement it with a recorder and run
// workers inline or on real threads. Nothing here touches Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lw {

class Host {
public:
    virtual ~Host() = default;
    // Marks the window's view dirty; the render runs on a later turn of the event loop.
    virtual void request_render() = 0;
    // Runs one worker body on a new detached thread (spawn_detached: a thread that cannot be
    // started is fatal). The body gets copies only, never the Workbench.
    virtual void start_worker(std::function<void()> body) = 0;
    // Opens a new window whose read-only Workbench connects at once and, when an id is given,
    // refreshes that job. An error text when the window cannot be opened.
    virtual std::optional<std::string> open_readonly_window(std::optional<std::string> job_id) = 0;
    // Gives the keyboard focus back to the window's root (the bindings act again).
    virtual void focus_root() = 0;
    // The window's command palette: open it (built from the Workbench by the view) or
    // dismiss it. The Workbench's `panes.overlay` tells whether one is open.
    virtual void open_palette() = 0;
    virtual void dismiss_palette() = 0;
};

}  // namespace lw
