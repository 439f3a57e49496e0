// Compiled by the keystroke.* tests, once as written and once with each fault: a binding text
// that names a key press builds into its typed keystroke, and a text no key press can produce
// must stop the compile at the check that says so.
#include "workflow/keystroke.hpp"

namespace {

using lw::KeyName;
using lw::Keystroke;
using lw::Modifier;

constexpr Keystroke open_palette("ctrl-k");
static_assert(open_palette == Keystroke{Modifier::Ctrl, KeyName::K});
static_assert(Keystroke("shift-left") == Keystroke{Modifier::Shift, KeyName::Left});
static_assert(Keystroke("[") == Keystroke{KeyName::BracketLeft});

#if defined(BREAK_UNNAMED_KEY)
constexpr Keystroke page_down("pagedown");  // the router has no name for it
#elif defined(BREAK_CAPITAL_LETTER)
constexpr Keystroke capital("M");  // a letter is named in lower case, with "shift-" when held
#elif defined(BREAK_MODIFIERS_OUT_OF_ORDER)
constexpr Keystroke reversed("alt-ctrl-k");  // modifiers are written ctrl, alt, shift, cmd
#elif defined(BREAK_EMPTY)
constexpr Keystroke nothing("");
#endif

}  // namespace
