#include "app/overlay_keys.hpp"

namespace qv {

// Placeholder until the overlays land: no overlay takes a key.
std::optional<bool> handle_input_overlay_key(TerminalApp&, const term::KeyEvent&) { return std::nullopt; }
bool handle_log_viewer_key(TerminalApp&, const term::KeyEvent&) { return false; }
bool handle_overlay_mouse(TerminalApp&, const term::MouseEvent&) { return false; }

}  // namespace qv
