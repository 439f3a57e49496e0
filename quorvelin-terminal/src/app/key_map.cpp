#include "app/key_map.hpp"

#include <array>

#include "app/actions.hpp"
#include "app/key_handlers.hpp"
#include "term/enum_rows.hpp"
#include "texts/key_bindings.hpp"

namespace qv {

namespace {

// What a context does around each of its keys, bound or not.
struct KeyContextRow {
    KeyContext value;
    // The contexts that type text keep the notice shown under them; the others clear it.
    bool clears_notice = false;
    // Sends save_view when the key changed the view state.
    bool saves_view_state = false;
    // Runs after every key of the context, bound or not, before save_view is decided.
    void (*after)(TerminalApp&) = nullptr;
};

using C = KeyContext;
constexpr std::array kKeyContexts = {
    KeyContextRow{.value = C::Always},  // Ctrl+C quits before the context's own steps
    // An unbound key changes nothing but still clamps the selection to the entries there are now.
    KeyContextRow{.value = C::Palette, .saves_view_state = true, .after = clamp_palette_selection},
    KeyContextRow{.value = C::Prompt},
    KeyContextRow{.value = C::Assistant},
    KeyContextRow{.value = C::ExperimentForm},
    KeyContextRow{.value = C::Filter, .saves_view_state = true},
    KeyContextRow{.value = C::Help, .clears_notice = true},
    KeyContextRow{.value = C::LogSearch, .clears_notice = true},
    KeyContextRow{.value = C::LaunchLog, .clears_notice = true},
    KeyContextRow{.value = C::Main, .clears_notice = true, .saves_view_state = true},
};
static_assert(term::rows_in_enum_order<KeyContext>(kKeyContexts));

// Who takes the key: the open palette, assistant (or its prompt line), experiment form, filter
// line, help or launch-log viewer (or its search line), in that order, else the main map.
KeyContext key_context(const TerminalApp& app) {
    if (app.screen.palette()) return KeyContext::Palette;
    if (const AssistantOverlay* assistant = app.screen.assistant())
        return assistant->prompt_editing ? KeyContext::Prompt : KeyContext::Assistant;
    if (app.screen.form()) return KeyContext::ExperimentForm;
    if (app.filter_editing) return KeyContext::Filter;
    if (app.screen.help_open()) return KeyContext::Help;
    if (const LaunchLogOverlay* log = app.screen.log())
        return log->log_search_editing ? KeyContext::LogSearch : KeyContext::LaunchLog;
    return KeyContext::Main;
}

}  // namespace

bool handle_key(TerminalApp& app, const term::KeyEvent& key) {
    const KeyContext context = key_context(app);
    const KeyBinding* binding = find_key_binding(key, context, app.view);
    // An Always binding runs with its own steps, not those of the context it interrupts.
    const KeyContextRow& steps = term::row_of(kKeyContexts, binding ? binding->context : context);
    if (steps.clears_notice && !app.notice_sticky) app.notice.clear();
    if (!binding && !steps.after) return true;
    const ViewState before = steps.saves_view_state ? view_state_snapshot(app) : ViewState{};
    const bool go_on = binding ? run_key_action(app, *binding, key) : true;
    if (steps.after) steps.after(app);
    if (steps.saves_view_state && view_state_snapshot(app) != before) save_view_state(app);
    return go_on;
}

}  // namespace qv
