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
    if (m.any) return "any key";
    if (m.code != KeyCode::Char) return "`" + code_name(m.code) + "`";
    if (m.first == 0 && m.last == 0x10FFFF) return "any character";
    if (m.first != m.last) return "`" + utf8_encode(m.first) + "`–`" + utf8_encode(m.last) + "`";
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
    if (views == kAllViews) return "all";
    std::vector<std::string_view> in;
    std::vector<std::string_view> out;
    for (const ViewRow& row : view_rows) (views.contains(row.value) ? in : out).push_back(row.name);
    const std::vector<std::string_view>& named = in.size() > out.size() ? out : in;
    std::string text = in.size() > out.size() ? "all but " : "";
    for (std::size_t i = 0; i < named.size(); ++i) text += (i ? ", " : "") + std::string(named[i]);
    return text;
}

// What a binding does, in the README's words; a request row names the request it appends.
std::string does(const KeyBinding& b) {
    if (b.action == KeyAction::Send) return "sends `" + std::string(request_kind(*b.request).name) + "`";
    switch (b.action) {
    case KeyAction::Send: return "";
    case KeyAction::Quit: return "quits";
    case KeyAction::Close: return "closes, dropping what it holds";
    case KeyAction::TypeChar: return "is typed";
    case KeyAction::DeleteChar: return "deletes the last character";
    case KeyAction::OpenHelp: return "shows the keys";
    case KeyAction::OpenPalette: return "opens the command palette";
    case KeyAction::EditFilter: return "types a filter of the rows";
    case KeyAction::SelectView: return "shows the view of that digit";
    case KeyAction::NextView: return "next view";
    case KeyAction::PreviousView: return "previous view";
    case KeyAction::ToggleFocus: return "switches between navigator and inspector";
    case KeyAction::Escape: return "below 100 columns, back to the list";
    case KeyAction::MoveUp: return "row up";
    case KeyAction::MoveDown: return "row down";
    case KeyAction::ScrollPage: return "scrolls the inspector a page";
    case KeyAction::SeekStart: return "seeks to the start";
    case KeyAction::SelectFirst: return "first row";
    case KeyAction::SelectLast: return "last row";
    case KeyAction::Seek: return "seeks back / on";
    case KeyAction::Pan: return "pans the inspector";
    case KeyAction::Activate: return "follows the row: a problem's topic or frame, a connection's peer";
    case KeyAction::Back: return "back to the previous selection";
    case KeyAction::PauseResume: return "sends `pause` or `resume`";
    case KeyAction::ToggleSide: return "switches baseline and current capture";
    case KeyAction::CycleStatus: return "steps the status filter";
    case KeyAction::ToggleRaw: return "raw data on or off";
    case KeyAction::PlanExperiment: return "opens the form to plan an experiment";
    case KeyAction::FinishExperiment: return "opens the form to conclude an experiment";
    case KeyAction::ExperimentResults: return "sends `experiment_results` and shows Results";
    case KeyAction::AttachExperiment: return "sends `attach_experiment` for the result";
    case KeyAction::ExportElsewhere: return "says where export works";
    case KeyAction::CopyCheck: return "copies the check command (OSC 52)";
    case KeyAction::OpenLaunchLog: return "opens the launch log";
    case KeyAction::OpenAssistant: return "opens the assistant";
    case KeyAction::RunEntry: return "runs the entry";
    case KeyAction::PreviousEntry: return "previous entry";
    case KeyAction::NextEntry: return "next entry";
    case KeyAction::Submit: return "takes the text";
    case KeyAction::EndEditing: return "leaves the line";
    case KeyAction::ScrollUp: return "scrolls up";
    case KeyAction::ScrollDown: return "scrolls down";
    case KeyAction::ScrollTop: return "scrolls to the top";
    case KeyAction::EditPrompt: return "edits the prompt";
    case KeyAction::AnswerApproval: return "sends `" + std::string(request_kind(*b.request).name) + "` for the pending approval";
    case KeyAction::NextConnection: return "next connection";
    case KeyAction::ToggleAiMode: return "sends `ai_enable` or `ai_disable`";
    case KeyAction::AttachSelection: return "attaches the selection";
    case KeyAction::ShowEvidence: return "shows the raw evidence";
    case KeyAction::ToggleAssistantRaw: return "raw state on or off";
    case KeyAction::Connect: return "ends the program with status 77 for the masked AI set-up";
    case KeyAction::PreviousPage: return "previous page";
    case KeyAction::NextPage: return "next page";
    case KeyAction::ReloadPage: return "reloads the page";
    case KeyAction::ScrollLines: return "a line up / down";
    case KeyAction::PanLog: return "pans";
    case KeyAction::EditSearch: return "types a search";
    case KeyAction::SetSeverity: return "all, errors, warnings";
    case KeyAction::ToggleContext: return "context lines on or off";
    case KeyAction::FullLog: return "the full log";
    }
    return "";
}

// An overlay's binding in its hint's words, where the hint speaks of this row alone: a hint
// of a move's pair ("↑/↓ choose") sits on one of the two rows.
std::string overlay_words(const KeyBinding& b) {
    const bool paired = b.action == KeyAction::PreviousEntry || b.action == KeyAction::NextEntry ||
                        b.action == KeyAction::ScrollUp || b.action == KeyAction::ScrollDown ||
                        b.action == KeyAction::PreviousPage || b.action == KeyAction::NextPage;
    return b.hint && !paired ? std::string(b.hint->label) : does(b);
}

std::string context_name(KeyContext context) {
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
    for (const KeyBinding& b : key_bindings()) {
        if (b.context == KeyContext::Always) out += "| " + keys_text(b.keys) + " | " + does(b) + ", in overlays too |\n";
        if (b.context != KeyContext::Main) continue;
        if (b.views == kAllViews) out += "| " + keys_text(b.keys) + " | " + does(b) + " |\n";
        else if (std::find(sets.begin(), sets.end(), b.views) == sets.end()) sets.push_back(b.views);
    }
    out += "\n| Views | Keys |\n|---|---|\n";
    for (const ViewSet views : sets) {
        std::string keys;
        for (const KeyBinding& b : key_bindings())
            if (b.context == KeyContext::Main && b.views == views) keys += (keys.empty() ? "" : " · ") + keys_text(b.keys) + " " + does(b);
        out += "| " + views_text(views) + " | " + keys + " |\n";
    }
    out += "\n| Where | Keys |\n|---|---|\n";
    for (const KeyContext context : term::enum_values<KeyContext>()) {
        if (context == KeyContext::Always || context == KeyContext::Main) continue;
        std::string keys;
        for (const KeyBinding& b : key_bindings())
            if (b.context == context) keys += (keys.empty() ? "" : " · ") + keys_text(b.keys) + " " + overlay_words(b);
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
    for (const EnvironmentRow& row : environment_table)
        out += "| `" + std::string(row.name) + "` | " + std::string(row.fallback) + " | " + std::string(row.does) + " |\n";
    return out;
}

}  // namespace

std::span<const EnvironmentRow> environment_rows() { return environment_table; }

std::vector<Block> blocks() { return {{"terminal-keys", key_tables()}, {"terminal-environment", environment_text()}}; }

}  // namespace qv::readme
