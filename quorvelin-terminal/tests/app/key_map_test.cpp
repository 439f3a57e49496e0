/*
 * Sends key events through handle_key and checks the view, selection, overlays, notices and
 * requests that result. handle_key returns true while the app should go on and false when it
 * should stop. Tests of requests use ChannelApp, and those that check saving first set
 * last_view_state, so that a later difference counts as a change.
 */
#include <gtest/gtest.h>

#include "app/actions.hpp"
#include "app/key_map.hpp"
#include "app_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;
using term::KeyCode;

TEST(KeyMapTest, DigitsAndBracketsSwitchViews) {
    TerminalApp app = make_app(sample());
    // The steps build on each other: from Project, ']' wraps round to Health and '[' wraps back,
    // and BackTab goes from Topics to the view before it, Graph.
    const std::pair<term::KeyEvent, ViewId> steps[] = {
        {key_char('0'), ViewId::Project}, {key_char(']'), ViewId::Health}, {key_char('['), ViewId::Project},
        {key_char('3'), ViewId::Topics},  {key_code(KeyCode::BackTab), ViewId::Graph}, {key_char('9'), ViewId::Capture},
        {key_char('1'), ViewId::Health}};
    for (const auto& [key, view] : steps) {
        // Filter and focus are set again before each key, so every switch has to clear them
        // itself.
        app.filter = "x";
        app.inspector_focus = true;
        EXPECT_TRUE(handle_key(app, key));
        EXPECT_EQ(app.view, view);
        EXPECT_EQ(app.filter, "");
        EXPECT_FALSE(app.inspector_focus);
    }
    // Plain view switches leave no history, unlike following an id.
    EXPECT_TRUE(app.history.empty());
}

TEST(KeyMapTest, UpDownMoveTheSelectionAndConnections) {
    TerminalApp app = make_app(sample(), ViewId::Topics);
    rebuild_rows(app);
    handle_key(app, key_char('j'));
    EXPECT_EQ(app.selected, 1u);
    // Ten presses are meant to exceed the rows left, and the selection stops at the last row
    // instead of wrapping.
    for (int i = 0; i < 10; ++i) handle_key(app, key_code(KeyCode::Down));
    EXPECT_EQ(app.selected, app.rows.size() - 1);
    handle_key(app, key_code(KeyCode::Home));
    EXPECT_EQ(app.selected_id, "topic:/scan");
    // From here the focus is in the inspector, so the same arrow keys move the connection and
    // leave the row alone.
    handle_key(app, key_code(KeyCode::Tab));
    ASSERT_TRUE(app.inspector_focus);
    handle_key(app, key_code(KeyCode::Down));
    handle_key(app, key_code(KeyCode::Down));
    EXPECT_EQ(app.selected_connection, 1u);  // two connections, clamped at the last
    // With no connection chosen, Up picks the last one, index 1 of two.
    app.selected_connection = kNoConnection;
    handle_key(app, key_code(KeyCode::Up));
    EXPECT_EQ(app.selected_connection, 1u);
    EXPECT_EQ(app.selected, 0u);
}

TEST(KeyMapTest, QuitAndCtrlCSaveTheViewAndStop) {
    ChannelApp c(sample(), ViewId::Topics);
    // The state is recorded before the filter changes, so quitting finds something to save.
    c.app.last_view_state = view_state_snapshot(c.app);
    c.app.filter = "s";
    EXPECT_FALSE(handle_key(c.app, key_char('q')));
    EXPECT_NE(c.lines().find("\"action\":\"save_view\""), std::string::npos);
    // An open overlay takes other keys for itself, but Ctrl+C must stop the app even then.
    c.app.screen.overlay = HelpOverlay{};
    EXPECT_FALSE(handle_key(c.app, key_char('c', term::ModCtrl)));
}

TEST(KeyMapTest, ViewSwitchSendsSaveView) {
    ChannelApp c(sample(), ViewId::Health);
    rebuild_rows(c.app);
    c.app.last_view_state = view_state_snapshot(c.app);
    handle_key(c.app, key_char('v'));  // view state unchanged
    EXPECT_EQ(c.lines(), "");
    // Key 4 opens Nodes, which is tab 3 because tabs count from 0, and the saved state already
    // names the first row of the new view.
    handle_key(c.app, key_char('4'));
    EXPECT_EQ(c.lines(), "{\"action\":\"save_view\",\"filter\":\"\",\"selected_id\":\"node:/lidar\",\"tab\":3}\n");
}

// The key that closes help is used up by closing it, so '3' does not also switch to Topics.
TEST(KeyMapTest, HelpTakesOnlyOneKey) {
    TerminalApp app = make_app(sample());
    handle_key(app, key_char('?'));
    ASSERT_TRUE(app.screen.help_open());
    handle_key(app, key_char('3'));
    EXPECT_FALSE(app.screen.help_open());
    EXPECT_EQ(app.view, ViewId::Health);
}

TEST(KeyMapTest, EscInANarrowTerminalKeepsTheFilter) {
    TerminalApp app = make_app(sample(), ViewId::Topics);
    app.filter = "sc";
    app.inspector_focus = true;
    // At 80 columns Esc just leaves the inspector. At 120, with the same focus, it clears the
    // filter as well, so the width decides what one press does.
    app.screen.frame_width = 80;
    handle_key(app, key_code(KeyCode::Esc));
    EXPECT_FALSE(app.inspector_focus);
    EXPECT_EQ(app.filter, "sc");
    app.inspector_focus = true;
    app.screen.frame_width = 120;
    handle_key(app, key_code(KeyCode::Esc));
    EXPECT_EQ(app.filter, "");
}

TEST(KeyMapTest, NoticesOfTheMainMap) {
    struct Case {
        ViewId view;
        term::KeyEvent key;
        // Merged over the sample session; "{}" leaves the sample as it is.
        const char* patch;
        const char* notice;
    };
    const Case cases[] = {
        {ViewId::Health, key_char('e'), "{}", "Export works from Graph, Topics, Nodes, TF or Changes; select an entity there first"},
        {ViewId::Health, key_char('b'), "{}", "Viewing baseline capture"},
        {ViewId::Health, key_char('b'), R"({"baseline":null})",
         "No baseline capture in this session; b switches sides only when one is supplied"},
        {ViewId::Health, key_char('L'), R"({"runtime":{"launch":{"log":""}}})",
         "No retained launch log is available for this session"},
        {ViewId::Topics, key_char('r'), "{}", "Request failed: No request channel configured"},
        {ViewId::Project, key_char('r'), R"({"capabilities":{"project":false}})", "refresh_project unavailable for this session"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.notice);
        // make_app sets up no request channel here, which is why a refresh from Topics ends in the
        // "Request failed" notice.
        TerminalApp app = make_app(patched(k.patch), k.view);
        handle_key(app, k.key);
        EXPECT_EQ(app.notice, k.notice);
    }
}

// The toggle works in both directions, and the notice names the side now shown.
TEST(KeyMapTest, BaselineToggleTwiceReturnsToCurrent) {
    TerminalApp app = make_app(sample());
    handle_key(app, key_char('b'));
    EXPECT_TRUE(app.model.baseline());
    handle_key(app, key_char('b'));
    EXPECT_FALSE(app.model.baseline());
    EXPECT_EQ(app.notice, "Viewing current capture");
}

TEST(KeyMapTest, StickyNoticeSurvivesKeysThatSetNone) {
    TerminalApp app = make_app(sample());
    app.notice = "Refresh rejected; retaining previous capture: x";
    // A sticky notice outlasts a key that sets no notice of its own; once the flag is off, the
    // same key clears it.
    app.notice_sticky = true;
    handle_key(app, key_char('j'));
    EXPECT_EQ(app.notice, "Refresh rejected; retaining previous capture: x");
    app.notice_sticky = false;
    handle_key(app, key_char('j'));
    EXPECT_EQ(app.notice, "");
}

TEST(KeyMapTest, PlaybackKeysSendTheirActions) {
    ChannelApp c(sample(), ViewId::Playback);
    // Space depends on the player's state, while p and x always ask for play and stop in this
    // view.
    for (char32_t k : {U' ', U'p', U'x'}) handle_key(c.app, key_char(k));
    handle_key(c.app, key_code(KeyCode::Right));
    const std::string lines = c.lines();
    EXPECT_NE(lines.find("\"action\":\"resume\""), std::string::npos);  // the sample is paused
    EXPECT_NE(lines.find("\"action\":\"play\""), std::string::npos);
    EXPECT_NE(lines.find("\"action\":\"stop\""), std::string::npos);
    // Right adds 5 seconds to the sample's position, so 17.5 means that it stood at 12.5.
    EXPECT_NE(lines.find("\"action\":\"seek\",\"entity_id\":\"\",\"offset_s\":17.5"), std::string::npos);
}

TEST(KeyMapTest, ResultFilterAndAttach) {
    ChannelApp c(sample(), ViewId::Results);
    rebuild_rows(c.app);
    handle_key(c.app, key_char('a'));
    // The row is named by its index in the results, so entity_id stays empty.
    EXPECT_NE(c.lines().find("{\"action\":\"attach_experiment\",\"entity_id\":\"\",\"result_index\":0,"), std::string::npos);
    handle_key(c.app, key_char('s'));
    EXPECT_EQ(c.app.result_filter, ResultStatusFilter::Pass);
}

// The request carries the selected id whole and also the part after its colon, "e1", as the
// experiment's own id.
TEST(KeyMapTest, ExperimentResultsSwitchesToResults) {
    ChannelApp c(sample(), ViewId::Project);
    c.app.selected_id = "experiment:e1";
    handle_key(c.app, key_char('o'));
    EXPECT_EQ(c.app.view, ViewId::Results);
    EXPECT_NE(c.lines().find("\"action\":\"experiment_results\",\"entity_id\":\"experiment:e1\",\"experiment_id\":\"e1\""),
              std::string::npos);
}

TEST(KeyMapTest, OpeningKeysSetTheOverlayState) {
    TerminalApp app = make_app(sample());
    handle_key(app, key_char(':'));
    EXPECT_TRUE((app.screen.palette() != nullptr));
    TerminalApp b = make_app(sample());
    // An old filter is set first to show that '/' starts from an empty text instead of editing the
    // previous one.
    b.filter = "x";
    handle_key(b, key_char('/'));
    EXPECT_TRUE(b.filter_editing);
    EXPECT_EQ(b.filter, "");
    // The patch supplies one assistant connection, and opening the assistant selects it at index
    // 0.
    TerminalApp a = make_app(patched(R"({"assistant":{"connection":{"id":"local"}}})"));
    handle_key(a, key_char('A'));
    EXPECT_TRUE(a.screen.assistant_open());
    EXPECT_EQ(a.screen.assistant()->assistant_connection, 0u);
}

}  // namespace
}  // namespace qv
