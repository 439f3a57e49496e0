// The actions of the Workbench, their key bindings, and which page serves which: the home
// screen and the overlay view each handle a fixed subset, and an action that the page shown
// does not handle does nothing. One row per action in actions.cpp holds its name, keys, pages
// and body; the bodies are short: a few members and a render request, or one launcher call
// (which makes its own checks and texts). Plain C++; the window's key router turns a key
// press into a keystroke text and calls dispatch_action.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/workbench.hpp"
#include "protocol/enum_rows.hpp"
#include "scene/clock.hpp"
#include "workflow/host.hpp"

namespace lw {

enum class Action : std::uint8_t {
    ModeReplay,
    ModeLive,
    ModeCompare,
    SelectNext,
    SelectPrevious,
    ShowEditor,
    ShowReview,
    ShowLog,
    ShowDiff,
    OpenPalette,
    CloseOverlay,
    ShowRuns,
    ToggleTheme,
    PlayPause,
    StepForward,
    StepBack,
    StepForwardLong,
    StepBackLong,
    FitScene,
    PreviousArm,
    NextArm,
    ConnectService,
    SubmitPreflight,
    CancelJob,
    NewReviewedAttempt,
    ResolvePrior,
    StartCandidate,
    ProposeEdit,
    ApproveEdit,
    RunFocused,
    CommitReviewed,
    RefreshSimulationPlan,
    PrepareSimulation,
    ApproveCanonical,
    ApprovePaired,
    RunCanonical,
    RunPaired,
    RecoverWorkflow,
};

// The keys with a name of their own in the binding syntax, beside the letters "a"-"z" and the
// digits "0"-"9"; the window's key router names a key press with these names (keystroke_text),
// and the action table takes no key it cannot name (checked when it compiles).
enum class NamedKey : std::uint8_t { Down, Up, Left, Right, Space, Escape, BracketLeft, BracketRight, Enter, Tab };
inline constexpr std::array<std::string_view, 10> named_key_texts{"down",  "up", "left", "right", "space",
                                                                  "escape", "[",  "]",    "enter", "tab"};
static_assert(named_key_texts.size() == enum_count<NamedKey>(), "named_key_texts holds one text per NamedKey");
constexpr std::string_view named_key_text(NamedKey key) { return named_key_texts[static_cast<std::size_t>(key)]; }
// The modifier prefixes of a keystroke text, in the order they are written ("ctrl-shift-k").
inline constexpr std::array<std::string_view, 4> modifier_prefixes{"ctrl-", "alt-", "shift-", "cmd-"};

// Whether the router can ever produce this keystroke text: modifiers in order, then a letter,
// a digit or a named key.
constexpr bool nameable_keystroke(std::string_view key) {
    for (std::string_view prefix : modifier_prefixes)
        if (key.starts_with(prefix)) key.remove_prefix(prefix.size());
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9'))) return true;
    for (std::string_view name : named_key_texts)
        if (key == name) return true;
    return false;
}

// The action's first key as the window shows it beside a control: "1", "Ctrl K"; empty for an
// action without a key.
std::string key_hint(Action action);

// The action's name without its namespace ("StepForward").
std::string_view action_name(Action action);

// The action a keystroke text ("down", "j", "shift-left", "ctrl-k", "space", "escape", "[")
// is bound to, in the context "Workbench && !Input"; none for an unbound one.
std::optional<Action> bound_action(std::string_view keystroke);

// The page that shows the Workbench, each with its own handler set.
enum class ActionPage : std::uint8_t { Home, Overlay };
ActionPage page_of(const Workbench& wb);
bool page_handles(ActionPage page, Action action);

// The marker line that the overlay's ShowDiff handler writes to standard error first (the
// window is Qt's, so its package name leads).
inline constexpr std::string_view diff_marker_line = "qt_action_diff\n";

// Runs the handler of `page` for the action, when that page has one; answers whether it had.
// `now` is the monotonic instant of the key press (playback and the Live test use it).
bool dispatch_action(Action action, ActionPage page, Workbench& wb, Host& host, Instant now);
bool dispatch_action(Action action, ActionPage page, Workbench& wb, Host& host);

// Cursor step of scene A by `seconds` (stops playback first, always re-renders).
void step_cursor(SceneStates& scenes, Host& host, double seconds);
void play_pause(SceneStates& scenes, Host& host, Instant now);
void demo_row_step(PaneState& panes, Host& host, int delta);

}  // namespace lw
