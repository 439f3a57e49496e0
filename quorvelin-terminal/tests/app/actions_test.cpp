/*
 * Runs the app's actions without key events on a sample session: selection, history, saved view
 * state, launch log, experiment forms, clipboard and seeking. A typical case builds an app for one
 * view, fills its rows with rebuild_rows, selects a row, acts, and then reads the app's fields or
 * its notice. Where the request matters, ChannelApp gives the app a file as its channel and the
 * test compares the JSON lines in it. Those lines add up over a test, so a later comparison also
 * holds the requests sent before it.
 */
#include <gtest/gtest.h>

#include "app/actions.hpp"
#include "texts/session_facts.hpp"
#include "app/clipboard.hpp"
#include "model/sanitize.hpp"
#include "term/clipboard.hpp"
#include "views/overlay.hpp"
#include "app/request_channel.hpp"
#include "app_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// The rows a view shows are its cached list's own, whole or filtered, never copies of them;
// a changed or added row is the shown rows' own and leaves the cached list as it was.
TEST(ActionsTest, ShownRowsAreTheCachedListsOwn) {
    TerminalApp app = make_app(sample(), ViewId::Topics);
    rebuild_rows(app);
    const std::vector<NavRow>& cached = cached_view_rows(app, ViewId::Topics).rows;
    ASSERT_GE(cached.size(), 2u);
    ASSERT_EQ(app.rows.size(), cached.size());
    // Addresses are compared, not contents, so a copy with equal text would fail here.
    for (std::size_t i = 0; i < cached.size(); ++i) EXPECT_EQ(&app.rows[i], &cached[i]);

    // The id without its "topic:/" prefix is the filter text, which must leave the second cached
    // row in front.
    app.filter = cached[1].id().substr(std::string_view("topic:/").size());
    rebuild_rows(app);
    ASSERT_GE(app.rows.size(), 1u);
    EXPECT_EQ(&app.rows[0], &cached[1]);

    // A front row that belongs to the shown list moves the cached row to index 1 without copying
    // it.
    app.rows.insert_front(NavRow("topic:/gone", "[unavailable] /gone"));
    EXPECT_EQ(app.rows[0].id(), "topic:/gone");
    EXPECT_EQ(&app.rows[1], &cached[1]);
    // Until this edit, row 1 is the cached row itself; the edit must give the shown list its own
    // row, or the label would change in the cache too.
    app.rows.edit(1).set_label("edited");
    EXPECT_EQ(app.rows[1].label(), "edited");
    EXPECT_EQ(app.rows[0].id(), "topic:/gone");
    EXPECT_NE(cached[1].label(), "edited");
}

TEST(ActionsTest, ResultsSelectionSendsSelectResultOncePerRow) {
    ChannelApp c(sample(), ViewId::Results);
    // With no result remembered as sent, the first selection counts as a change and is announced.
    c.app.last_result_id.reset();
    tell_backend(c.app, rebuild_rows(c.app));  // selects run:r7 and says so
    // Choosing the row that was just announced adds no second line.
    tell_backend(c.app, select_row_with_id(c.app, "run:r7").value());
    EXPECT_EQ(c.lines(), "{\"action\":\"select_result\",\"result_id\":\"run:r7\"}\n");
    // Setting the index directly sends nothing by itself; the first sync notices the new row and
    // the second finds it already sent.
    c.app.selected = 1;
    tell_backend(c.app, select_result_sync(c.app));
    tell_backend(c.app, select_result_sync(c.app));
    EXPECT_EQ(c.lines(), "{\"action\":\"select_result\",\"result_id\":\"run:r7\"}\n"
                         "{\"action\":\"select_result\",\"result_id\":\"check:r7:0\"}\n");
    EXPECT_EQ(c.app.selected_id, "") << "Results keeps the other views' selected id";
}

// The app has no rows here, so the sync must cope with an index that points at nothing. The
// connection index goes back to 0 in the four views tried, while the selected id is dropped in
// Topics and Changes and kept in Playback and Health.
TEST(ActionsTest, SelectionSyncWithoutRowsByView) {
    for (ViewId v : {ViewId::Topics, ViewId::Changes, ViewId::Playback, ViewId::Health}) {
        TerminalApp app = make_app(sample(), v);
        app.selected_id = "topic:/scan";
        app.selected_connection = 3;
        app.selected = 5;  // past the end of no rows
        select_result_sync(app);
        EXPECT_EQ(app.selected_connection, 0u);
        const bool cleared = v == ViewId::Topics || v == ViewId::Changes;
        EXPECT_EQ(app.selected_id, cleared ? "" : "topic:/scan") << view_name(v);
    }
}

// The limit counts characters, not bytes. The id has 7 + 600 = 607 characters, and the 512 kept
// are the prefix and 505 two-byte letters, 1017 bytes in all.
TEST(ActionsTest, ViewStateCutsTheIdAt512Characters) {
    TerminalApp app = make_app(sample(), ViewId::Playback);
    std::string id = "topic:/";
    for (int i = 0; i < 600; ++i) id += "é";
    app.selected_id = id;
    app.filter = "sc";
    const json s = view_state_json(view_state_snapshot(app));
    EXPECT_EQ(utf8_char_count(s["selected_id"].get<std::string>()), 512u);
    EXPECT_EQ(s["tab"], 7);
    EXPECT_EQ(s["filter"], "sc");
}

TEST(ActionsTest, SaveViewSendsOnlyChanges) {
    ChannelApp c(sample(), ViewId::Playback);
    // The current state stands as the last one saved, so the first save finds no difference and
    // writes nothing.
    c.app.last_view_state = view_state_snapshot(c.app);
    save_view_state(c.app);
    EXPECT_EQ(c.lines(), "");
    c.app.filter = "x";
    save_view_state(c.app);
    // A sent state becomes the last saved one, so repeating the save adds no line.
    save_view_state(c.app);
    EXPECT_EQ(c.lines(), "{\"action\":\"save_view\",\"filter\":\"x\",\"selected_id\":\"\",\"tab\":7}\n");

    // Without a channel nothing can be sent, and the state must not be remembered as saved, or a
    // later save would take it for unchanged.
    TerminalApp no_channel = make_app(sample(), ViewId::Playback);
    no_channel.filter = "y";
    save_view_state(no_channel);
    EXPECT_FALSE(no_channel.last_view_state.has_value());
}

TEST(ActionsTest, HistoryKeeps64PlacesAndGoesBack) {
    TerminalApp app = make_app(sample(), ViewId::Topics);
    rebuild_rows(app);
    // The filters "0" to "64" mark 65 places, one more than the history holds, so the oldest, "0",
    // falls out and "1" comes to the front.
    for (int i = 0; i < 65; ++i) {
        app.filter = std::to_string(i);
        push_history(app);
    }
    ASSERT_EQ(app.history.size(), 64u);
    EXPECT_EQ(app.history.front().filter, "1");
}

TEST(ActionsTest, FollowAndBackRestoreThePlace) {
    TerminalApp app = make_app(sample(), ViewId::Nodes);
    app.filter = "sl";
    rebuild_rows(app);
    ASSERT_EQ(app.rows.at(0).id(), "node:/slam");
    // Focus is set before following because it belongs to the place: following drops it and going
    // back must bring it back.
    app.inspector_focus = true;
    follow_id(app, "topic:/scan");
    EXPECT_EQ(app.view, ViewId::Topics);
    EXPECT_EQ(app.filter, "");
    EXPECT_EQ(app.selected_id, "topic:/scan");
    EXPECT_FALSE(app.inspector_focus);
    // Going back restores view, filter, selection and focus together and uses up the history
    // entry.
    navigate_back(app);
    EXPECT_EQ(app.view, ViewId::Nodes);
    EXPECT_EQ(app.filter, "sl");
    EXPECT_EQ(app.selected_id, "node:/slam");
    EXPECT_TRUE(app.inspector_focus);
    EXPECT_TRUE(app.history.empty());

    // Two ids without a colon and a run id are not followed. They must leave no history entry
    // either, or going back would spend a step on a place that was never left.
    for (const char* ignored : {"abc", "node", "run:r7"}) {
        follow_id(app, ignored);
        EXPECT_TRUE(app.history.empty()) << ignored;
        EXPECT_EQ(app.view, ViewId::Nodes);
    }
}

// A missing target still switches to the view of its kind and records the place left, so the
// notice explains the absence and going back works as usual.
TEST(ActionsTest, FollowingAMissingIdOnTheBaseline) {
    TerminalApp app = make_app(sample(), ViewId::Nodes, true);
    follow_id(app, "topic:/missing");
    EXPECT_EQ(app.view, ViewId::Topics);
    EXPECT_EQ(app.notice, "topic:/missing is not in the baseline capture");
    navigate_back(app);
    EXPECT_EQ(app.view, ViewId::Nodes);
}

TEST(ActionsTest, LaunchLogLimitFollowsTheHeight) {
    // The limits fit the terminal height less 17, held between 1 and 80: 18 gives 1, 50 gives 33,
    // 17 would give 0 and is raised to 1, and 200 would give 183 and is cut to 80.
    const std::pair<std::uint16_t, const char*> cases[] = {{17, "1"}, {18, "1"}, {50, "33"}, {200, "80"}};
    for (const auto& [rows, limit] : cases) {
        ChannelApp c(sample());
        // The scroll starts away from 0 to show that asking for a new page resets it.
        c.app.screen.overlay = LaunchLogOverlay{.log_scroll = 9};
        launch_log_request(c.app, 40, rows);
        EXPECT_EQ(c.lines(), std::string("{\"action\":\"launch_log\",\"context\":0,\"limit\":") + limit +
                                 ",\"query\":\"\",\"severity\":\"all\",\"start\":40}\n");
        EXPECT_EQ(c.app.screen.log()->log_scroll, 0);
    }
}

TEST(ActionsTest, LaunchLogPageCurrentMatchesTheQuery) {
    TerminalApp app = make_app(patched(
        R"({"runtime":{"launch_log_page":{"path":"/ws/launch.log","query":"","severity":"all","context":0}}})"));
    EXPECT_TRUE(launch_log_page_current(app));
    // The page was fetched for context 0, so choosing another context makes it stale although
    // path, query and severity still match.
    app.log_context = 2;
    EXPECT_FALSE(launch_log_page_current(app));
    // A page read from a different log file is not current even when its query matches.
    TerminalApp other = make_app(patched(
        R"({"runtime":{"launch_log_page":{"path":"/other","query":"","severity":"all","context":0}}})"));
    EXPECT_FALSE(launch_log_page_current(other));
}

TEST(ActionsTest, RunOfTheSelectedResultRow) {
    // One run's id is the beginning of the other's, so a lookup by prefix would mix them up. The
    // whole id must match: "run:r7x" finds no run, and "check:r:0" finds "r" at index 1, not "r7".
    TerminalApp app = make_app(patched(R"({"runs":[{"retained_id":"r7"},{"retained_id":"r"}]})"), ViewId::Results);
    const std::pair<const char*, std::optional<std::size_t>> cases[] = {
        {"run:r7", 0}, {"check:r7:1", 0}, {"run:r", 1}, {"run:r7x", std::nullopt}, {"check:r:0", 1}};
    for (const auto& [id, expected] : cases) {
        // A single handmade row stands in for the list, so the result depends on its id alone.
        app.rows = {NavRow{id, id, json()}};
        app.selected = 0;
        EXPECT_EQ(run_index_of_selection(app), expected) << id;
    }
}

TEST(ActionsTest, PlanFormAsksFiveAnswersAndNeedsObjectVariables) {
    ChannelApp c(sample(), ViewId::Project);
    open_experiment_form(c.app, FormKind::PlanExperiment);
    ASSERT_EQ(c.app.screen.form_kind(), FormKind::PlanExperiment);
    // These are the first four answers; the fifth, the variables, is checked differently below.
    for (const char* answer : {"h", "p", "t", "c"}) {
        c.app.screen.form()->form_input = answer;
        submit_experiment_form(c.app);
    }
    // A blank answer is not accepted: the count stays at four and the form stays open.
    c.app.screen.form()->form_input = "  ";
    submit_experiment_form(c.app);
    EXPECT_EQ(c.app.screen.form()->form_answers.size(), 4u);
    // "[1]" is valid JSON but no object, and "x" is not JSON at all. Both are refused in the same
    // way, with the typed text kept so that it can be corrected.
    for (const char* bad : {"[1]", "x"}) {
        c.app.screen.form()->form_input = bad;
        submit_experiment_form(c.app);
        EXPECT_EQ(c.app.notice, "Variables must be a JSON object; edit or Esc to cancel");
        EXPECT_EQ(c.app.screen.form()->form_input, bad);
        EXPECT_TRUE(c.app.screen.form_kind().has_value());
    }
    // An object completes the form, which closes it and sends the single request. The variables
    // travel as a JSON object, not as quoted text.
    c.app.screen.form()->form_input = R"({"speed": 2})";
    submit_experiment_form(c.app);
    EXPECT_FALSE(c.app.screen.form_kind().has_value());
    EXPECT_EQ(c.lines(),
              "{\"action\":\"plan_experiment\",\"criteria_identity\":\"c\",\"entity_id\":\"\",\"hypothesis\":\"h\","
              "\"prediction\":\"p\",\"side\":\"current\",\"test\":\"t\",\"variables\":{\"speed\":2}}\n");
}

TEST(ActionsTest, FinishFormNeedsAnExperiment) {
    TerminalApp app = make_app(sample(), ViewId::Project);
    // The prefix with nothing after the colon names no experiment, so it is refused like an empty
    // selection.
    app.selected_id = "experiment:";
    open_experiment_form(app, FormKind::FinishExperiment);
    EXPECT_EQ(app.notice, "Select an experiment before recording a conclusion");
    EXPECT_FALSE(app.screen.form_kind().has_value());
    // This id does not name the experiment itself, yet the form must open on the sample's e1.
    app.selected_id = "task:history";
    open_experiment_form(app, FormKind::FinishExperiment);
    EXPECT_EQ(app.screen.form()->form_experiment_id, "e1");

    TerminalApp no_task = make_app(patched(R"({"capabilities":{"task":false}})"), ViewId::Project);
    open_experiment_form(no_task, FormKind::PlanExperiment);
    EXPECT_EQ(no_task.notice, "Attach --task to plan or conclude experiments");
}

TEST(ActionsTest, EnterFollowsAProblemTargetOrOpensTheLaunchLog) {
    ChannelApp c(sample());
    rebuild_rows(c.app);
    ASSERT_TRUE(select_row_with_id(c.app, "problem:qos:/scan"));
    activate_selection(c.app);
    EXPECT_EQ(c.app.view, ViewId::Topics);
    EXPECT_EQ(c.app.selected_id, "topic:/scan");

    navigate_back(c.app);
    // The row has a target as well, so this shows that the launch detector takes precedence: Enter
    // opens the log and stays in Health.
    c.app.rows = {NavRow{"problem:launch:x", "x", json{{"detector", "launch"}, {"target", "topic:/scan"}}}};
    c.app.selected = 0;
    activate_selection(c.app);
    EXPECT_TRUE(c.app.screen.log_open());
    EXPECT_EQ(c.app.view, ViewId::Health);
    EXPECT_NE(c.lines().find("\"action\":\"launch_log\""), std::string::npos);
}

TEST(ActionsTest, EnterOnAConnectionFollowsThePeer) {
    TerminalApp app = make_app(sample(), ViewId::Topics);
    rebuild_rows(app);
    ASSERT_TRUE(select_row_with_id(app, "topic:/scan"));
    // Connections count from 0, so this is the second one of /scan, and Enter goes to its peer
    // instead of acting on the topic.
    app.selected_connection = 1;
    activate_selection(app);
    EXPECT_EQ(app.view, ViewId::Nodes);
    EXPECT_EQ(app.selected_id, "node:/slam");
    EXPECT_EQ(app.history.size(), 1u);
}

// The inputs cover all three remainders of length by 3, hence two, one or no padding signs. The
// last one has bytes above 0x7f, which must be taken as unsigned: ff fe splits into 63, 63 and 56,
// giving "//4" and one "=".
TEST(ActionsTest, Base64MatchesTheStandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& [in, out] : cases) EXPECT_EQ(term::base64_encode(in), out) << in;
}

TEST(ActionsTest, CopyWritesOsc52OfTheVerifyCommand) {
    TerminalApp app = make_app(sample());
    rebuild_rows(app);
    std::string written;
    auto sink = [&](std::string_view b) { written += b; };
    // Nothing with a check command is selected yet. The comparison of the whole output below also
    // proves that this call wrote nothing.
    copy_to_terminal_clipboard(app, sink);
    EXPECT_EQ(app.notice, "Select a problem to copy its check command");
    ASSERT_TRUE(select_row_with_id(app, "problem:qos:/scan"));
    copy_to_terminal_clipboard(app, sink);
    EXPECT_EQ(written, "\x1b]52;c;" + term::base64_encode("ros2 topic info --verbose /scan") + "\x07");
    EXPECT_EQ(app.notice, "Copied to the terminal clipboard: ros2 topic info --verbose /scan (if your terminal "
                          "blocks OSC 52, copy it from the inspector)");
    // With OSC 52 off no bytes may reach the terminal, so the notice shows the command for copying
    // by hand.
    app.osc52_enabled = false;
    written.clear();
    copy_to_terminal_clipboard(app, sink);
    EXPECT_EQ(written, "");
    EXPECT_EQ(app.notice, "Check command: ros2 topic info --verbose /scan");
}

TEST(ActionsTest, SeekTargetsAndRefusals) {
    struct Case {
        const char* playback;
        SeekKey key;
        const char* expect;  // the offset_s text, or the notice
    };
    // Left and Right move 5 seconds and stay inside the recording: 2 - 5 becomes 0.0, 2 + 5 is
    // 7.0, and 28 + 5 = 33 is cut to 29.999, just before the end at 30. Home needs no known
    // position, but it does need a duration above 0 and a player that can seek.
    const Case cases[] = {
        {R"({"seek":true,"position_s":2.0,"recording":{"duration_s":30}})", SeekKey::Left, "0.0"},
        {R"({"seek":true,"position_s":2.0,"recording":{"duration_s":30}})", SeekKey::Right, "7.0"},
        {R"({"seek":true,"position_s":28,"recording":{"duration_s":30}})", SeekKey::Right, "29.999"},
        {R"({"seek":true,"recording":{"duration_s":30}})", SeekKey::Home, "0.0"},
        {R"({"seek":true,"recording":{"duration_s":30}})", SeekKey::Left, "Position unknown; press Home to seek to the start"},
        {R"({"seek":true,"position_s":1,"recording":{"duration_s":0}})", SeekKey::Home,
         "Seek unavailable: the recording duration is unknown"},
        {R"({"seek":false,"position_s":1,"recording":{"duration_s":3}})", SeekKey::Home,
         "Seek unavailable: the owned player has no seek service"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.playback);
        json s = sample();
        s["runtime"]["playback"] = json::parse(k.playback);
        ChannelApp c(std::move(s), ViewId::Playback);
        seek_playback(c.app, k.key);
        const std::string lines = c.lines();
        // A refused seek sends nothing, so an empty channel means the expected text is the notice.
        // Otherwise it is the offset as JSON prints it, which keeps the ".0" of a whole number.
        if (lines.empty()) {
            EXPECT_EQ(c.app.notice, k.expect);
        } else {
            EXPECT_EQ(json::parse(lines)["offset_s"].dump(), k.expect);
        }
    }
}

}  // namespace
}  // namespace qv
