#pragma once
// The whole screen, drawn from the app state on every draw.
#include <functional>
#include <string_view>

#include "model/app_state.hpp"
#include "term/buffer.hpp"
#include "term/widgets.hpp"
#include "views/layout.hpp"

namespace qv {

// Draws over the finished main screen (help, palette, launch log, forms ...); runs before
// the 256-colour fallback so overlays are converted too.
using OverlayPainter = std::function<void(term::Buffer&, const TerminalApp&, const ScreenLayout&)>;

// Draws the frame into `buf` (whose area is the terminal's) and records its size in the app.
void render_frame(term::Buffer& buf, TerminalApp& app, const OverlayPainter& overlays = {});

// The bordered panel of every pane and overlay; the title's " · " parts are styled apart.
term::Block panel_block(std::string_view title, bool focused);

}  // namespace qv
