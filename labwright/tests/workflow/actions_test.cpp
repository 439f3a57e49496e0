// The actions' bodies, the key table and the two pages' handler sets.
#include <gtest/gtest.h>

#include <chrono>

#include "recording_host.hpp"
#include "workflow/actions.hpp"

namespace lw {
namespace {

using namespace std::chrono_literals;

using test::RecordingHost;

// Puts a scene in the state the cursor, play and mode keys look for: a prepared summary with
// status "ready" and a length in seconds. The length goes in unchecked, so a test can also hand
// over a negative one.
void make_ready(SceneState& scene, double duration) {
    SceneSummary summary;
    summary.status = "ready";
    summary.duration_s = duration;
    scene.prepared_summary = summary;
}

// The action a binding text names, as the tests write keys; none for a text that names no key.
std::optional<Action> bound_to(std::string_view text) {
    // The text is parsed before the table is asked, so an empty result can mean two things: the
    // text names no key, or it names a key that no action holds.
    const std::optional<Keystroke> keystroke = parse_keystroke(text);
    return keystroke ? bound_action(*keystroke) : std::nullopt;
}

// Sends a key through the same steps each time: text to action, then dispatch to the page of the
// pane that is open at that moment. An unbound key fails the test and returns false. A bound key
// returns false without failing when the page has no handler for it, so callers can check that
// case themselves. True means a handler ran, not that anything changed.
bool press(Workbench& wb, Host& host, const char* keystroke, Instant now = Instant{}) {
    const auto action = bound_to(keystroke);
    EXPECT_TRUE(action.has_value()) << keystroke;
    return action && dispatch_action(*action, page_of(wb), wb, host, now);
}

TEST(Keys, EachKeyShowsItsEffect) {
    struct Case {
        const char* key;
        Pane from;
        void (*check)(const Workbench&, const RecordingHost&);
    };
    const Case cases[] = {
        {"l", Pane::Home, [](const Workbench& wb, const RecordingHost&) { EXPECT_EQ(wb.panes.pane, Pane::ServiceLogs); }},
        {"d", Pane::Home, [](const Workbench& wb, const RecordingHost&) { EXPECT_EQ(wb.panes.pane, Pane::CandidateDiff); }},
        {"e", Pane::ServiceLogs, [](const Workbench& wb, const RecordingHost&) { EXPECT_EQ(wb.panes.pane, Pane::Editor); }},
        {"v", Pane::ServiceLogs, [](const Workbench& wb, const RecordingHost&) { EXPECT_EQ(wb.panes.pane, Pane::Review); }},
        {"g", Pane::Home, [](const Workbench& wb, const RecordingHost&) { EXPECT_TRUE(wb.panes.sheet_open()); }},
        {"f", Pane::Home, [](const Workbench& wb, const RecordingHost&) { EXPECT_EQ(wb.scenes.scene_a.zoom, 1.0f); }},
        {"escape", Pane::Home,
         [](const Workbench& wb, const RecordingHost& host) {
             // The overlay was open before the press, so a closed sheet here is the work of the
             // key. The single "focus" call shows that closing it also moves the focus, once.
             EXPECT_FALSE(wb.panes.sheet_open());
             EXPECT_EQ(host.count("focus"), 1);
         }},
    };
    for (const Case& c : cases) {
        auto wb = build_workbench(false, {});
        RecordingHost host;
        wb->panes.pane = c.from;
        // The zoom starts away from 1 so that the fit key has something to undo; at 1.0 its check
        // would pass without the key doing anything.
        set_zoom(wb->scenes.scene_a, 2.5f);
        // Only the escape case starts with the sheet open. The others start with no overlay, so
        // the sheet seen after "g" was opened by that press.
        wb->panes.overlay = std::string_view(c.key) == "escape" ? HomeOverlay::RunsSheet : HomeOverlay::None;
        EXPECT_TRUE(press(*wb, host, c.key)) << c.key;
        c.check(*wb, host);
        // A handled press asks for exactly one render, whichever action it ran.
        EXPECT_EQ(host.renders, 1) << c.key;
    }
    // Keys are whole, lower-case keystroke texts.
    for (const char* unbound : {"J", "G", "ctrl-j", "shift-g", "4", " "}) EXPECT_EQ(bound_to(unbound), std::nullopt);
}

// The table takes only keys a key press can name (the check refuses the rest as the table
// compiles), and the hints beside the controls come from the table's keys.
TEST(Keys, OnlyNameableKeysAndHintsFromTheTable) {
    for (const char* key : {"j", "7", "ctrl-k", "shift-left", "escape", "[", "ctrl-alt-shift-cmd-enter"})
        EXPECT_TRUE(parse_keystroke(key)) << key;
    // Each text breaks one rule or more: an upper-case letter, a key with no name here, a modifier
    // with no key after it, no text at all, modifiers out of order ("alt-ctrl-k", while
    // "ctrl-alt-..." parses), and more than one letter.
    for (const char* key : {"M", "pagedown", "shift-", "", "ctrl-shift-F5", "alt-ctrl-k", "kk"})
        EXPECT_FALSE(parse_keystroke(key)) << key;
    // The parser also has to work in a constant expression, since the table's keys are checked
    // while it compiles.
    static_assert(!parse_keystroke("pagedown"));
    // A text names its typed value: the key and exactly the modifiers written.
    const struct {
        const char* text;
        Keystroke keystroke;
    } typed[] = {
        {"j", Keystroke{KeyName::J}},
        {"7", Keystroke{KeyName::Digit7}},
        {"]", Keystroke{KeyName::BracketRight}},
        {"shift-left", Keystroke{Modifier::Shift, KeyName::Left}},
        {"ctrl-alt-shift-cmd-enter",
         Keystroke{Modifiers(Modifier::Ctrl).with(Modifier::Alt).with(Modifier::Shift).with(Modifier::Cmd), KeyName::Enter}},
    };
    for (const auto& c : typed) EXPECT_EQ(parse_keystroke(c.text), c.keystroke) << c.text;
    EXPECT_NE(Keystroke("ctrl-k"), Keystroke("k"));
    EXPECT_NE(Keystroke("ctrl-k"), Keystroke("alt-k"));
    EXPECT_EQ(bound_action(Keystroke{Modifier::Ctrl, KeyName::K}), Action::OpenPalette);
    EXPECT_EQ(key_hint(Action::ModeReplay), "1");
    EXPECT_EQ(key_hint(Action::ModeCompare), "3");
    // A hint is written for display and differs from the keystroke text: "ctrl-k" is shown as
    // "Ctrl K".
    EXPECT_EQ(key_hint(Action::OpenPalette), "Ctrl K");
    // An action without a key gives an empty hint, not an error.
    EXPECT_EQ(key_hint(Action::ProposeEdit), "");
}

// In the palette's query only the palette's own keys are bound: a letter a Workbench action
// holds types into the query, and a key both hold does the palette's step there.
TEST(Keys, ThePalettesQueryReadsOnlyItsOwnKeys) {
    // An empty target means the key is unbound in that context. The same key may hold an Action in
    // one and a PaletteStep in the other, as "ctrl-k" does: it opens the palette from the
    // Workbench and is Stay inside the query.
    const struct {
        const char* key;
        std::optional<KeyTarget> in_workbench;
        std::optional<KeyTarget> in_query;
    } cases[] = {
        {"up", Action::SelectPrevious, PaletteStep::Previous},
        {"down", Action::SelectNext, PaletteStep::Next},
        {"escape", Action::CloseOverlay, PaletteStep::Dismiss},
        {"enter", std::nullopt, PaletteStep::Choose},
        {"tab", std::nullopt, PaletteStep::Stay},
        {"p", Action::SubmitPreflight, std::nullopt},
        {"g", Action::ShowRuns, std::nullopt},
        {"k", Action::SelectPrevious, std::nullopt},
        {"ctrl-k", Action::OpenPalette, PaletteStep::Stay},
        {"space", Action::PlayPause, std::nullopt},
        {"1", Action::ModeReplay, std::nullopt},
    };
    for (const auto& c : cases) {
        // The result is read without a check, so every text in the table has to be one that
        // parses.
        const Keystroke keystroke = *parse_keystroke(c.key);
        EXPECT_EQ(bound_key(KeyContext::Workbench, keystroke), c.in_workbench) << c.key;
        EXPECT_EQ(bound_key(KeyContext::PaletteQuery, keystroke), c.in_query) << c.key;
    }
}

TEST(Keys, ThePageDecidesWhetherAKeyActs) {
    // Home-only keys do nothing over a pane; pane-only keys do nothing on the home screen.
    auto wb = build_workbench(false, {});
    RecordingHost host;
    wb->panes.pane = Pane::Review;
    // A zoom other than 1 would give away an "f" that acted over the pane.
    set_zoom(wb->scenes.scene_a, 2.5f);
    for (const char* key : {"g", "f", "escape", "ctrl-k", "space", "right", "1", "]"})
        EXPECT_FALSE(press(*wb, host, key)) << key;
    EXPECT_FALSE(wb->panes.sheet_open());
    EXPECT_EQ(wb->scenes.scene_a.zoom, 2.5f);
    EXPECT_EQ(wb->panes.pane, Pane::Review);
    // A key the page has no handler for does not even cause a render.
    EXPECT_EQ(host.renders, 0);
    wb->panes.pane = Pane::Home;
    EXPECT_FALSE(press(*wb, host, "k"));
    EXPECT_FALSE(press(*wb, host, "up"));
    EXPECT_EQ(host.renders, 0);
    // Both pages show the log.
    EXPECT_TRUE(press(*wb, host, "l"));
    EXPECT_EQ(wb->panes.pane, Pane::ServiceLogs);
    // The log key is still handled when the log is already open.
    EXPECT_TRUE(press(*wb, host, "l"));
}

TEST(Actions, DemoRowStepOnlyOnTheDemoPanes) {
    auto wb = build_workbench(false, {});
    RecordingHost host;
    EXPECT_FALSE(press(*wb, host, "j"));  // no handler on Home
    EXPECT_EQ(wb->panes.list_index, 0u);
    wb->panes.pane = Pane::ServiceResult;
    EXPECT_TRUE(press(*wb, host, "j"));  // handled, but the pane test fails
    EXPECT_EQ(wb->panes.list_index, 0u);
    EXPECT_EQ(wb->panes.pane, Pane::ServiceResult);
    // The shown pane follows the row: one step from row 0 gives row 1 and DemoLog. Five more steps
    // stop at row 3, the last, and five steps back stop at row 0, so neither end wraps.
    wb->panes.pane = Pane::DemoDiff;
    press(*wb, host, "down");
    EXPECT_EQ(wb->panes.list_index, 1u);
    EXPECT_EQ(wb->panes.pane, Pane::DemoLog);
    for (int i = 0; i < 5; ++i) press(*wb, host, "j");
    EXPECT_EQ(wb->panes.list_index, 3u);
    for (int i = 0; i < 5; ++i) press(*wb, host, "k");
    EXPECT_EQ(wb->panes.list_index, 0u);
}

TEST(Actions, CursorStepsClampAndStopPlayback) {
    struct Case {
        const char* key;
        double from;
        double to;
    };
    // With a length of 10, the plain arrows start near an end and land exactly on it: 9.5 goes to
    // 10 and 0.4 to 0. The shifted arrows have room to move and show their full step of 5: 2 to 7,
    // and 6 to 1.
    for (const Case c : {Case{"right", 9.5, 10.0}, Case{"left", 0.4, 0.0}, Case{"shift-right", 2.0, 7.0},
                         Case{"shift-left", 6.0, 1.0}}) {
        auto wb = build_workbench(false, {});
        RecordingHost host;
        make_ready(wb->scenes.scene_a, 10.0);
        wb->scenes.scene_a.playback_cursor = c.from;
        wb->scenes.scene_a.playing = true;
        // Playback is given an anchor as well as its flag, so the test can tell that a step clears
        // both.
        wb->scenes.scene_a.play_anchor = Instant{};
        press(*wb, host, c.key);
        EXPECT_DOUBLE_EQ(wb->scenes.scene_a.playback_cursor, c.to) << c.key;
        // The seek target gets the clamped time, the same one as the cursor.
        EXPECT_EQ(wb->scenes.scene_a.seek_target, c.to);
        EXPECT_FALSE(wb->scenes.scene_a.playing);
        EXPECT_FALSE(wb->scenes.scene_a.play_anchor);
        EXPECT_EQ(host.renders, 1);
    }
    // Without a ready scene, or with a negative duration, the cursor stays; the render comes.
    auto wb = build_workbench(false, {});
    RecordingHost host;
    wb->scenes.scene_a.playback_cursor = 3.0;
    press(*wb, host, "right");
    make_ready(wb->scenes.scene_a, -1.0);
    press(*wb, host, "right");
    EXPECT_EQ(wb->scenes.scene_a.playback_cursor, 3.0);
    EXPECT_EQ(host.renders, 2);
}

TEST(Actions, PlayPauseRestartsAtTheEnd) {
    auto wb = build_workbench(false, {});
    RecordingHost host;
    make_ready(wb->scenes.scene_a, 10.0);
    wb->scenes.scene_a.playback_cursor = 10.0;
    // A time other than the default shows that the anchor is taken from the press.
    const Instant now = Instant{} + 5s;
    press(*wb, host, "space", now);
    EXPECT_TRUE(wb->scenes.scene_a.playing);
    // The cursor stood at 10.0, the full length, so playing starts over from 0 and the anchor
    // position is 0 too.
    EXPECT_EQ(wb->scenes.scene_a.playback_cursor, 0.0);
    EXPECT_EQ(wb->scenes.scene_a.play_anchor, now);
    EXPECT_EQ(wb->scenes.scene_a.anchor_position, 0.0);
    press(*wb, host, "space", now);
    EXPECT_FALSE(wb->scenes.scene_a.playing);
    EXPECT_FALSE(wb->scenes.scene_a.play_anchor);
}

TEST(Actions, ModesFitAndPanes) {
    auto wb = build_workbench(false, {});
    RecordingHost host;
    wb->scenes.view_mode = Mode::Compare;
    press(*wb, host, "1");  // scene A not ready: the mode stays
    EXPECT_EQ(wb->scenes.view_mode, Mode::Compare);
    make_ready(wb->scenes.scene_a, 4.0);
    press(*wb, host, "1");
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    press(*wb, host, "2");  // the live watch is not fresh
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    set_zoom(wb->scenes.scene_a, 3.0f);
    // Scene B gets a zoom of its own to show that fitting in Replay leaves it alone.
    set_zoom(wb->scenes.scene_b, 2.0f);
    press(*wb, host, "f");
    EXPECT_EQ(wb->scenes.scene_a.zoom, 1.0f);
    EXPECT_EQ(wb->scenes.scene_b.zoom, 2.0f);
    press(*wb, host, "e");
    EXPECT_EQ(wb->panes.pane, Pane::Editor);
    press(*wb, host, "v");
    EXPECT_EQ(wb->panes.pane, Pane::Review);
    press(*wb, host, "l");
    EXPECT_EQ(wb->panes.pane, Pane::ServiceLogs);
}

TEST(Actions, ReadOnlyIgnoresEditorAndReviewButOpensLogAndDiff) {
    auto wb = build_workbench(true, {});
    RecordingHost host;
    // The results of these two presses are not checked; what counts is that the pane is still Home
    // afterwards.
    press(*wb, host, "e");
    press(*wb, host, "v");
    EXPECT_EQ(wb->panes.pane, Pane::Home);
    press(*wb, host, "d");
    EXPECT_EQ(wb->panes.pane, Pane::CandidateDiff);
    press(*wb, host, "l");
    EXPECT_EQ(wb->panes.pane, Pane::ServiceLogs);
    EXPECT_FALSE(press(*wb, host, "escape"));  // no handler on the overlay view
}

TEST(Actions, ShowRunsDismissesThePaletteWithoutRefocusing) {
    auto wb = build_workbench(false, {});
    RecordingHost host;
    // The palette and the runs sheet are values of one overlay field, so opening the sheet
    // replaces the palette. The host still has to be told of the dismissal, once, and no "focus"
    // call may follow it.
    wb->panes.overlay = HomeOverlay::Palette;
    press(*wb, host, "g");
    EXPECT_FALSE(wb->panes.palette_open());
    EXPECT_TRUE(wb->panes.sheet_open());
    EXPECT_EQ(host.count("dismiss"), 1);
    EXPECT_EQ(host.count("focus"), 0);
}

}  // namespace
}  // namespace lw
