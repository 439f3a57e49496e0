/*
 * Builds the Markdown tables of the README from the program's own tables, so that text and
 * behaviour can be compared. blocks returns each table under its name: key_tables walks the key
 * bindings and words them through keys_text, does, views_text and context_name, while
 * environment_text lists environment_table. The order of rows follows the order of the source
 * tables, so reordering those changes the generated text.
 */
#include "readme_blocks.hpp"

#include <algorithm>
#include <array>

#include "model/app_state.hpp"
#include "model/request_kind.hpp"
#include "model/sanitize.hpp"
#include "texts/key_bindings.hpp"

namespace qv::readme {
namespace {

using term::KeyCode;

std::string code_name(KeyCode code) {
    // There is no default branch, so compilers that check switches over enums can point out a new
    // KeyCode. Char gives an empty name because key_text spells characters itself.
    switch (code) {
    case KeyCode::Char: return "";
    case KeyCode::Enter: return "Enter";
    case KeyCode::Tab: return "Tab";
    case KeyCode::BackTab: return "Shift+Tab";
    case KeyCode::Backspace: return "Backspace";
    case KeyCode::Esc: return "Esc";
    case KeyCode::Left: return "←";
    case KeyCode::Right: return "→";
    case KeyCode::Up: return "↑";
    case KeyCode::Down: return "↓";
    case KeyCode::Home: return "Home";
    case KeyCode::End: return "End";
    case KeyCode::PageUp: return "PgUp";
    case KeyCode::PageDown: return "PgDn";
    case KeyCode::Insert: return "Insert";
    case KeyCode::Delete: return "Delete";
    case KeyCode::F: return "F1…F12";
    }
    return "";
}

std::string key_text(const KeyMatch& m) {
    // The order of these tests matters: the widest matches go first, since a binding for any
    // character is also a range and would otherwise print its two end points.
    if (m.any) return "any key";
    if (m.code != KeyCode::Char) return "`" + code_name(m.code) + "`";
    if (m.first == 0 && m.last == 0x10FFFF) return "any character";
    // A range such as 1 to 9 prints both ends, each in its own code span with a dash between.
    if (m.first != m.last) return "`" + utf8_encode(m.first) + "`–`" + utf8_encode(m.last) + "`";
    // Turns a lowercase letter into its capital by the distance between the two alphabets, so c
    // prints as Ctrl+C. This holds only for a to z.
    if (m.ctrl) return "`Ctrl+" + utf8_encode(m.first - U'a' + U'A') + "`";
    if (m.first == U' ') return "`Space`";
    return "`" + utf8_encode(m.first) + "`";
}

std::string keys_text(const KeyList& keys) {
    std::string out;
    for (const KeyMatch& m : keys.keys()) out += (out.empty() ? "" : ", ") + key_text(m);
    return out;
}

std::string views_text(ViewSet views) {
    // Handled first, as the general path would give "all but " with no names after it.
    if (views == kAllViews) return "all";
    std::vector<std::string_view> in;
    std::vector<std::string_view> out;
    // Sorts each view's name into the set or its complement. The shorter list is printed: of ten
    // views, a set of seven reads "all but" and three names, while a tie of five names the set
    // itself.
    for (const ViewRow& row : view_rows) (views.contains(row.value) ? in : out).push_back(row.name);
    const std::vector<std::string_view>& named = in.size() > out.size() ? out : in;
    std::string text = in.size() > out.size() ? "all but " : "";
    for (std::size_t i = 0; i < named.size(); ++i) text += (i ? ", " : "") + std::string(named[i]);
    return text;
}

// What a binding does, in the README's words: the row's own, else in an overlay or input line
// its hint's, else the request it appends.
std::string does(const KeyBinding& b) {
    if (!b.key_words.empty()) return std::string(b.key_words);
    if (b.hint && b.context != KeyContext::Main && b.context != KeyContext::Always) return std::string(b.hint->label);
    // A binding that reaches this line must have a request, as the optional is dereferenced
    // unchecked. One in Main or Always without key_words gets here even if it has a hint.
    return "sends `" + std::string(request_kind(*b.request).name) + "`";
}

std::string context_name(KeyContext context) {
    // The opening keys in brackets are plain text, not looked up in the key table, so a changed
    // binding needs a change here too.
    switch (context) {
    case KeyContext::Always: return "everywhere";
    case KeyContext::Palette: return "command palette (`:`)";
    case KeyContext::Prompt: return "assistant's prompt line (`i`)";
    case KeyContext::Assistant: return "assistant (`A`)";
    case KeyContext::ExperimentForm: return "experiment form (`n`, `f` in Project)";
    case KeyContext::Filter: return "filter line (`/`)";
    case KeyContext::Help: return "help (`?`)";
    case KeyContext::LogSearch: return "launch log's search line (`/`)";
    case KeyContext::LaunchLog: return "launch log (`L`)";
    case KeyContext::Main: return "views";
    }
    return "";
}

// The README's key tables as the key table gives them: the keys of every view one row a
// binding, those of some views one row a set of views, and each overlay and input line on one
// row, in the words of its hints where it has them.
std::string key_tables() {
    std::string out = "| Keys in every view | Does |\n|---|---|\n";
    std::vector<ViewSet> sets;
    // One pass does two jobs: it writes the rows for keys of every view and collects the distinct
    // smaller view sets, in order of first appearance, for the second table.
    for (const KeyBinding& b : key_bindings()) {
        if (b.context == KeyContext::Always) out += "| " + keys_text(b.keys) + " | " + does(b) + ", in overlays too |\n";
        if (b.context != KeyContext::Main) continue;
        if (b.views == kAllViews) out += "| " + keys_text(b.keys) + " | " + does(b) + " |\n";
        else if (std::find(sets.begin(), sets.end(), b.views) == sets.end()) sets.push_back(b.views);
    }
    out += "\n| Views | Keys |\n|---|---|\n";
    for (const ViewSet views : sets) {
        std::string keys;
        // Gathers the bindings with exactly this view set. Overlapping but different sets keep
        // separate rows.
        for (const KeyBinding& b : key_bindings())
            if (b.context == KeyContext::Main && b.views == views) keys += (keys.empty() ? "" : " · ") + keys_text(b.keys) + " " + does(b);
        out += "| " + views_text(views) + " | " + keys + " |\n";
    }
    out += "\n| Where | Keys |\n|---|---|\n";
    for (const KeyContext context : term::enum_values<KeyContext>()) {
        // These two contexts already have their rows in the tables above.
        if (context == KeyContext::Always || context == KeyContext::Main) continue;
        std::string keys;
        for (const KeyBinding& b : key_bindings())
            if (b.context == context) keys += (keys.empty() ? "" : " · ") + keys_text(b.keys) + " " + does(b);
        out += "| " + context_name(context) + " | " + keys + " |\n";
    }
    return out;
}

// The README's words for each variable the sources read (the README test checks the names
// against the sources).
constexpr std::array environment_table{
    EnvironmentRow{"COLORTERM", "unset: 256 colours",
                   "`truecolor` or `24bit` (any case) draws in 24-bit colour"},
};

std::string environment_text() {
    std::string out = "| Variable | Default | What it does |\n|---|---|---|\n";
    // Only the name is put in a code span here; the other two columns bring their own markup.
    for (const EnvironmentRow& row : environment_table)
        out += "| `" + std::string(row.name) + "` | " + std::string(row.fallback) + " | " + std::string(row.does) + " |\n";
    return out;
}

}  // namespace

// The span points into a constant with static storage, so it stays valid after the call.
std::span<const EnvironmentRow> environment_rows() { return environment_table; }

// Both texts are built anew on each call.
std::vector<Block> blocks() { return {{"terminal-keys", key_tables()}, {"terminal-environment", environment_text()}}; }

}  // namespace qv::readme
