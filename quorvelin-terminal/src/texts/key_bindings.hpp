#pragma once
// The main key map as one table: each binding's keys, the views it holds in, what it does,
// its footer hint and its help line. The key dispatch, the footer and the help overlay all
// read it, so a binding cannot be added to one and missed by the others.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.hpp"
#include "term/input.hpp"

namespace qv {

// What a binding of the main key map does; the key handler runs it.
enum class KeyAction : std::uint8_t {
    Quit,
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
    ScrollPage,   // PageUp back, PageDown on
    SeekStart,
    SelectFirst,
    SelectLast,
    Seek,         // ← back, → on
    Pan,          // ← left, → right
    Activate,
    RunCheck,
    Back,
    PauseResume,
    Play,
    Stop,
    ToggleSide,
    CycleStatus,
    ToggleRaw,
    RefreshProject,
    Refresh,
    RecoverExperiments,
    RefreshTask,
    PlanExperiment,
    FinishExperiment,
    ExperimentResults,
    CancelCheck,
    AttachExperiment,
    Inspect,
    MessageTf,
    ConfigDiff,
    Export,
    ExportElsewhere,  // the notice that export needs an entity view
    CopyCheck,
    OpenLaunchLog,
    OpenAssistant,
};

// One key: a key code, or for characters a range of them (matched whatever the modifiers).
struct KeyMatch {
    term::KeyCode code = term::KeyCode::Char;
    char32_t first = 0;
    char32_t last = 0;

    constexpr bool matches(const term::KeyEvent& key) const {
        if (key.code != code) return false;
        return code != term::KeyCode::Char || (key.ch >= first && key.ch <= last);
    }
};

// The lines of the help overlay's key list, in the order shown.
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
inline constexpr std::size_t kHelpLineCount = 17;
std::string_view help_line_text(HelpLine line);

struct KeyHint {
    std::string_view key;
    std::string_view label;
    friend bool operator==(const KeyHint&, const KeyHint&) = default;
};

struct KeyBinding {
    KeyMatch key;
    std::optional<KeyMatch> also;  // a second key for the same binding (↑ and k)
    ViewSet views;
    KeyAction action;
    std::optional<KeyHint> hint;
    ViewSet hint_views = {};  // where the footer shows the hint; every view: after each view's own
    std::optional<HelpLine> help = std::nullopt;

    constexpr bool matches(const term::KeyEvent& k) const { return key.matches(k) || (also && also->matches(k)); }
};

// Every binding. No two share a key in one view; the footer lists a view's hints in this order.
std::span<const KeyBinding> key_bindings();

// The binding of a key in a view, or nullptr.
const KeyBinding* find_key_binding(const term::KeyEvent& key, ViewId view);

// The footer hints of a view (before the separator), and those of every view (after it).
const std::vector<KeyHint>& view_key_hints(ViewId view);
const std::vector<KeyHint>& common_key_hints();

// The help overlay's whole text.
const std::string& help_text();

}  // namespace qv
