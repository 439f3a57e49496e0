/*
 * Queues input that arrives during the first load, resolving each click against the loading frame
 * at once, unless a quit key ends the program.
 */
#include "app/typeahead.hpp"

#include "app/event_loop.hpp"
#include "app/key_handlers.hpp"
#include "texts/key_bindings.hpp"

namespace qv {

bool Typeahead::take(TerminalApp& loading, const term::Event& event) {
    std::optional<ViewId> clicked;
    if (const auto* key = std::get_if<term::KeyEvent>(&event)) {
        if (const KeyBinding* binding = find_key_binding(*key, KeyContext::Main, loading.view);
            binding && binding->action == KeyAction::Quit && (binding->context == KeyContext::Always || !loading.q_types_ahead))
            return false;
        // Set after the quit test, so it affects later keys only: q alone quits, but / then q
        // queues both. Nothing here clears it.
        if (may_open_input(*key)) loading.q_types_ahead = true;
    } else if (const auto* mouse = std::get_if<term::MouseEvent>(&event)) {
        clicked = clicked_view(loading, *mouse);
    }
    events_.push_back({event, clicked});
    return true;
}

}  // namespace qv
