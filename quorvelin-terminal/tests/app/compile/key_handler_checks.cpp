// Compiled by the key_handlers.* tests, once as written and once with each fault: handler rows
// that each say what their handler opens build, and a row that leaves it out (the slip of a new
// key that opens an input) stops the compile at the check that names it.
#include <array>

#include "app/key_handlers.hpp"

namespace {

using qv::KeyAction;
using qv::Opens;

struct Row {
    KeyAction value;
    Opens opens = Opens::Unsaid;
};

constexpr std::array rows = {
    Row{KeyAction::Quit, Opens::Nothing},
#if defined(BREAK_OPENS_LEFT_OUT)
    Row{KeyAction::OpenHelp},
#else
    Row{KeyAction::OpenHelp, Opens::OverlayOrInputLine},
#endif
};

static_assert(qv::each_handler_says_what_it_opens(rows));

}  // namespace
