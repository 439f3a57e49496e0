#pragma once
// Every key of every context as one table: each binding's keys, the context and views it holds
// in, what it does, its hint and the help line that names it. The key dispatch, the footer, the
// overlays' key lines, the Playback inspector's key rows and the help screen all read it, so a
// binding cannot be added to one and missed by the others. A new key is one row here; one with
// new behaviour is also a `KeyAction` value, and its handler function and row in
// app/key_handlers.cpp (saying what the handler opens), which fails to compile while the value
// has no row or the row does not say. A key that a row of its context and views already binds
// fails to compile too.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.hpp"
#include "model/request_kind.hpp"
#include "term/enum_rows.hpp"
#include "term/input.hpp"

namespace qv {

// Who takes a key: the open overlay or input line, else the main key map of the views.
enum class KeyContext : std::uint8_t {
    Always,  // before every other context
    Palette,
    Prompt,  // the assistant's prompt line while it is edited
    Assistant,
    ExperimentForm,
    Filter,
    Help,
    LogSearch,  // the launch-log viewer's search line while it is edited
    LaunchLog,
    Main,
};

// What a binding does: each value has one handler. A key pair in one row (← / →, PageUp /
// PageDown, j / k) goes back with its first key and on with its second.
enum class KeyAction : std::uint8_t {
    Send,  // the binding's request, with no parameters
    Quit,
    Close,  // the open overlay, dropping what it holds
    TypeChar,    // the context's input text takes the character
    DeleteChar,  // and loses its last one
    // The main key map.
    OpenHelp,
    OpenPalette,
    EditFilter,
    SelectView,  // the view of the digit typed
    NextView,
    PreviousView,
    ToggleFocus,
    Escape,
    MoveUp,
    MoveDown,
    ScrollPage,
    SeekStart,
    SelectFirst,
    SelectLast,
    Seek,
    Pan,
    Activate,
    Back,
    PauseResume,
    ToggleSide,
    CycleStatus,
    ToggleRaw,
    PlanExperiment,
    FinishExperiment,
    ExperimentResults,
    AttachExperiment,
    ExportElsewhere,  // the notice that export needs an entity view
    CopyCheck,
    OpenLaunchLog,
    OpenAssistant,
    // The palette.
    RunEntry,
    PreviousEntry,
    NextEntry,
    // The input lines: the context's text is taken, or left (the filter line drops its text).
    Submit,
    EndEditing,
    // The assistant.
    ScrollUp,
    ScrollDown,
    ScrollTop,
    EditPrompt,
    AnswerApproval,  // the binding's request with the pending approval's id
    NextConnection,
    ToggleAiMode,
    AttachSelection,
    ShowEvidence,
    ToggleAssistantRaw,
    Connect,
    // The launch-log viewer.
    PreviousPage,
    NextPage,
    ReloadPage,
    ScrollLines,
    PanLog,
    EditSearch,
    SetSeverity,  // a, e, w: all, error, warning
    ToggleContext,
    FullLog,
};

// One key: a key code, or for characters a range of them (matched whatever the modifiers,
// unless Control is asked for), or any key at all.
struct KeyMatch {
    term::KeyCode code = term::KeyCode::Char;
    char32_t first = 0;
    char32_t last = 0;
    bool ctrl = false;
    bool any = false;

    constexpr bool matches(const term::KeyEvent& key) const {
        if (any) return true;
        if (key.code != code || (ctrl && !key.ctrl())) return false;
        return code != term::KeyCode::Char || (key.ch >= first && key.ch <= last);
    }
    // Whether every key press the other matches, this matches too.
    constexpr bool covers(const KeyMatch& other) const {
        if (any) return true;
        if (other.any || other.code != code || (ctrl && !other.ctrl)) return false;
        return code != term::KeyCode::Char || (first <= other.first && other.last <= last);
    }
};

// The keys of one binding, at most four.
class KeyList {
public:
    constexpr KeyList(std::initializer_list<KeyMatch> keys) {
        for (const KeyMatch& k : keys) keys_[count_++] = k;
    }
    constexpr std::span<const KeyMatch> keys() const { return {keys_.data(), count_}; }
    constexpr bool matches(const term::KeyEvent& key) const {
        for (const KeyMatch& k : keys())
            if (k.matches(key)) return true;
        return false;
    }

private:
    std::array<KeyMatch, 4> keys_{};
    std::size_t count_ = 0;
};

// The lines of the help screen's key list, in the order shown.
enum class HelpLine : std::uint8_t {
    Views,
    Palette,
    Health,
    Narrow,
    Rows,
    Search,
    Connections,
    Scroll,
    Pan,
    SidesAndResults,
    Topics,
    Nodes,
    Project,
    RawAndExport,
    RefreshAndLog,
    Playback,
    Quit,
};
inline constexpr std::size_t kHelpLineCount = term::enum_count<HelpLine>();

// The help lines that name a binding's keys.
class HelpLines {
public:
    constexpr HelpLines(std::initializer_list<HelpLine> lines) {
        for (const HelpLine l : lines) bits_ |= bit(l);
    }
    constexpr bool contains(HelpLine l) const { return (bits_ & bit(l)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    // The first line in the help's order; only for a set that is not empty.
    constexpr HelpLine first() const {
        std::size_t i = 0;
        while (!contains(static_cast<HelpLine>(i))) ++i;
        return static_cast<HelpLine>(i);
    }

private:
    static constexpr std::uint32_t bit(HelpLine l) { return std::uint32_t{1} << static_cast<unsigned>(l); }
    std::uint32_t bits_ = 0;
};
static_assert(kHelpLineCount <= 32, "a HelpLines set holds up to 32 lines");

struct KeyHint {
    std::string_view key;
    std::string_view label;
    friend bool operator==(const KeyHint&, const KeyHint&) = default;
};

struct KeyBinding {
    KeyContext context = KeyContext::Main;
    KeyList keys;
    ViewSet views = kAllViews;  // the main key map only
    KeyAction action = KeyAction::Send;
    std::optional<RequestKind> request = std::nullopt;  // for Send and AnswerApproval
    std::optional<KeyHint> hint = std::nullopt;
    // Main: the views whose footer shows the hint (every view: after each view's own).
    ViewSet hint_views = {};
    // An overlay whose key hints take several lines: the line of this one.
    std::uint8_t hint_line = 0;
    HelpLines help = {};
    // The words of the first line of `help`, on the one binding that introduces it, with the
    // keys it names between backquotes (shown without them).
    std::string_view help_words = {};
    // A line of the Playback inspector's key rows: "{hint key}  {words}".
    std::string_view panel_words = {};
    // What the key does in the README's key list, where its hint or its request does not say
    // it: every main-map row but a plain request's, and an overlay's row without a hint of its
    // own (a hint of a key pair, "↑/↓ choose", sits on one of its rows and says neither alone).
    std::string_view key_words = {};

    constexpr bool matches(const term::KeyEvent& k) const { return keys.matches(k); }
};

namespace key_table_detail {

using term::KeyCode;
using A = KeyAction;
using C = KeyContext;
using H = HelpLine;
using R = RequestKind;
using V = ViewId;

constexpr KeyMatch ch(char32_t c) { return {KeyCode::Char, c, c}; }
constexpr KeyMatch code(KeyCode c) { return {c, 0, 0}; }
constexpr KeyMatch ctrl(char32_t c) { return {KeyCode::Char, c, c, true}; }
// Any character key: the action decides which characters its text takes.
constexpr KeyMatch kAnyChar = {KeyCode::Char, 0, 0x10FFFF};
constexpr KeyMatch kAnyKey = {KeyCode::Char, 0, 0, false, true};

constexpr ViewSet one(ViewId v) { return {v}; }
constexpr ViewSet all_but(ViewId v) { return one(v).others(); }

// Ordered for the hints: a context's hints, and in the main map each view's hints and those of
// every view, come in the order listed here. Where one key does different things by view, it
// has one row per set of views (the sets never overlap: each_key_bound_once below refuses it).
inline constexpr std::array kBindings = {
    // Its hint shows only on the loading frame, where it is the one key that always quits.
    KeyBinding{.context = C::Always, .keys = {ctrl(U'c')}, .action = A::Quit, .hint = KeyHint{"Ctrl+C", "quit"},
               .key_words = "quits"},

    // The main key map. Every view; their hints follow each view's own.
    KeyBinding{.keys = {ch(U':')}, .action = A::OpenPalette, .hint = KeyHint{":", "command"}, .hint_views = kAllViews,
               .help = {H::Palette},
               .help_words = "`:` command palette: views, problems, topics, nodes, frames and actions",
               .key_words = "opens the command palette"},
    KeyBinding{.keys = {ch(U'/')}, .action = A::EditFilter, .hint = KeyHint{"/", "filter"}, .hint_views = kAllViews,
               .help = {H::Search}, .help_words = "`/` search name or typed ID; `Enter` applies; `Esc` clears filter",
               .key_words = "types a new filter of the rows"},
    KeyBinding{.keys = {code(KeyCode::Tab)}, .action = A::ToggleFocus, .hint = KeyHint{"Tab", "pane"},
               .hint_views = kAllViews, .help = {H::Narrow, H::Rows, H::Connections},
               .key_words = "switches between navigator and inspector"},
    KeyBinding{.keys = {ch(U'?')}, .action = A::OpenHelp, .hint = KeyHint{"?", "keys"}, .hint_views = kAllViews,
               .key_words = "shows the keys"},
    KeyBinding{.keys = {ch(U'q')}, .action = A::Quit, .hint = KeyHint{"q", "quit"}, .hint_views = kAllViews,
               .help = {H::Quit},
               .help_words = "`q` quits UI; it stops a launch started by this invocation, but not a detached owned player",
               .key_words = "quits"},
    KeyBinding{.keys = {{KeyCode::Char, U'0', U'9'}}, .action = A::SelectView, .help = {H::Views},
               .help_words = "`1–9`, `0` select view (1 Health)    `[` / `]` previous / next view · click a view in the rail",
               .key_words = "shows the view of that digit"},
    KeyBinding{.keys = {ch(U']')}, .action = A::NextView, .help = {H::Views},
               .key_words = "next view"},
    KeyBinding{.keys = {ch(U'['), code(KeyCode::BackTab)}, .action = A::PreviousView, .help = {H::Views},
               .key_words = "previous view"},
    KeyBinding{.keys = {code(KeyCode::Esc)}, .action = A::Escape, .help = {H::Narrow},
               .help_words = "Below 100 columns one pane shows at a time: `Tab` switches, `Esc` returns to the list",
               .key_words = "clears the filter; below 100 columns with the inspector focused, back to the list instead"},
    KeyBinding{.keys = {code(KeyCode::Up), ch(U'k')}, .action = A::MoveUp, .help = {H::Rows, H::Connections},
               .help_words = "`↑` / `↓` or `j` / `k` select row; `Tab` switches navigator/inspector",
               .key_words = "row up"},
    KeyBinding{.keys = {code(KeyCode::Down), ch(U'j')}, .action = A::MoveDown, .help = {H::Rows, H::Connections},
               .key_words = "row down"},
    KeyBinding{.keys = {code(KeyCode::PageUp), code(KeyCode::PageDown)}, .action = A::ScrollPage, .help = {H::Scroll},
               .help_words = "`PgUp` / `PgDn` scroll details; `Home` / `End` select first / last",
               .key_words = "scrolls the inspector a page"},
    KeyBinding{.keys = {code(KeyCode::Home)}, .views = one(V::Playback), .action = A::SeekStart,
               .key_words = "seeks to the start"},
    KeyBinding{.keys = {code(KeyCode::Home)}, .views = all_but(V::Playback), .action = A::SelectFirst,
               .help = {H::Scroll},
               .key_words = "first row"},
    KeyBinding{.keys = {code(KeyCode::End)}, .action = A::SelectLast, .help = {H::Scroll},
               .key_words = "last row"},
    // Selection and navigation.
    KeyBinding{.keys = {code(KeyCode::Enter), ch(U'g')}, .views = one(V::Health), .action = A::Activate,
               .hint = KeyHint{"Enter", "go to"}, .hint_views = one(V::Health), .help = {H::Health},
               .help_words = "Health: `Enter` or `g` goes to the problem's topic or frame; `y` copies its check command",
               .key_words = "follows the problem to its topic or frame; a launch problem opens the launch log"},
    KeyBinding{.keys = {code(KeyCode::Enter)}, .views = all_but(V::Health), .action = A::Activate,
               .hint = KeyHint{"Enter", "follow"}, .hint_views = kConnectionViews, .help = {H::Connections},
               .key_words = "follows the row: a connection's peer; on an experiment in Project, sends `select_experiment`"},
    KeyBinding{.keys = {ch(U'y')}, .views = one(V::Health), .action = A::CopyCheck, .hint = KeyHint{"y", "copy check"},
               .hint_views = one(V::Health), .help = {H::Health},
               .key_words = "copies the check command (OSC 52)"},
    KeyBinding{.keys = {ch(U'L')}, .action = A::OpenLaunchLog, .hint = KeyHint{"L", "launch log"},
               .hint_views = one(V::Health), .help = {H::RefreshAndLog},
               .help_words = "`r` requests capture refresh; `L` opens the owned launch log",
               .key_words = "opens the launch log"},
    KeyBinding{.keys = {code(KeyCode::Backspace)}, .action = A::Back, .hint = KeyHint{"Bksp", "back"},
               .hint_views = one(V::Graph), .help = {H::Connections},
               .help_words = "`Tab`, `↑`/`↓` choose connection; `Enter` follows; `Backspace` returns",
               .key_words = "back to the previous selection"},
    KeyBinding{.keys = {code(KeyCode::Left), code(KeyCode::Right)}, .views = all_but(V::Playback), .action = A::Pan,
               .hint = KeyHint{"←/→", "pan"}, .hint_views = one(V::Graph), .help = {H::Pan},
               .help_words = "Graph: `←` / `→` pan long connections",
               .key_words = "pans the inspector"},
    // Entities and their evidence. TF lists e before b, Changes b before e.
    KeyBinding{.keys = {ch(U'i')}, .views = one(V::Topics), .request = R::Inspect, .hint = KeyHint{"i", "inspect"},
               .hint_views = one(V::Topics), .help = {H::Topics},
               .help_words = "Topics: `i` inspects messages; `t` queries message-time TF"},
    KeyBinding{.keys = {ch(U't')}, .views = one(V::Topics), .request = R::MessageTf,
               .hint = KeyHint{"t", "message TF"}, .hint_views = one(V::Topics), .help = {H::Topics}},
    KeyBinding{.keys = {ch(U'd')}, .views = one(V::Nodes), .request = R::ConfigDiff,
               .hint = KeyHint{"d", "param diff"}, .hint_views = one(V::Nodes), .help = {H::Nodes},
               .help_words = "Nodes: `d` compares declared/live parameters"},
    KeyBinding{.keys = {ch(U'e')}, .views = kEntityViews, .request = R::Export, .hint = KeyHint{"e", "export"},
               .hint_views = kEntityViews, .help = {H::RawAndExport}},
    KeyBinding{.keys = {ch(U'b')}, .action = A::ToggleSide, .hint = KeyHint{"b", "baseline"},
               .hint_views = {V::TF, V::Changes}, .help = {H::SidesAndResults},
               .help_words = "`b` switches baseline/current; Results: `s` cycles status filter; `g` runs check; `c` cancels",
               .key_words = "switches baseline and current capture"},
    KeyBinding{.keys = {ch(U'e')}, .views = one(V::Changes), .request = R::Export, .hint = KeyHint{"e", "export"},
               .hint_views = one(V::Changes), .help = {H::RawAndExport}},
    KeyBinding{.keys = {ch(U'e')}, .views = kEntityOrChangeViews.others(), .action = A::ExportElsewhere,
               .hint = KeyHint{"e", "export"}, .hint_views = one(V::Capture), .help = {H::RawAndExport},
               .key_words = "says where export works"},
    KeyBinding{.keys = {ch(U'v')}, .action = A::ToggleRaw, .hint = KeyHint{"v", "raw"}, .hint_views = one(V::Capture),
               .help = {H::RawAndExport}, .help_words = "`v` toggles raw data; `e` exports selected entity evidence",
               .key_words = "raw data on or off"},
    // Results.
    KeyBinding{.keys = {ch(U's')}, .views = one(V::Results), .action = A::CycleStatus, .hint = KeyHint{"s", "status"},
               .hint_views = one(V::Results), .help = {H::SidesAndResults},
               .key_words = "steps the status filter"},
    KeyBinding{.keys = {ch(U'g')}, .views = one(V::Results), .request = R::RunCheck,
               .hint = KeyHint{"g", "run check"}, .hint_views = one(V::Results), .help = {H::SidesAndResults}},
    KeyBinding{.keys = {ch(U'c')}, .views = one(V::Results), .request = R::CancelCheck,
               .hint = KeyHint{"c", "cancel"}, .hint_views = one(V::Results), .help = {H::SidesAndResults}},
    KeyBinding{.keys = {ch(U'a')}, .views = one(V::Results), .action = A::AttachExperiment,
               .hint = KeyHint{"a", "attach"}, .hint_views = one(V::Results),
               .key_words = "sends `attach_experiment` for the result"},
    // Playback; its inspector lists p, Space, x and r in this order.
    KeyBinding{.keys = {ch(U'p')}, .views = one(V::Playback), .request = R::Play, .hint = KeyHint{"p", "play"},
               .hint_views = one(V::Playback), .help = {H::Playback},
               .help_words = "Playback: `p` starts the configured recording; `Space` pauses/resumes; `x` stops",
               .panel_words = "Start configured recording"},
    KeyBinding{.keys = {ch(U' ')}, .views = one(V::Playback), .action = A::PauseResume,
               .hint = KeyHint{"Space", "pause"}, .hint_views = one(V::Playback), .help = {H::Playback},
               .panel_words = "Pause / resume owned player",
               .key_words = "sends `pause` or `resume`"},
    KeyBinding{.keys = {code(KeyCode::Left), code(KeyCode::Right)}, .views = one(V::Playback), .action = A::Seek,
               .hint = KeyHint{"←/→", "seek"}, .hint_views = one(V::Playback),
               .key_words = "seeks back / on"},
    KeyBinding{.keys = {ch(U'x')}, .views = one(V::Playback), .request = R::Stop, .hint = KeyHint{"x", "stop"},
               .hint_views = one(V::Playback), .help = {H::Playback}, .panel_words = "Stop owned player"},
    KeyBinding{.keys = {ch(U'r')}, .views = all_but(V::Project), .request = R::Refresh, .hint = KeyHint{"r", "refresh"},
               .hint_views = one(V::Health), .help = {H::RefreshAndLog}, .panel_words = "Refresh captures"},
    // Project.
    KeyBinding{.keys = {ch(U'n')}, .views = one(V::Project), .action = A::PlanExperiment, .hint = KeyHint{"n", "plan"},
               .hint_views = one(V::Project),
               .key_words = "opens the form to plan an experiment"},
    KeyBinding{.keys = {ch(U'f')}, .views = one(V::Project), .action = A::FinishExperiment,
               .hint = KeyHint{"f", "conclude"}, .hint_views = one(V::Project),
               .key_words = "opens the form to conclude an experiment"},
    KeyBinding{.keys = {ch(U'g')}, .views = one(V::Project), .request = R::RunCheck, .hint = KeyHint{"g", "run"},
               .hint_views = one(V::Project)},
    KeyBinding{.keys = {ch(U'u')}, .views = one(V::Project), .request = R::RefreshTask, .hint = KeyHint{"u", "task"},
               .hint_views = one(V::Project), .help = {H::Project}},
    KeyBinding{.keys = {ch(U'r')}, .views = one(V::Project), .request = R::RefreshProject, .help = {H::Project},
               .help_words = "Project: `r` refreshes source; `u` refreshes task"},
    KeyBinding{.keys = {ch(U'c')}, .views = one(V::Project), .request = R::CancelCheck},
    KeyBinding{.keys = {ch(U'R')}, .views = one(V::Project), .request = R::RecoverExperiments},
    KeyBinding{.keys = {ch(U'o')}, .views = one(V::Project), .action = A::ExperimentResults,
               .key_words = "sends `experiment_results` and shows Results"},
    KeyBinding{.keys = {ch(U'A')}, .action = A::OpenAssistant,
               .key_words = "opens the assistant"},

    // The help: any key closes it.
    KeyBinding{.context = C::Help, .keys = {kAnyKey}, .action = A::Close,
               .key_words = "closes, dropping what it holds"},

    // The command palette.
    KeyBinding{.context = C::Palette, .keys = {code(KeyCode::Up)}, .action = A::PreviousEntry,
               .hint = KeyHint{"↑/↓", "choose"},
               .key_words = "previous entry"},
    KeyBinding{.context = C::Palette, .keys = {code(KeyCode::Down)}, .action = A::NextEntry,
               .key_words = "next entry"},
    KeyBinding{.context = C::Palette, .keys = {code(KeyCode::Enter)}, .action = A::RunEntry,
               .hint = KeyHint{"Enter", "runs"}},
    KeyBinding{.context = C::Palette, .keys = {code(KeyCode::Esc)}, .action = A::Close,
               .hint = KeyHint{"Esc", "closes"}},
    KeyBinding{.context = C::Palette, .keys = {code(KeyCode::Backspace)}, .action = A::DeleteChar,
               .key_words = "deletes the last character"},
    KeyBinding{.context = C::Palette, .keys = {kAnyChar}, .action = A::TypeChar,
               .key_words = "is typed"},

    // The filter line.
    KeyBinding{.context = C::Filter, .keys = {code(KeyCode::Enter)}, .action = A::Submit,
               .hint = KeyHint{"Enter", "apply"}, .help = {H::Search}},
    KeyBinding{.context = C::Filter, .keys = {code(KeyCode::Esc)}, .action = A::EndEditing,
               .hint = KeyHint{"Esc", "clear"}, .help = {H::Search}},
    KeyBinding{.context = C::Filter, .keys = {code(KeyCode::Backspace)}, .action = A::DeleteChar,
               .key_words = "deletes the last character"},
    KeyBinding{.context = C::Filter, .keys = {kAnyChar}, .action = A::TypeChar,
               .key_words = "is typed"},

    // The experiment form.
    KeyBinding{.context = C::ExperimentForm, .keys = {code(KeyCode::Enter)}, .action = A::Submit,
               .hint = KeyHint{"Enter", "continues / saves"}},
    KeyBinding{.context = C::ExperimentForm, .keys = {code(KeyCode::Esc)}, .action = A::Close,
               .hint = KeyHint{"Esc", "cancels"}},
    KeyBinding{.context = C::ExperimentForm, .keys = {code(KeyCode::Backspace)}, .action = A::DeleteChar,
               .key_words = "deletes the last character"},
    KeyBinding{.context = C::ExperimentForm, .keys = {kAnyChar}, .action = A::TypeChar,
               .key_words = "is typed"},

    // The assistant's prompt line.
    KeyBinding{.context = C::Prompt, .keys = {code(KeyCode::Enter)}, .action = A::Submit,
               .hint = KeyHint{"Enter", "prepares disclosure for review"}},
    KeyBinding{.context = C::Prompt, .keys = {code(KeyCode::Esc)}, .action = A::EndEditing,
               .hint = KeyHint{"Esc", "finishes editing"}},
    KeyBinding{.context = C::Prompt, .keys = {code(KeyCode::Backspace)}, .action = A::DeleteChar,
               .key_words = "deletes the last character"},
    KeyBinding{.context = C::Prompt, .keys = {kAnyChar}, .action = A::TypeChar,
               .key_words = "is typed"},

    // The assistant; its key hints take six lines.
    KeyBinding{.context = C::Assistant, .keys = {ch(U'C')}, .action = A::Connect,
               .hint = KeyHint{"C", "connect AI with masked setup"}},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'm')}, .action = A::ToggleAiMode,
               .hint = KeyHint{"m", "enable/disable"}},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'l')}, .request = R::AiLogin,
               .hint = KeyHint{"l", "managed login separately"}},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'S')}, .request = R::AiSetupSubscription,
               .hint = KeyHint{"S", "sets up ChatGPT subscription"}, .hint_line = 1},
    KeyBinding{.context = C::Assistant, .keys = {ch(U's')}, .action = A::AttachSelection,
               .hint = KeyHint{"s", "attach selection"}, .hint_line = 1},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'i')}, .action = A::EditPrompt, .hint = KeyHint{"i", "prompt"},
               .hint_line = 1},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'y')}, .action = A::AnswerApproval, .request = R::AiApprove,
               .hint = KeyHint{"y", "approve once"}, .hint_line = 2},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'n')}, .action = A::AnswerApproval, .request = R::AiDeny,
               .hint = KeyHint{"n", "deny"}, .hint_line = 2},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'c')}, .request = R::AiCancel, .hint = KeyHint{"c", "cancel"},
               .hint_line = 2},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'p')}, .action = A::NextConnection,
               .hint = KeyHint{"p", "connection"}, .hint_line = 2},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'd')}, .request = R::AiModels, .hint = KeyHint{"d", "models"},
               .hint_line = 2},
    KeyBinding{.context = C::Assistant, .keys = {ch(U't')}, .request = R::AiProbe, .hint = KeyHint{"t", "tool probe"},
               .hint_line = 3},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'u')}, .request = R::AiAccount,
               .hint = KeyHint{"u", "account (provider actions require review)"}, .hint_line = 3},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'w')}, .request = R::AiWorkerAcquire,
               .hint = KeyHint{"w", "request isolated worker"}, .hint_line = 4},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'K')}, .request = R::AiCheckpoint,
               .hint = KeyHint{"K", "checkpoint"}, .hint_line = 4},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'r')}, .request = R::AiResume,
               .hint = KeyHint{"r", "validate resume (fresh consent required)"}, .hint_line = 4},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'e')}, .action = A::ShowEvidence,
               .hint = KeyHint{"e", "raw evidence"}, .hint_line = 5},
    KeyBinding{.context = C::Assistant, .keys = {ch(U'v')}, .action = A::ToggleAssistantRaw,
               .hint = KeyHint{"v", "raw state"}, .hint_line = 5},
    KeyBinding{.context = C::Assistant, .keys = {code(KeyCode::Up), code(KeyCode::PageUp), ch(U'k')},
               .action = A::ScrollUp, .hint = KeyHint{"PgUp/PgDn", "scroll"}, .hint_line = 5,
               .key_words = "scrolls up"},
    KeyBinding{.context = C::Assistant, .keys = {code(KeyCode::Esc), ch(U'A'), ch(U'q')}, .action = A::Close,
               .hint = KeyHint{"Esc / A", "close"}, .hint_line = 5},
    KeyBinding{.context = C::Assistant, .keys = {code(KeyCode::Down), code(KeyCode::PageDown), ch(U'j')},
               .action = A::ScrollDown,
               .key_words = "scrolls down"},
    KeyBinding{.context = C::Assistant, .keys = {code(KeyCode::Home)}, .action = A::ScrollTop,
               .key_words = "scrolls to the top"},

    // The launch-log viewer's search line.
    KeyBinding{.context = C::LogSearch, .keys = {code(KeyCode::Enter)}, .action = A::Submit,
               .key_words = "takes the text"},
    KeyBinding{.context = C::LogSearch, .keys = {code(KeyCode::Esc)}, .action = A::EndEditing,
               .key_words = "leaves the line"},
    KeyBinding{.context = C::LogSearch, .keys = {code(KeyCode::Backspace)}, .action = A::DeleteChar,
               .key_words = "deletes the last character"},
    KeyBinding{.context = C::LogSearch, .keys = {kAnyChar}, .action = A::TypeChar,
               .key_words = "is typed"},

    // The launch-log viewer.
    KeyBinding{.context = C::LaunchLog, .keys = {ch(U'/')}, .action = A::EditSearch, .hint = KeyHint{"/", "search"}},
    KeyBinding{.context = C::LaunchLog, .keys = {ch(U'a'), ch(U'e'), ch(U'w')}, .action = A::SetSeverity,
               .hint = KeyHint{"e/w/a", "severity"}},
    KeyBinding{.context = C::LaunchLog, .keys = {ch(U'c')}, .action = A::ToggleContext,
               .hint = KeyHint{"c", "context"}},
    KeyBinding{.context = C::LaunchLog, .keys = {ch(U'f')}, .action = A::FullLog, .hint = KeyHint{"f", "full"}},
    KeyBinding{.context = C::LaunchLog, .keys = {ch(U'r')}, .action = A::ReloadPage, .hint = KeyHint{"r", "refresh"}},
    KeyBinding{.context = C::LaunchLog, .keys = {code(KeyCode::Up), code(KeyCode::PageUp)}, .action = A::PreviousPage,
               .hint = KeyHint{"PgUp/PgDn", "page"},
               .key_words = "previous page"},
    KeyBinding{.context = C::LaunchLog, .keys = {code(KeyCode::Down), code(KeyCode::PageDown)}, .action = A::NextPage,
               .key_words = "next page"},
    KeyBinding{.context = C::LaunchLog, .keys = {ch(U'k'), ch(U'j')}, .action = A::ScrollLines,
               .hint = KeyHint{"j/k", "scroll"}},
    KeyBinding{.context = C::LaunchLog, .keys = {code(KeyCode::Left), code(KeyCode::Right)}, .action = A::PanLog,
               .hint = KeyHint{"←/→", "pan"}},
    KeyBinding{.context = C::LaunchLog, .keys = {code(KeyCode::Esc), ch(U'L')}, .action = A::Close,
               .hint = KeyHint{"Esc", "close"}},
};

}  // namespace key_table_detail

// Every binding, in table order.
constexpr std::span<const KeyBinding> key_bindings() { return key_table_detail::kBindings; }

// Not constexpr, so reaching one while the key table is checked stops the compile; the
// compiler's message names the fault.
namespace key_table_fault {
void key_bound_twice_in_one_context_and_view();  // a row's key that an earlier row already takes
}  // namespace key_table_fault

// Within a context, a key that an earlier row of a view it shares takes (or an Always row, which
// comes first everywhere) would never run while its hint still showed. Every key of every row
// must be reachable in each of its views: one row per key and set of views.
constexpr bool each_key_bound_once(std::span<const KeyBinding> bindings) {
    const auto shadows = [](const KeyBinding& earlier, const KeyBinding& later) {
        if (earlier.context != later.context && earlier.context != KeyContext::Always) return false;
        bool shared_view = false;
        for (const ViewId v : kViewIds) shared_view = shared_view || (earlier.views.contains(v) && later.views.contains(v));
        return shared_view;
    };
    for (std::size_t i = 0; i < bindings.size(); ++i)
        for (std::size_t j = 0; j < bindings.size(); ++j) {
            // An Always row comes first wherever it stands in the table.
            const bool before = j < i || (bindings[j].context == KeyContext::Always && bindings[i].context != KeyContext::Always);
            if (!before || !shadows(bindings[j], bindings[i])) continue;
            for (const KeyMatch& key : bindings[i].keys.keys())
                for (const KeyMatch& held : bindings[j].keys.keys())
                    if (held.covers(key)) key_table_fault::key_bound_twice_in_one_context_and_view();
        }
    return true;
}
static_assert(each_key_bound_once(key_bindings()), "no key of a context and view is bound twice");

// A row that sends a request names it: its handler sends it in any context.
constexpr bool send_rows_name_their_request() {
    for (const KeyBinding& b : key_bindings())
        if ((b.action == KeyAction::Send || b.action == KeyAction::AnswerApproval) && !b.request) return false;
    return true;
}
static_assert(send_rows_name_their_request(), "a Send or AnswerApproval row names its request");

// Every row has words for the README's key list: its own, else in an overlay or input line its
// hint's, else the request it sends.
constexpr bool each_key_has_words(std::span<const KeyBinding> bindings) {
    for (const KeyBinding& b : bindings) {
        const bool in_overlay = b.context != KeyContext::Main && b.context != KeyContext::Always;
        if (b.key_words.empty() && !(in_overlay && b.hint) && b.action != KeyAction::Send) return false;
    }
    return true;
}
static_assert(each_key_has_words(key_bindings()), "a row whose hint or request does not say what it does has key_words");

// Every action is some row's, so that no handler is left with no key to reach it.
constexpr bool every_action_is_bound() {
    for (const KeyAction action : term::enum_values<KeyAction>()) {
        bool bound = false;
        for (const KeyBinding& b : key_bindings()) bound = bound || b.action == action;
        if (!bound) return false;
    }
    return true;
}
static_assert(every_action_is_bound(), "every KeyAction is bound by a row of the key table");

// The binding of a key in a context (and, for the main map, a view): the Always bindings
// first, then the first of the context's bindings that matches; nullptr when none does.
const KeyBinding* find_key_binding(const term::KeyEvent& key, KeyContext context, ViewId view = ViewId::Health);

// Whether a paired binding's key is its first one (back, left, up), not its second.
bool is_first_key(const KeyBinding& binding, const term::KeyEvent& key);

// The footer hints of a view (before the separator), and those of every view (after it).
const std::vector<KeyHint>& view_key_hints(ViewId view);
const std::vector<KeyHint>& common_key_hints();
// The footer while the first session is read: the hints of the keys that quit at once, q's
// only while `q_quits` (no key typed ahead may have opened an input that takes it).
std::vector<KeyHint> loading_key_hints(bool q_quits);

// An overlay's or input line's key hints as "{key} {label}" joined by `separator`; for the
// assistant, one of its hint lines.
std::string context_key_hints(KeyContext context, std::string_view separator = " · ", std::uint8_t line = 0);
// The number of hint lines of a context.
std::size_t context_hint_line_count(KeyContext context);

// The key rows an inspector lists for a view: "{key}  {words}" lines.
std::string inspector_key_rows(ViewId view);
// The keys those rows begin with, in any view.
const std::vector<std::string_view>& inspector_row_keys();

// The help screen's whole text.
const std::string& help_text();

}  // namespace qv
