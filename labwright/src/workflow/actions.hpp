// The actions of the Workbench, their key bindings, and which page serves which: the home
// screen and the overlay view each handle a fixed subset, and an action that the page shown
// does not handle does nothing. One row per action in actions.cpp holds its name, keys, pages
// and body, and the two rules of an action with a control (action_rules.hpp); the bodies are
// short: a few members and a render request, or one launcher call (which refuses by the row's
// rule, then makes its own guard and claim). Plain C++; the window's key router turns a key
// press into a Keystroke and calls dispatch_action with the action bound to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/enum_rows.hpp"
#include "scene/clock.hpp"
#include "workflow/action_rules.hpp"
#include "workflow/host.hpp"
#include "workflow/keystroke.hpp"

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
    RetireWorkflow,
};

// The groups of the command palette: three of commands, then the runs and the arms.
enum class PaletteGroupIndex : std::uint8_t { Modes = 0, Scene = 1, ServiceAndView = 2, Runs = 3, Arms = 4 };

// An action the command palette lists: the group, and the label it shows there.
struct PaletteCommand {
    Action action;
    PaletteGroupIndex group;
    Words label;
};
// The actions whose rows say they belong in the palette, group by group, each group in the
// order its rows give.
std::vector<PaletteCommand> palette_commands();

// The action's first key as the window shows it beside a control: "1", "Ctrl K"; empty for an
// action without a key.
Shown key_hint(Action action);

// The action's name without its namespace ("StepForward").
std::string_view action_name(Action action);

// The steps of the command palette's own keys, read while its query has the focus (there the
// Workbench's bindings do not act, as in any input): move the selection, choose the selected
// item, dismiss (a query first, then the palette), and stay (the query is the palette's one stop,
// and the palette's own key opens nothing more).
enum class PaletteStep : std::uint8_t { Previous, Next, Choose, Dismiss, Stay };

// Where a key press is read: the Workbench outside its inputs ("Workbench && !Input"), or the
// command palette's query. Every other input takes its keys as typed.
enum class KeyContext : std::uint8_t { Workbench, PaletteQuery };

// What a keystroke is bound to: an action of the Workbench or a step of the palette.
using KeyTarget = std::variant<Action, PaletteStep>;

// The target a keystroke is bound to in the context; none for an unbound one.
std::optional<KeyTarget> bound_key(KeyContext context, Keystroke keystroke);

// The action a keystroke is bound to, in the context "Workbench && !Input"; none for an
// unbound one.
std::optional<Action> bound_action(Keystroke keystroke);

// The label of the action's button ("Commit candidate"); empty for an action without one.
Words button_label(Action action);

// What the key bound to the target does, as the README's key list says it: an action's palette
// label, else its button's, else its row's own words; a palette step's row's words.
Words key_words(KeyTarget target);

// The action's two rules, read from its row: whether its control looks enabled, and the
// launcher's refusal of a press, in two stages: before its guard and claim (none when it goes
// on to them), and once it holds the busy claim (none when it goes on to its worker). An
// action without a control looks enabled and has no refusal of its own.
bool looks_enabled(Action action, const RuleView& view);
std::optional<Refusal> refusal(Action action, const RuleView& view);
std::optional<Refusal> claimed_refusal(Action action, const RuleView& view);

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
// On a demo pane, the fixture row at `index` (the last for any index past it), shown on the demo
// log pane; elsewhere nothing. The keys step by one row, the row clicks choose one.
void choose_demo_row(PaneState& panes, Host& host, std::size_t index);
void demo_row_step(PaneState& panes, Host& host, int delta);

}  // namespace lw
