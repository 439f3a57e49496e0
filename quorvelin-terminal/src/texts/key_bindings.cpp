#include "texts/key_bindings.hpp"

#include <array>

namespace qv {

namespace {

using term::KeyCode;

constexpr KeyMatch ch(char32_t c) { return {KeyCode::Char, c, c}; }
constexpr KeyMatch code(KeyCode c) { return {c, 0, 0}; }

constexpr ViewSet one(ViewId v) { return {v}; }
constexpr ViewSet all_but(ViewId v) { return one(v).others(); }

constexpr std::array<std::string_view, kHelpLineCount> kHelpLines = {
    "1–9, 0 select view (1 Health)    [ / ] previous / next view · click a view in the rail",
    ": command palette: views, problems, topics, nodes, frames and actions",
    "Health: Enter or g goes to the problem's topic or frame; y copies its check command",
    "Below 100 columns one pane shows at a time: Tab switches, Esc returns to the list",
    "↑ / ↓ or j / k select row; Tab switches navigator/inspector",
    "/ search name or typed ID; Enter applies; Esc clears filter",
    "Tab, ↑/↓ choose connection; Enter follows; Backspace returns",
    "PgUp / PgDn scroll details; Home / End select first / last",
    "Graph: ← / → pan long connections",
    "b switches baseline/current; Results: s cycles status filter; g runs check; c cancels",
    "Topics: i inspects messages; t queries message-time TF",
    "Nodes: d compares declared/live parameters",
    "Project: r refreshes source; u refreshes task",
    "v toggles raw data; e exports selected entity evidence",
    "r requests capture refresh; L opens the owned launch log",
    "Playback: p starts the configured recording; Space pauses/resumes; x stops",
    "q quits UI; it stops a launch started by this invocation, but not a detached owned player",
};

using A = KeyAction;
using H = HelpLine;
using V = ViewId;

// Ordered for the footer: each view's hints come in the order listed here, and so do the
// hints of every view. Where one key does different things by view, it has one row per
// set of views (the sets never overlap).
const std::array kBindings = {
    // Every view; their hints follow each view's own.
    KeyBinding{ch(U':'), {}, kAllViews, A::OpenPalette, KeyHint{":", "command"}, kAllViews, H::Palette},
    KeyBinding{ch(U'/'), {}, kAllViews, A::EditFilter, KeyHint{"/", "filter"}, kAllViews, H::Search},
    KeyBinding{code(KeyCode::Tab), {}, kAllViews, A::ToggleFocus, KeyHint{"Tab", "pane"}, kAllViews, H::Rows},
    KeyBinding{ch(U'?'), {}, kAllViews, A::OpenHelp, KeyHint{"?", "keys"}, kAllViews},
    KeyBinding{ch(U'q'), {}, kAllViews, A::Quit, KeyHint{"q", "quit"}, kAllViews, H::Quit},
    KeyBinding{{KeyCode::Char, U'0', U'9'}, {}, kAllViews, A::SelectView, {}, {}, H::Views},
    KeyBinding{ch(U']'), {}, kAllViews, A::NextView, {}, {}, H::Views},
    KeyBinding{ch(U'['), code(KeyCode::BackTab), kAllViews, A::PreviousView, {}, {}, H::Views},
    KeyBinding{code(KeyCode::Esc), {}, kAllViews, A::Escape, {}, {}, H::Narrow},
    KeyBinding{code(KeyCode::Up), ch(U'k'), kAllViews, A::MoveUp, {}, {}, H::Rows},
    KeyBinding{code(KeyCode::Down), ch(U'j'), kAllViews, A::MoveDown, {}, {}, H::Rows},
    KeyBinding{code(KeyCode::PageUp), code(KeyCode::PageDown), kAllViews, A::ScrollPage, {}, {}, H::Scroll},
    KeyBinding{code(KeyCode::Home), {}, one(V::Playback), A::SeekStart, {}, {}},
    KeyBinding{code(KeyCode::Home), {}, all_but(V::Playback), A::SelectFirst, {}, {}, H::Scroll},
    KeyBinding{code(KeyCode::End), {}, kAllViews, A::SelectLast, {}, {}, H::Scroll},
    // Selection and navigation.
    KeyBinding{code(KeyCode::Enter), {}, one(V::Health), A::Activate, KeyHint{"Enter", "go to"}, one(V::Health),
               H::Health},
    KeyBinding{code(KeyCode::Enter), {}, all_but(V::Health), A::Activate, KeyHint{"Enter", "follow"},
               kConnectionViews, H::Connections},
    KeyBinding{ch(U'g'), {}, one(V::Health), A::Activate, {}, {}, H::Health},
    KeyBinding{ch(U'y'), {}, one(V::Health), A::CopyCheck, KeyHint{"y", "copy check"}, one(V::Health), H::Health},
    KeyBinding{ch(U'L'), {}, kAllViews, A::OpenLaunchLog, KeyHint{"L", "launch log"}, one(V::Health),
               H::RefreshAndLog},
    KeyBinding{ch(U'r'), {}, one(V::Project), A::RefreshProject, {}, {}, H::Project},
    KeyBinding{ch(U'r'), {}, all_but(V::Project), A::Refresh, KeyHint{"r", "refresh"}, one(V::Health),
               H::RefreshAndLog},
    KeyBinding{code(KeyCode::Backspace), {}, kAllViews, A::Back, KeyHint{"Bksp", "back"}, one(V::Graph),
               H::Connections},
    KeyBinding{code(KeyCode::Left), code(KeyCode::Right), all_but(V::Playback), A::Pan, KeyHint{"←/→", "pan"},
               one(V::Graph), H::Pan},
    // Entities and their evidence. TF lists e before b, Changes b before e.
    KeyBinding{ch(U'i'), {}, one(V::Topics), A::Inspect, KeyHint{"i", "inspect"}, one(V::Topics), H::Topics},
    KeyBinding{ch(U't'), {}, one(V::Topics), A::MessageTf, KeyHint{"t", "message TF"}, one(V::Topics), H::Topics},
    KeyBinding{ch(U'd'), {}, one(V::Nodes), A::ConfigDiff, KeyHint{"d", "param diff"}, one(V::Nodes), H::Nodes},
    KeyBinding{ch(U'e'), {}, kEntityViews, A::Export, KeyHint{"e", "export"}, kEntityViews, H::RawAndExport},
    KeyBinding{ch(U'b'), {}, kAllViews, A::ToggleSide, KeyHint{"b", "baseline"}, ViewSet{V::TF, V::Changes},
               H::SidesAndResults},
    KeyBinding{ch(U'e'), {}, one(V::Changes), A::Export, KeyHint{"e", "export"}, one(V::Changes), H::RawAndExport},
    KeyBinding{ch(U'e'), {}, kEntityOrChangeViews.others(), A::ExportElsewhere, KeyHint{"e", "export"},
               one(V::Capture), H::RawAndExport},
    KeyBinding{ch(U'v'), {}, kAllViews, A::ToggleRaw, KeyHint{"v", "raw"}, one(V::Capture), H::RawAndExport},
    // Results.
    KeyBinding{ch(U's'), {}, one(V::Results), A::CycleStatus, KeyHint{"s", "status"}, one(V::Results),
               H::SidesAndResults},
    KeyBinding{ch(U'g'), {}, one(V::Results), A::RunCheck, KeyHint{"g", "run check"}, one(V::Results),
               H::SidesAndResults},
    KeyBinding{ch(U'c'), {}, one(V::Results), A::CancelCheck, KeyHint{"c", "cancel"}, one(V::Results),
               H::SidesAndResults},
    KeyBinding{ch(U'a'), {}, one(V::Results), A::AttachExperiment, KeyHint{"a", "attach"}, one(V::Results)},
    // Playback.
    KeyBinding{ch(U'p'), {}, one(V::Playback), A::Play, KeyHint{"p", "play"}, one(V::Playback), H::Playback},
    KeyBinding{ch(U' '), {}, one(V::Playback), A::PauseResume, KeyHint{"Space", "pause"}, one(V::Playback),
               H::Playback},
    KeyBinding{code(KeyCode::Left), code(KeyCode::Right), one(V::Playback), A::Seek, KeyHint{"←/→", "seek"},
               one(V::Playback)},
    KeyBinding{ch(U'x'), {}, one(V::Playback), A::Stop, KeyHint{"x", "stop"}, one(V::Playback), H::Playback},
    // Project.
    KeyBinding{ch(U'n'), {}, one(V::Project), A::PlanExperiment, KeyHint{"n", "plan"}, one(V::Project)},
    KeyBinding{ch(U'f'), {}, one(V::Project), A::FinishExperiment, KeyHint{"f", "conclude"}, one(V::Project)},
    KeyBinding{ch(U'g'), {}, one(V::Project), A::RunCheck, KeyHint{"g", "run"}, one(V::Project)},
    KeyBinding{ch(U'u'), {}, one(V::Project), A::RefreshTask, KeyHint{"u", "task"}, one(V::Project), H::Project},
    KeyBinding{ch(U'c'), {}, one(V::Project), A::CancelCheck, {}, {}},
    KeyBinding{ch(U'R'), {}, one(V::Project), A::RecoverExperiments, {}, {}},
    KeyBinding{ch(U'o'), {}, one(V::Project), A::ExperimentResults, {}, {}},
    KeyBinding{ch(U'A'), {}, kAllViews, A::OpenAssistant, {}, {}},
};

std::vector<KeyHint> hints_where(auto&& shown) {
    std::vector<KeyHint> out;
    for (const KeyBinding& b : kBindings)
        if (b.hint && shown(b.hint_views)) out.push_back(*b.hint);
    return out;
}

}  // namespace

std::string_view help_line_text(HelpLine line) { return kHelpLines[static_cast<std::size_t>(line)]; }

std::span<const KeyBinding> key_bindings() { return kBindings; }

const KeyBinding* find_key_binding(const term::KeyEvent& key, ViewId view) {
    for (const KeyBinding& b : kBindings)
        if (b.views.contains(view) && b.matches(key)) return &b;
    return nullptr;
}

const std::vector<KeyHint>& view_key_hints(ViewId view) {
    static const auto hints = [] {
        std::array<std::vector<KeyHint>, kViewCount> out;
        for (const ViewId v : kViewIds)
            out[view_index(v)] = hints_where([v](ViewSet s) { return s != kAllViews && s.contains(v); });
        return out;
    }();
    return hints[view_index(view)];
}

const std::vector<KeyHint>& common_key_hints() {
    static const std::vector<KeyHint> hints = hints_where([](ViewSet s) { return s == kAllViews; });
    return hints;
}

const std::string& help_text() {
    static const std::string text = [] {
        std::string t = "WORKSPACE CONTROLS\n\n";
        for (std::string_view line : kHelpLines) {
            t += line;
            t += '\n';
        }
        t += "\nSaved sessions remain point-in-time evidence. Live refresh is\n"
             "backend-driven; the terminal does not subscribe to all payloads.\n"
             "\n"
             "Any key closes help.";
        return t;
    }();
    return text;
}

}  // namespace qv
