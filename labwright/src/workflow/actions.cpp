/*
 * Turns key presses, button presses and palette choices into work through one compile-time table,
 * where a single row holds an action's keys, pages, palette place, labels, rules and body. A
 * keystroke is looked up in the table of its context, and dispatch_action then runs the row's body
 * if the row's page mask includes the page shown. The bodies change view state or pass a launcher
 * to launch. A second, smaller table holds the keys of the palette's query. Consteval checks read
 * both tables during compilation, and the run-time lookups lean on them: they take unique keys and
 * gapless palette places as given and do not test again.
 */
#include "workflow/actions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <unistd.h>

#include "core/demo_fixtures.hpp"
#include "core/startup.hpp"
#include "core/theme.hpp"
#include "workflow/launch.hpp"
#include "workflow/home_overlays.hpp"
#include "workflow/launchers.hpp"
#include "records/check_names.hpp"
#include "records/row_words.hpp"

namespace lw {

namespace {

// The two-argument lw::show_pane is given no host, so this overload adds the render request that
// puts the new pane on the screen.
void show_pane(PaneState& panes, Host& host, Pane pane) {
    lw::show_pane(panes, pane);
    host.request_render();
}

// A mode switch changes what lies under the home screen's transient overlay: the overlay goes
// first, as on a page change.
void switch_mode(Workbench& wb, Host& host, Mode mode, Instant now) {
    // The test comes before set_mode, so a switch made with no overlay open skips the closing call
    // entirely.
    if (wb.panes.overlay != HomeOverlay::None) show_runs_sheet(wb.panes, false, host);
    set_mode(wb.scenes, wb.job, mode, host, now);
}

}  // namespace

// Bounds are left to place_cursor: a step of -1.0 from a cursor at 0.4 hands it -0.6. The playing
// flag and the anchor are cleared together, because an anchor left behind would still describe a
// run that has ended.
void step_cursor(SceneStates& scenes, Host& host, double seconds) {
    SceneState& a = scenes.scene_a;
    a.playing = false;
    a.play_anchor.reset();
    place_cursor(a, a.playback_cursor + seconds);
    host.request_render();
}

// Without a ready duration the press changes no playback state and only asks for a render.
// Otherwise it flips the playing flag, and the anchor follows it: set while playing, empty while
// paused.
void play_pause(SceneStates& scenes, Host& host, Instant now) {
    SceneState& a = scenes.scene_a;
    if (const std::optional<double> d = ready_duration(a)) {
        const bool was_playing = a.playing;
        a.playing = !was_playing;
        if (was_playing) {
            // A pause leaves playback_cursor as it is, so the next start resumes from there.
            a.play_anchor.reset();
        } else {
            // A cursor at or past the end starts over: with a duration of 12.0, a cursor at 12.0
            // goes back to 0.0, while one at 7.5 stays. This has to come before anchor_position is
            // copied from the cursor, or the run would be anchored at the end.
            if (*d <= a.playback_cursor) a.playback_cursor = 0.0;
            // The instant and the cursor position are stored as a pair, so that a later position
            // can be worked out from the time passed since the anchor. Changing one without the
            // other would make playback jump.
            a.play_anchor = now;
            a.anchor_position = a.playback_cursor;
        }
    }
    host.request_render();
}

void choose_demo_row(PaneState& panes, Host& host, std::size_t index) {
    // Leaves before list_index is touched, so the row keys pressed on another overlay pane neither
    // move a selection nor switch the pane.
    if (!is_demo_pane(panes.pane)) return;
    panes.list_index = demo_row_at(index);
    show_pane(panes, host, demo_pane);
}

// Reads only the sign of delta: above zero steps down one row, and anything else, zero included,
// steps up one.
void demo_row_step(PaneState& panes, Host& host, int delta) {
    const std::size_t at = panes.list_index;
    // At either end the same index is passed on instead of being skipped, so the press still shows
    // the demo log pane. The test for at > 0 in the other branch keeps the unsigned index from
    // wrapping round to a huge value at row 0.
    if (delta > 0) choose_demo_row(panes, host, at < demo_last_index ? at + 1 : at);
    else choose_demo_row(panes, host, at > 0 ? at - 1 : at);
}

namespace {

using Pages = std::uint8_t;
// One bit per page, shifted by the enum's value: Home is 0 and gives 1, Overlay is 1 and gives 2,
// so on_both is 3. page_handles builds its bit with the same shift, and the two must stay alike.
constexpr Pages on_home = 1u << static_cast<unsigned>(ActionPage::Home);
constexpr Pages on_overlay = 1u << static_cast<unsigned>(ActionPage::Overlay);
constexpr Pages on_both = on_home | on_overlay;

// An action's keys in the context "Workbench && !Input": none, one or two, written as binding
// texts ({"down", "j"}) that are read as the table compiles.
class ActionKeys {
public:
    consteval ActionKeys() = default;
    // The unused places are filled with the last key given, and count_ tells how many are real.
    // The constructors are consteval, so a key text is read while compiling and costs nothing at
    // run time.
    consteval ActionKeys(Keystroke first) : keys_{first, first, first}, count_(1) {}
    consteval ActionKeys(Keystroke first, Keystroke second) : keys_{first, second, second}, count_(2) {}
    consteval ActionKeys(Keystroke first, Keystroke second, Keystroke third) : keys_{first, second, third}, count_(3) {}
    constexpr const Keystroke* begin() const { return keys_.data(); }
    // Ends after the real keys, not after the array. Were the filler included, {"1"} would be seen
    // as three equal keys and keys_bound_once would reject the table.
    constexpr const Keystroke* end() const { return keys_.data() + count_; }
    constexpr bool empty() const { return count_ == 0; }

private:
    // Both elements always written, as GCC 12 cannot read a defaulted one in a constant expression.
    std::array<Keystroke, 3> keys_{KeyName::A, KeyName::A, KeyName::A};
    std::size_t count_ = 0;
};

// An action's button label (empty for an action without one), when its control looks enabled
// and when its launcher refuses, side by side: before the busy claim, and once the launcher
// holds it (a busy service is said before these).
struct ActionRules {
    Words label = "";
    // The three pointers default to real functions, so a row that names no rules can be called
    // like any other, without a null test. A row that gives only a label, such as ResolvePrior,
    // looks enabled and refuses nothing by its rules.
    bool (*looks_enabled)(const RuleView& view) = rules::always;
    std::optional<Refusal> (*refusal)(const RuleView& view) = rules::never;
    std::optional<Refusal> (*claimed_refusal)(const RuleView& view) = rules::never;
};

// Where the command palette lists an action: its group, its place there (1, 2, … within the
// group) and its label; an action with no label is not listed.
struct PaletteEntry {
    // The group and place mean something only when the label is set, so the Modes default does not
    // list an action. A listed row that keeps the default place 0 fails actions_complete.
    PaletteGroupIndex group = PaletteGroupIndex::Modes;
    std::uint8_t place = 0;
    Words label = "";
};

// An action's name, its keys, the pages whose handler set holds it, its body, its palette
// entry, its rules, and what its key does in the README's key list where neither its palette
// label nor its button's says it.
struct ActionRow {
    Action value;
    std::string_view name;
    ActionKeys keys;
    // A mask of the on_ bits; actions_complete rejects 0, as no page could then run the action.
    Pages pages;
    // A plain function pointer, so a row's lambda may capture nothing: whatever the body needs
    // comes in through the workbench, the host and the instant.
    void (*run)(Workbench& wb, Host& host, Instant now);
    PaletteEntry palette = {};
    ActionRules rules = {};
    Words key_words = "";
};

// The initialisers are positional, so a row that skips the palette entry or the rules holds its
// place with {}. A new action needs its enumerator and its row at the same position. For example,
// "p" finds SubmitPreflight, whose mask allows both pages, and its body hands on_submit_preflight
// to launch.
constexpr std::array action_rows{
    ActionRow{Action::ModeReplay, "ModeReplay", {"1"}, on_home,
              [](Workbench& wb, Host& host, Instant now) { switch_mode(wb, host, Mode::Replay, now); },
              {PaletteGroupIndex::Modes, 1, "Replay"}},
    ActionRow{Action::ModeLive, "ModeLive", {"2"}, on_home,
              [](Workbench& wb, Host& host, Instant now) { switch_mode(wb, host, Mode::Live, now); },
              {PaletteGroupIndex::Modes, 2, "Live"}},
    ActionRow{Action::ModeCompare, "ModeCompare", {"3"}, on_home,
              [](Workbench& wb, Host& host, Instant now) { switch_mode(wb, host, Mode::Compare, now); },
              {PaletteGroupIndex::Modes, 3, "Compare"}},
    ActionRow{Action::SelectNext, "SelectNext", {"down", "j"}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { demo_row_step(wb.panes, host, +1); },
              {}, {}, "Next row (demo panes)"},
    ActionRow{Action::SelectPrevious, "SelectPrevious", {"up", "k"}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { demo_row_step(wb.panes, host, -1); },
              {}, {}, "Previous row (demo panes)"},
    ActionRow{Action::ShowEditor, "ShowEditor", {"e"}, on_both,
              [](Workbench& wb, Host& host, Instant) {
                  // In a read-only window the press does nothing here, yet dispatch_action still
                  // answers true, because the page does have a handler for the key.
                  if (!wb.connection.read_only) show_pane(wb.panes, host, Pane::Editor);
              },
              {}, {}, "Editor pane (writable window)"},
    ActionRow{Action::ShowReview, "ShowReview", {"v"}, on_both,
              [](Workbench& wb, Host& host, Instant) {
                  if (!wb.connection.read_only) show_pane(wb.panes, host, Pane::Review);
              },
              {}, {}, "Review pane (writable window)"},
    ActionRow{Action::ShowLog, "ShowLog", {"l"}, on_both,
              [](Workbench& wb, Host& host, Instant) { show_pane(wb.panes, host, Pane::ServiceLogs); },
              {PaletteGroupIndex::ServiceAndView, 4, "Service logs"}},
    ActionRow{Action::ShowDiff, "ShowDiff", {"d"}, on_both,
              [](Workbench& wb, Host& host, Instant) {
                  // Pressed on the overlay page, it first writes its marker line (best effort, like
                  // every timing line: a failed write is not reported).
                  if (page_of(wb) == ActionPage::Overlay) write_stderr(diff_marker_line);
                  // Comes after the page test, which reads the current pane: a press on the home
                  // screen writes no marker line although it leads to the diff pane.
                  show_pane(wb.panes, host, Pane::CandidateDiff);
              },
              {PaletteGroupIndex::ServiceAndView, 5, "Candidate diff"}},
    ActionRow{Action::OpenPalette, "OpenPalette", {"ctrl-k"}, on_home,
              [](Workbench& wb, Host& host, Instant) { open_palette(wb.panes, host); },
              {}, {}, "Command palette"},
    ActionRow{Action::CloseOverlay, "CloseOverlay", {"escape"}, on_home,
              [](Workbench& wb, Host& host, Instant) { close_overlay(wb.panes, host); },
              {}, {}, "Close the palette, the runs sheet or the menu"},
    ActionRow{Action::ShowRuns, "ShowRuns", {"g"}, on_home,
              [](Workbench& wb, Host& host, Instant) { show_runs_sheet(wb.panes, true, host); },
              {PaletteGroupIndex::ServiceAndView, 3, "Runs"}},
    ActionRow{Action::ToggleTheme, "ToggleTheme", {"t"}, on_both, [](Workbench&, Host&, Instant) { toggle_theme(); },
              {PaletteGroupIndex::ServiceAndView, 2, "Theme: switch dark and light"}},
    ActionRow{Action::PlayPause, "PlayPause", {"space"}, on_home,
              [](Workbench& wb, Host& host, Instant now) { play_pause(wb.scenes, host, now); },
              {PaletteGroupIndex::Scene, 1, "Play or pause"}},
    ActionRow{Action::StepForward, "StepForward", {"right"}, on_home,
              [](Workbench& wb, Host& host, Instant) { step_cursor(wb.scenes, host, 1.0); },
              {PaletteGroupIndex::Scene, 3, "Step forward 1 s"}},
    ActionRow{Action::StepBack, "StepBack", {"left"}, on_home,
              [](Workbench& wb, Host& host, Instant) { step_cursor(wb.scenes, host, -1.0); },
              {PaletteGroupIndex::Scene, 2, "Step back 1 s"}},
    ActionRow{Action::StepForwardLong, "StepForwardLong", {"shift-right"}, on_home,
              [](Workbench& wb, Host& host, Instant) { step_cursor(wb.scenes, host, 5.0); },
              {}, {}, "Step forward 5 s"},
    ActionRow{Action::StepBackLong, "StepBackLong", {"shift-left"}, on_home,
              [](Workbench& wb, Host& host, Instant) { step_cursor(wb.scenes, host, -5.0); },
              {}, {}, "Step back 5 s"},
    ActionRow{Action::FitScene, "FitScene", {"f"}, on_home,
              [](Workbench& wb, Host& host, Instant) {
                  set_zoom(wb.scenes.scene_a, 1.0f);
                  host.request_render();
              },
              {PaletteGroupIndex::Scene, 4, "Fit the scene"}},
    ActionRow{Action::PreviousArm, "PreviousArm", {"["}, on_home,
              [](Workbench& wb, Host& host, Instant) {
                  // The flag is the direction: false goes to the previous arm and true, in
                  // NextArm, to the next.
                  cycle_arm(wb.scenes, false);
                  host.request_render();
              },
              {PaletteGroupIndex::Scene, 5, "Previous arm"}},
    ActionRow{Action::NextArm, "NextArm", {"]"}, on_home,
              [](Workbench& wb, Host& host, Instant) {
                  cycle_arm(wb.scenes, true);
                  host.request_render();
              },
              {PaletteGroupIndex::Scene, 6, "Next arm"}},
    ActionRow{Action::ConnectService, "ConnectService", {"r"}, on_both,
              [](Workbench& wb, Host& host, Instant) { launch(connect_service, wb, host); },
              {PaletteGroupIndex::ServiceAndView, 1, "Connect or reconnect"}},
    ActionRow{Action::SubmitPreflight, "SubmitPreflight", {"p"}, on_both,
              [](Workbench& wb, Host& host, Instant) { launch(on_submit_preflight, wb, host); },
              {}, {"Run preflight", rules::always, rules::preflight_refusal, rules::preflight_claimed_refusal}},
    ActionRow{Action::CancelJob, "CancelJob", {"c"}, on_both,
              [](Workbench& wb, Host& host, Instant) { launch(cancel_job, wb, host); },
              {}, {"Cancel owned job", rules::owned_active_job, rules::cancel_refusal}},
    ActionRow{Action::NewReviewedAttempt, "NewReviewedAttempt", {"n"}, on_both,
              [](Workbench& wb, Host& host, Instant) { launch(new_reviewed_attempt, wb, host); },
              {}, {"New reviewed attempt", rules::always, rules::never, rules::new_attempt_claimed_refusal}},
    ActionRow{Action::ResolvePrior, "ResolvePrior", {"u"}, on_both,
              [](Workbench& wb, Host& host, Instant) { launch(resolve_prior, wb, host); },
              {}, {"Resolve prior"}},
    // No key: the buttons run these. StartCandidate and RefreshSimulationPlan serve both pages,
    // as the home screen's dock shows a button of each besides the panes' own.
    ActionRow{Action::StartCandidate, "StartCandidate", {}, on_both,
              [](Workbench& wb, Host& host, Instant) { launch(start_candidate, wb, host); },
              {}, {"Create candidate", rules::always, rules::candidate_refusal}},
    ActionRow{Action::ProposeEdit, "ProposeEdit", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(on_propose_edit, wb, host); },
              {}, {"Propose edit", rules::has_candidate, rules::propose_refusal}},
    ActionRow{Action::ApproveEdit, "ApproveEdit", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(approve_edit, wb, host); },
              {}, {"Approve exact patch", rules::has_proposal, rules::approve_refusal}},
    ActionRow{Action::RunFocused, "RunFocused", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(run_focused_check, wb, host); },
              {}, {"Run focused check", rules::focused_grant, rules::focused_refusal}},
    ActionRow{Action::CommitReviewed, "CommitReviewed", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(commit_reviewed, wb, host); },
              {}, {"Commit candidate", rules::focused_passed, rules::commit_refusal}},
    ActionRow{Action::RefreshSimulationPlan, "RefreshSimulationPlan", {}, on_both,
              [](Workbench& wb, Host& host, Instant) { launch(refresh_simulation_plan, wb, host); },
              {}, {"Refresh plan", rules::has_candidate, rules::plan_refusal}},
    ActionRow{Action::PrepareSimulation, "PrepareSimulation", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(on_prepare_simulation, wb, host); },
              {}, {"Prepare simulation", rules::preparable, rules::prepare_refusal}},
    ActionRow{Action::ApproveCanonical, "ApproveCanonical", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(on_approve_simulation, wb, host, SimulationAction::CanonicalGate); },
              {}, {"Approve canonical", rules::canonical_approvable, rules::approve_canonical_refusal}},
    ActionRow{Action::ApprovePaired, "ApprovePaired", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(on_approve_simulation, wb, host, SimulationAction::PairedSimulation); },
              {}, {"Approve paired run", rules::paired_approvable, rules::approve_paired_refusal}},
    ActionRow{Action::RunCanonical, "RunCanonical", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(run_simulation, wb, host, SimulationAction::CanonicalGate); },
              {}, {"Run canonical", rules::canonical_runnable, rules::run_canonical_refusal}},
    ActionRow{Action::RunPaired, "RunPaired", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(run_simulation, wb, host, SimulationAction::PairedSimulation); },
              {}, {"Run paired simulation", rules::paired_runnable, rules::run_paired_refusal}},
    ActionRow{Action::RecoverWorkflow, "RecoverWorkflow", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(recover_workflow, wb, host); },
              {}, {"Recover saved keys", rules::always, rules::recover_refusal}},
    ActionRow{Action::RetireWorkflow, "RetireWorkflow", {}, on_overlay,
              [](Workbench& wb, Host& host, Instant) { launch(retire_workflow, wb, host); },
              {}, {"Retire saved change", rules::always, rules::retire_refusal}},
};

// The palette's steps, their keys, read as the Workbench's are, and what the keys do in the
// README's key list.
struct PaletteStepRow {
    // Named value as in ActionRow, because bound_in serves both tables and takes its return type
    // from this member.
    PaletteStep value;
    ActionKeys keys;
    Words key_words;
};

// These keys may repeat ones of action_rows, such as "up", "escape" and "ctrl-k", since each table
// is checked on its own and bound_key reads just the one for its context.
constexpr std::array palette_step_rows{
    PaletteStepRow{PaletteStep::Previous, {"up"}, "previous item"},
    PaletteStepRow{PaletteStep::Next, {"down"}, "next item"},
    PaletteStepRow{PaletteStep::Choose, {"enter"}, "chooses the item"},
    PaletteStepRow{PaletteStep::Dismiss, {"escape"}, "clears the query, then closes the palette"},
    // Tab and Shift+Tab would move the focus out of the query, which closes the palette; Ctrl+K
    // opens the palette that is open already: it stays as it is (the query's own Ctrl+K would
    // cut the query after the cursor).
    PaletteStepRow{PaletteStep::Stay, {"tab", "shift-tab", "ctrl-k"}, "nothing: the query keeps the focus"},
};

// Within one context a keystroke is bound at most once.
template <class Row, std::size_t N>
consteval bool keys_bound_once(const std::array<Row, N>& rows) {
    for (const Row& row : rows)
        for (const Keystroke& key : row.keys) {
            // The count covers the whole table, the key's own entry included, so a sound key is
            // seen exactly once. A key written twice, in two rows or within one, is seen twice and
            // fails.
            std::size_t seen = 0;
            for (const Row& other : rows)
                for (const Keystroke& other_key : other.keys) seen += other_key == key ? 1 : 0;
            if (seen != 1) return false;
        }
    return true;
}

// Every action has a name, a body and a page that serves it; the listed actions of a palette
// group take its places 1, 2, … once each.
template <std::size_t N>
consteval bool actions_complete(const std::array<ActionRow, N>& rows) {
    for (const ActionRow& row : rows) {
        if (row.name.empty() || row.pages == 0 || row.run == nullptr) return false;
        if (!row.palette.label.view().empty()) {
            std::size_t listed = 0;
            std::size_t same_place = 0;
            for (const ActionRow& other : rows) {
                // The row itself passes this test as well, which is why same_place must come to 1
                // and not 0.
                if (other.palette.label.view().empty() || other.palette.group != row.palette.group) continue;
                ++listed;
                same_place += other.palette.place == row.palette.place ? 1 : 0;
            }
            // If each of n listed rows has its own place between 1 and n, no place can be missing.
            // Places 1, 2 and 4 in a group of three fail, as 4 is above 3.
            if (row.palette.place == 0 || row.palette.place > listed || same_place != 1) return false;
        }
    }
    return true;
}

static_assert(rows_in_enum_order<Action>(action_rows), "action_rows holds one row per action, in action order");
static_assert(actions_complete(action_rows), "every action has a name and a page, and no palette place is taken twice or skipped");
static_assert(keys_bound_once(action_rows), "no key of the Workbench is bound twice");
// The key list says what each key does in one set of words: the palette label, else the
// button's, else the row's own; a row with a label says no words of its own besides.
template <std::size_t N>
consteval bool keys_have_words_once(const std::array<ActionRow, N>& rows) {
    for (const ActionRow& row : rows) {
        const bool labelled = !row.palette.label.view().empty() || !row.rules.label.view().empty();
        const bool own = !row.key_words.view().empty();
        // key_words returns a label before it looks at the row's own words, so words given beside
        // a label would never be shown.
        if (labelled && own) return false;
        // A row without keys may go without words, since the key list has no entry for it.
        if (!row.keys.empty() && !labelled && !own) return false;
    }
    return true;
}

static_assert(keys_have_words_once(action_rows),
              "an action with a key has words for the key list: a palette or button label, or else key_words");
static_assert(rows_in_enum_order<PaletteStep>(palette_step_rows), "palette_step_rows holds one row per step, in step order");
static_assert(std::all_of(palette_step_rows.begin(), palette_step_rows.end(), [](const PaletteStepRow& r) { return !r.key_words.view().empty(); }),
              "every palette step has words for the key list");
static_assert(std::all_of(palette_step_rows.begin(), palette_step_rows.end(), [](const PaletteStepRow& r) { return !r.keys.empty(); }),
              "every palette step has a key");
static_assert(keys_bound_once(palette_step_rows), "no key of the palette is bound twice");

// The one way from an action to its row for the name, hint, label, rule and dispatch functions; it
// expects a declared enumerator.
constexpr const ActionRow& action_row(Action action) { return row_of(action_rows, action); }

}  // namespace

std::string_view action_name(Action action) { return action_row(action).name; }

namespace {

// "A" … "Z", the capitals of the letter keys.
constexpr auto capital_letters = []<std::size_t... I>(std::index_sequence<I...>) {
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return std::array<Words, sizeof...(I)>{Words(letters.substr(I, 1))...};
}(std::make_index_sequence<26>{});

}  // namespace

// Shows the first key alone: SelectNext gives the hint for "down" and leaves out "j". Modifiers
// come in the order of modifier_rows, each followed by a space, so "ctrl-k" builds "Ctrl " and
// then adds "K".
Shown key_hint(Action action) {
    const ActionKeys& keys = action_row(action).keys;
    if (keys.empty()) return {};
    // The empty test must come first: an action without keys still has filler in its array, and
    // reading it would show a hint for a key that is not bound.
    const Keystroke key = *keys.begin();
    Shown hint;
    for (const ModifierRow& row : modifier_rows)
        if (key.mods.has(row.value)) hint += Shown(row_word<modifier_rows, &ModifierRow::hint>(row.value)) + " ";
    const std::string_view name = key_name_text(key.key);
    // A letter after a modifier shows as a capital ("Ctrl K"); alone it shows as typed ("e").
    if (!key.mods.empty() && name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return hint + capital_letters[static_cast<std::size_t>(name[0] - 'a')];
    return hint + row_word<key_name_rows, &KeyNameRow::name>(key.key);
}

namespace {

// Returning at the first match is enough because keys_bound_once allows no second one. Modifiers
// count in the comparison, so "right" and "shift-right" lead to different actions.
template <class Row, std::size_t N>
constexpr std::optional<decltype(Row::value)> bound_in(const std::array<Row, N>& rows, Keystroke keystroke) {
    for (const Row& row : rows)
        for (const Keystroke& key : row.keys)
            if (key == keystroke) return row.value;
    return std::nullopt;
}

}  // namespace

std::optional<Action> bound_action(Keystroke keystroke) { return bound_in(action_rows, keystroke); }

// The same keystroke can mean different things by context: "ctrl-k" gives OpenPalette in the
// Workbench and Stay in the palette's query. An unbound key in the query does not fall back to the
// Workbench's bindings.
std::optional<KeyTarget> bound_key(KeyContext context, Keystroke keystroke) {
    switch (context) {
    case KeyContext::Workbench:
        if (const std::optional<Action> action = bound_action(keystroke)) return *action;
        return std::nullopt;
    case KeyContext::PaletteQuery:
        if (const std::optional<PaletteStep> step = bound_in(palette_step_rows, keystroke)) return *step;
        return std::nullopt;
    }
    // Reached only by a value that is not a declared context, which is treated as having no
    // bindings.
    return std::nullopt;
}

// Every pane other than Home counts as the overlay page, so a new pane gets the overlay's handlers
// without a change here.
ActionPage page_of(const Workbench& wb) { return wb.panes.pane == Pane::Home ? ActionPage::Home : ActionPage::Overlay; }

// The order comes from the groups and places, not from the rows: "Step back 1 s" has place 2 and
// is listed before "Step forward 1 s" at place 3, though its row comes later.
std::vector<PaletteCommand> palette_commands() {
    std::vector<PaletteCommand> commands;
    for (const PaletteGroupIndex group : enum_values<PaletteGroupIndex>())
        for (std::uint8_t place = 1;; ++place) {
            const auto row = std::find_if(action_rows.begin(), action_rows.end(), [&](const ActionRow& r) {
                return !r.palette.label.view().empty() && r.palette.group == group && r.palette.place == place;
            });
            // The first place not found ends the group, which is right only because
            // actions_complete rules out gaps. Runs and Arms have no rows in the table, so they
            // stop at place 1 and add nothing.
            if (row == action_rows.end()) break;
            commands.push_back({row->value, group, row->palette.label});
        }
    return commands;
}

Words button_label(Action action) { return action_row(action).rules.label; }

Words key_words(KeyTarget target) {
    if (const PaletteStep* step = std::get_if<PaletteStep>(&target)) return row_of(palette_step_rows, *step).key_words;
    // With the palette step handled above, the variant holds an action here and std::get does not
    // throw. The order of the tests below matches keys_have_words_once: "g" gives its palette
    // label "Runs", "c" its button label "Cancel owned job", and "e" the row's own words.
    const ActionRow& row = action_row(std::get<Action>(target));
    if (!row.palette.label.view().empty()) return row.palette.label;
    if (!row.rules.label.view().empty()) return row.rules.label;
    return row.key_words;
}

// RuleView holds references, so the workbench parts it names must outlive this call; the same goes
// for the two refusal functions below.
bool looks_enabled(Action action, const RuleView& view) { return action_row(action).rules.looks_enabled(view); }

std::optional<Refusal> refusal(Action action, const RuleView& view) { return action_row(action).rules.refusal(view); }

std::optional<Refusal> claimed_refusal(Action action, const RuleView& view) { return action_row(action).rules.claimed_refusal(view); }

bool page_handles(ActionPage page, Action action) {
    // SelectNext has mask 2: for Overlay the test is 2 & 2, which is true, and for Home 2 & 1,
    // which is false.
    return (action_row(action).pages & (1u << static_cast<unsigned>(page))) != 0;
}

// True means that the page had a handler and it ran, not that anything changed, as a launcher may
// still refuse. The row's rules are not consulted here. On false neither the workbench nor the
// host has been touched.
bool dispatch_action(Action action, ActionPage page, Workbench& wb, Host& host, Instant now) {
    if (!page_handles(page, action)) return false;
    action_row(action).run(wb, host, now);
    return true;
}

// Takes the instant at the moment of the call, for callers that have no time of their own for the
// press.
bool dispatch_action(Action action, ActionPage page, Workbench& wb, Host& host) {
    return dispatch_action(action, page, wb, host, SteadyClock::now());
}

}  // namespace lw
