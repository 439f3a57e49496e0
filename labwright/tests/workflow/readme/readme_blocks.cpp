/*
 * Builds the README's two generated blocks as Markdown: the key tables and the table of
 * environment variables. The key tables are not written by hand. Every nameable keystroke is put
 * to bound_key, and those that hit are grouped by target, so the tables follow the router's
 * bindings. The environment table is a fixed array, which is also handed out as rows so that its
 * names can be checked. The texts are built anew on each call of blocks().
 */
#include "readme_blocks.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>

#include "workflow/actions.hpp"

namespace lw::readme {
namespace {

// Every keystroke the router can name: each key with each set of modifiers.
std::vector<Keystroke> every_keystroke() {
    std::vector<Keystroke> out;
    const std::size_t modifier_count = modifier_rows.size();
    // The inner loop counts through all modifier sets as bit masks, bit i standing for row i of
    // modifier_rows. With three rows there would be 8 sets, and set 5, binary 101, would take rows
    // 0 and 2. Set 0 is the bare key.
    for (const KeyName key : enum_values<KeyName>())
        for (unsigned set = 0; set < (1u << modifier_count); ++set) {
            Modifiers mods;
            for (std::size_t i = 0; i < modifier_count; ++i)
                if (set & (1u << i)) mods = mods.with(modifier_rows[i].value);
            out.push_back(Keystroke{mods, key});
        }
    return out;
}

// Writes a keystroke as a Markdown code span, with the modifiers in the order of modifier_rows and
// the key last.
std::string key_text(Keystroke keystroke) {
    std::string out = "`";
    for (const ModifierRow& row : modifier_rows)
        if (keystroke.mods.has(row.value)) out += std::string(row.hint) + "+";
    // Keys listed here get a symbol or a short name, and any other key falls back to
    // key_name_text. The map is static, so it is built once although this runs for each bound
    // keystroke.
    static const std::map<KeyName, std::string> named = {
        {KeyName::Down, "↓"},    {KeyName::Up, "↑"},      {KeyName::Left, "←"},     {KeyName::Right, "→"},
        {KeyName::Space, "Space"}, {KeyName::Escape, "Esc"}, {KeyName::Enter, "Enter"}, {KeyName::Tab, "Tab"},
    };
    std::string name = named.contains(keystroke.key) ? named.at(keystroke.key) : std::string(key_name_text(keystroke.key));
    // A letter after a modifier is written as a capital, as the window's hints write it.
    if (!keystroke.mods.empty() && name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return out + name + "`";
}

// The targets of one context with their keystrokes, in enum order of the keys.
template <class Target>
std::map<Target, std::string> keys_of(KeyContext context) {
    std::map<Target, std::string> keys;
    for (const Keystroke keystroke : every_keystroke()) {
        // Most of the work of matching is left to the router, and a keystroke without a binding in
        // this context is skipped. Targets without any key are therefore absent from the map,
        // which is why key_tables asks contains before at.
        const std::optional<KeyTarget> target = bound_key(context, keystroke);
        if (!target) continue;
        // Target must be the type this context binds, since std::get throws otherwise. The first
        // access creates an empty text, and that emptiness is what leaves out the comma before the
        // first key.
        std::string& text = keys[std::get<Target>(*target)];
        text += (text.empty() ? "" : ", ") + key_text(keystroke);
    }
    return keys;
}

// Names the pages where an action works. An action that home does not handle is put down as panes,
// so this expects actions that at least one page handles.
std::string pages_text(Action action) {
    const bool home = page_handles(ActionPage::Home, action);
    const bool panes = page_handles(ActionPage::Overlay, action);
    return home && panes ? "home, panes" : home ? "home" : "panes";
}

// The README's two key tables: the Workbench's keys outside inputs, and the palette query's,
// each key in its row's words.
std::string key_tables() {
    std::string out = "| Keys | Where | Does |\n|---|---|---|\n";
    const std::map<Action, std::string> actions = keys_of<Action>(KeyContext::Workbench);
    // Rows follow the order of the enum's values, and an action without a key gets no row.
    for (const Action action : enum_values<Action>())
        if (actions.contains(action))
            out += "| " + actions.at(action) + " | " + pages_text(action) + " | " + std::string(key_words(action).view()) + " |\n";
    // The blank line ends the first table. Without it Markdown would read the second header as
    // another row.
    out += "\n| Keys in the palette's query | Does |\n|---|---|\n";
    const std::map<PaletteStep, std::string> steps = keys_of<PaletteStep>(KeyContext::PaletteQuery);
    for (const PaletteStep step : enum_values<PaletteStep>())
        if (steps.contains(step)) out += "| " + steps.at(step) + " | " + std::string(key_words(step).view()) + " |\n";
    return out;
}

// The README's words for each variable the sources read (the README test checks the names
// against the sources).
constexpr std::array environment_table{
    EnvironmentRow{"QUORVELIN_SOCKET", "`$XDG_RUNTIME_DIR/quorvelin/service.sock`",
                   "the local service's socket"},
    EnvironmentRow{"XDG_RUNTIME_DIR", "none: without it and `QUORVELIN_SOCKET`, \"QUORVELIN_SOCKET or XDG_RUNTIME_DIR required\"",
                   "where the socket lies"},
    EnvironmentRow{"QUORVELIN_CONTEXT_ID", "`slice`",
                   "the workspace context every request names"},
    EnvironmentRow{"QUORVELIN_APPROVAL_REF", "none: reviewed preflights are refused",
                   "the approval reference a reviewed preflight carries"},
    EnvironmentRow{"QUORVELIN_READONLY_INSPECT", "off; exactly `1` turns it on",
                   "read-only window that connects at start"},
    EnvironmentRow{"QUORVELIN_INSPECT_JOB_ID", "none",
                   "the job a read-only window follows"},
    EnvironmentRow{"QUORVELIN_INSPECT_PANE", "none",
                   "pane a read-only window opens on the job's result"},
    EnvironmentRow{"QUORVELIN_INSPECT_ARTIFACT", "none",
                   "`proof`, `verdict` or `log` of one attempt, read once"},
    EnvironmentRow{"QUORVELIN_INSPECT_ARM_INDEX", "none",
                   "that attempt, `0`–`7`"},
    EnvironmentRow{"QUORVELIN_SCENE_MODE", "Replay; exactly `compare` for Compare",
                   "the mode a loaded run opens in"},
    EnvironmentRow{"QUORVELIN_THEME", "the desktop's, else light",
                   "`dark` or `light`"},
    EnvironmentRow{"QUORVELIN_WINDOW_SIZE", "1280×800 within the screen",
                   "`WIDTHxHEIGHT`"},
    EnvironmentRow{"QUORVELIN_STARTUP_METRICS", "off; exactly `1` turns it on",
                   "one start-up metrics JSON line after the first frame, and `labwright_settled_ms=N` once nothing has painted for 400 ms",
                   true},
    EnvironmentRow{"XDG_CACHE_HOME", "`$HOME/.cache`",
                   "the cache folder's parent"},
    EnvironmentRow{"HOME", "none: without it and `XDG_CACHE_HOME`, \"cache directory unavailable\"",
                   "the cache folder's parent"},
    EnvironmentRow{"DBUS_SESSION_BUS_ADDRESS", "unset: the desktop is not asked, the theme is light",
                   "whether the desktop portal is asked for the theme"},
};

std::string environment_text() {
    std::string out = "| Variable | Default | What it does |\n|---|---|---|\n";
    // The name gets its code marks here, while the fallback and the description bring their own.
    // Their words go into the cells as they are, so a row must not contain a pipe or a line break.
    // A row flagged for engineers, as the start-up metrics row is, has its description introduced
    // by "for measurements: ".
    for (const EnvironmentRow& row : environment_table)
        out += "| `" + std::string(row.name) + "` | " + std::string(row.fallback) + " | " +
               (row.for_engineers ? "for measurements: " : "") + std::string(row.does) + " |\n";
    return out;
}

}  // namespace

// The span points into a constant with static storage, so it stays valid for the whole run.
std::span<const EnvironmentRow> environment_rows() { return environment_table; }

// Each block pairs a name with its finished text, keys first and environment second.
std::vector<Block> blocks() {
    return {{"labwright-keys", key_tables()}, {"labwright-environment", environment_text()}};
}

}  // namespace lw::readme
