// The window render entry as plain rules: the prelude that every render runs first (start-up
// metrics hand-off, review-input reset, editor hand-off). The window runs the prelude, then
// applies the page of `pane`.
//
// Text inputs are plain state (`TextInput`) bound two ways to their widgets: a widget writes
// what the user types into its input at once, and copies the input's text into itself on
// apply when the two differ. So the prelude only sets the texts here, whichever pane shows.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/startup.hpp"
#include "core/workbench.hpp"

namespace lw::window {

struct Prelude {
    // Present on the first render of the process with the metrics armed: the window
    // registers the start-up line's writer as a callback for its next frame.
    std::optional<StartupFrame> startup_frame;
};

// Runs the prelude on the Workbench; `now` is the render-entry instant.
Prelude render_prelude(Workbench& wb, Instant now);

}  // namespace lw::window
