// The prelude that every window render runs first: the start-up metrics hand-off, the review
// inputs' reset and the editor hand-off. The window runs it, then applies the page of `pane`.
//
// Text inputs are plain state (`TextInput`) bound two ways to their widgets: a widget writes
// what the user types into its input at once (type_into), and copies the input's text into
// itself on apply when the two differ. So the prelude only sets the texts here, whichever pane
// shows.
#pragma once

#include <optional>

#include "core/startup.hpp"
#include "core/workbench.hpp"

namespace lw::window {

struct Prelude {
    // Present on the first render of the process with the metrics armed: the window
    // registers the start-up line's writer as a callback for its next frame.
    std::optional<StartupFrame> startup_frame;
};

// Runs the prelude on the review inputs; `now` is the render-entry instant.
Prelude render_prelude(ReviewWorkflow& workflow, Instant now);

}  // namespace lw::window
