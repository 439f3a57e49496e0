#pragma once
// What the user does before a session is on screen (while the first load runs, and before the
// terminal is set up): every key, click and wheel turn is kept, in order, and the loaded
// session runs each as it would have run it then. So the same keys do the same thing whatever
// the session's size: "/" and a word type the word into the filter, q and all.
#include <optional>
#include <vector>

#include "model/app_state.hpp"
#include "term/input.hpp"

namespace qv {

// One event kept for the loaded session. A click keeps the view it hit on the loading frame,
// which is what the user saw and aimed at.
struct TypedEvent {
    term::Event event;
    std::optional<ViewId> clicked_view;
};

class Typeahead {
public:
    // Takes one event that came while the loading frame shows; false when it ends the program
    // at once instead: Ctrl+C always, q while no key kept before it may have opened an
    // overlay or an input line that would take it (the filter line, the palette, a search, a
    // form, the help, the assistant, the launch log). Sets `loading.q_types_ahead` once q is
    // kept too, for the loading frame's footer.
    bool take(TerminalApp& loading, const term::Event& event);
    const std::vector<TypedEvent>& events() const { return events_; }

private:
    std::vector<TypedEvent> events_;
};

}  // namespace qv
