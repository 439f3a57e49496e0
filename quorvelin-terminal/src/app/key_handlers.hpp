#pragma once
// What each key action does: one handler a `KeyAction`, named by one row of a table in enum
// order, so that an action added to the key table without its handler fails to compile; the
// row says what the handler opens, which the typeahead reads. The dispatch (key_map.cpp) finds the binding and runs the steps its context shares around it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/app_state.hpp"
#include "term/input.hpp"
#include "texts/key_bindings.hpp"

namespace qv {

// What a key's handler may open, in whatever context its key is read: an overlay or an input
// line that takes the keys after it (q among them), or nothing. The typeahead keeps q for the
// loaded session once a main-map key that may open one is typed, so each handler row says which.
enum class Opens : std::uint8_t {
    Unsaid,  // a row that leaves it out: refused
    Nothing,
    OverlayOrInputLine,
};

// Not constexpr, so reaching one while the handler rows are checked stops the compile; the
// compiler's message names the fault.
namespace key_handler_fault {
void handler_row_does_not_say_what_it_opens();  // a row with no `opens`
}  // namespace key_handler_fault

// Each row (with members `value` and `opens`) says what its handler opens.
template <typename Row, std::size_t N>
consteval bool each_handler_says_what_it_opens(const std::array<Row, N>& rows) {
    for (const Row& row : rows)
        if (row.opens == Opens::Unsaid) key_handler_fault::handler_row_does_not_say_what_it_opens();
    return true;
}

// The notice of a bidirectional control character typed into the filter line, which refuses it.
inline constexpr std::string_view kFilterRefusesBidiNotice =
    "Bidirectional control characters cannot be typed into the filter";

// Runs the handler of the binding's action for the key that matched it; false ends the run
// (q, Ctrl+C, a palette entry such as Quit, the assistant's connect key).
bool run_key_action(TerminalApp& app, const KeyBinding& binding, const term::KeyEvent& key);

// What the action's handler may open, as its row says.
Opens handler_opens(KeyAction action);

// Whether the key, in the main key map of any view, may open an overlay or an input line that
// takes the keys after it: its handler row's `opens` (Enter opens the launch log on a launch
// problem).
bool may_open_input(const term::KeyEvent& key);

// The open palette's selection clamped to the entries there are now; nothing when it is closed.
void clamp_palette_selection(TerminalApp& app);

}  // namespace qv
