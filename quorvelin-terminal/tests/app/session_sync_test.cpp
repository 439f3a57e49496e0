/*
 * Drives a TerminalApp through what happens around a session document: choosing the first view and
 * selection, taking in a reloaded file, noticing that the file changed, and answering mouse and
 * resize events. apply_startup_selection runs once on a new app and records last_view_state. Later
 * documents go through reload_session, which either replaces the model and carries the selection
 * over or keeps the old model and sets a notice. The reload tests share a fixture whose temporary
 * file stands for the session on disk, and read requests_path to see what the backend was told.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/actions.hpp"
#include "app/event_loop.hpp"
#include "app/session_sync.hpp"
#include "term/buffer.hpp"
#include "views/frame.hpp"
#include "views/layout.hpp"
#include "views/overlay.hpp"
#include "texts/session_facts.hpp"
#include <fcntl.h>
#include <sys/stat.h>
#include "app_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// A result_selection that matches comes first, then selection, then the Health summary. In the
// first case the check opens Results, but the selected id is topic:/scan and not the check's own
// id. "run:nope" matches no result, so the next two cases fall through to selection; with that
// null as well, Health is what remains.
TEST(StartupSelectionTest, ResultSelectionThenSelection) {
    struct Case {
        const char* patch;
        ViewId view;
        const char* selected_id;
    };
    const Case cases[] = {
        {R"({"result_selection":"check:r7:1"})", ViewId::Results, "topic:/scan"},
        {R"({"result_selection":"run:nope","selection":"node:/slam"})", ViewId::Nodes, "node:/slam"},
        {R"({"result_selection":"run:nope","selection":null})", ViewId::Health, "health:summary"},
        {R"({"selection":"frame:odom"})", ViewId::TF, "frame:odom"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.patch);
        TerminalApp app = make_app(patched(k.patch));
        apply_startup_selection(app);
        EXPECT_EQ(app.view, k.view);
        EXPECT_EQ(app.selected_id, k.selected_id);
        // The recorded view state is what later changes are compared with, so it must be set
        // whichever way the selection was found.
        EXPECT_TRUE(app.last_view_state.has_value());
    }
}

// One bad member discards the whole saved view. The filter limit counts characters, not bytes: 200
// two-byte characters pass, while 257 single-byte ones do not. The tab must be a whole number
// naming an existing view, so 10, -1 and 1.5 are refused, and a missing selected_id is refused
// too.
TEST(StartupSelectionTest, SavedViewIsRestoredOrIgnoredWhole) {
    std::string long_filter;
    for (int i = 0; i < 200; ++i) long_filter += "é";  // 200 characters, 400 bytes
    struct Case {
        json view_state;
        bool restored;
    };
    const Case cases[] = {
        {{{"tab", 3}, {"filter", "sl"}, {"selected_id", "node:/slam"}}, true},
        {{{"tab", 3}, {"filter", long_filter}, {"selected_id", "node:/slam"}}, true},
        {{{"tab", 10}, {"filter", ""}, {"selected_id", ""}}, false},
        {{{"tab", -1}, {"filter", ""}, {"selected_id", ""}}, false},
        {{{"tab", 1.5}, {"filter", ""}, {"selected_id", ""}}, false},
        {{{"tab", 3}, {"filter", std::string(257, 'a')}, {"selected_id", ""}}, false},
        {{{"tab", 3}, {"filter", ""}}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.view_state.dump());
        json s = sample();
        s["view_state"] = k.view_state;
        TerminalApp app = make_app(std::move(s));
        apply_startup_selection(app);
        if (k.restored) {
            EXPECT_EQ(app.view, ViewId::Nodes);
            EXPECT_EQ(app.filter, k.view_state["filter"]);
            // The state recorded after a restore equals the saved one, so restoring does not count
            // as a change of view.
            EXPECT_TRUE(json_equal(view_state_json(*app.last_view_state), k.view_state));
        } else {
            EXPECT_EQ(app.view, ViewId::Topics);  // the sample's "selection"
        }
    }
}

TEST(StartupSelectionTest, UnmatchedSavedIdWaitsForTheCapture) {
    json s = sample();
    s["view_state"] = {{"tab", 2}, {"filter", ""}, {"selected_id", "topic:/later"}};
    TerminalApp app = make_app(s);
    apply_startup_selection(app);
    // Tab 2 is Topics, and no row there has this id yet. It is kept aside so that a later capture
    // containing the topic can select it.
    EXPECT_EQ(app.pending_selection, "topic:/later");

    // Under tab 7 the same id is taken as the selection at once and nothing is left waiting.
    s["view_state"] = {{"tab", 7}, {"filter", ""}, {"selected_id", "topic:/later"}};
    TerminalApp playback = make_app(s);
    apply_startup_selection(playback);
    EXPECT_FALSE(playback.pending_selection.has_value());
    EXPECT_EQ(playback.selected_id, "topic:/later");
}

// start writes the document to the file and builds the app from the same document, so a test
// begins with file and app in agreement. A test then rewrites the file and calls reload, which
// loads the side that the app is showing. dir is declared before path because path is initialised
// from it.
struct ReloadTest : ::testing::Test {
    TempDir dir;
    std::string path = dir.file("session.json");
    TerminalApp start(const json& doc) {
        write_text(path, doc.dump());
        TerminalApp app = make_app(doc);
        apply_startup_selection(app);
        return app;
    }
    // The file loaded and taken in as the loop does: true when it was accepted.
    bool reload(TerminalApp& app) const { return reload_session(app, load_session_model(path, app.model.side)).has_value(); }
};

// The rejection notice is sticky so that it stays up while the old capture is on screen. The next
// accepted reload clears both the text and the flag.
TEST_F(ReloadTest, RejectedReloadKeepsTheModelWithAStickyNotice) {
    TerminalApp app = start(sample());
    const std::size_t rows = app.rows.size();
    write_text(path, "{not json");
    EXPECT_FALSE(reload(app));
    EXPECT_EQ(app.notice.rfind("Refresh rejected; retaining previous capture: ", 0), 0u);
    EXPECT_TRUE(app.notice_sticky);
    EXPECT_EQ(app.rows.size(), rows);
    write_text(path, sample().dump());
    EXPECT_TRUE(reload(app));
    EXPECT_EQ(app.notice, "");
    EXPECT_FALSE(app.notice_sticky);
}

TEST_F(ReloadTest, TheRebuildTellsNothingButAWaitingSavedResultIsTold) {
    json doc = sample();
    doc["view_state"] = {{"tab", 6}, {"filter", ""}, {"selected_id", "run:r7"}};
    TerminalApp app = start(doc);
    ASSERT_EQ(app.last_result_id, "run:r7");
    // The channel is set after startup, so the file can hold only what the reload sends.
    app.requests_path = dir.file("requests.jsonl");
    // The rows change under the selection: the rebuild selects another result, untold.
    json next = doc;
    // Renaming the run removes the selected run:r7. The rebuild lands on run:r8 and last_result_id
    // follows it, but the user did not choose it, so no request file may appear.
    next["runs"][0]["retained_id"] = "r8";
    write_text(path, next.dump());
    ASSERT_TRUE(reload(app));
    EXPECT_EQ(app.last_result_id, "run:r8");
    EXPECT_FALSE(std::filesystem::exists(*app.requests_path));

    // A saved result the first capture lacks: found on the reload, it is selected and told.
    doc["view_state"]["selected_id"] = "run:r9";
    TerminalApp waiting = start(doc);
    // Startup did not find run:r9, so it waits here until the reload below brings a run with that
    // id.
    ASSERT_EQ(waiting.pending_selection, "run:r9");
    waiting.requests_path = dir.file("waiting.jsonl");
    next = doc;
    next["runs"].push_back({{"retained_id", "r9"}, {"status", "pass"}, {"title", "later"}});
    write_text(path, next.dump());
    ASSERT_TRUE(reload(waiting));
    // Comparing the whole file shows that select_result is the one request sent; the reload adds
    // no save_view line.
    EXPECT_EQ(read_text(*waiting.requests_path), "{\"action\":\"select_result\",\"result_id\":\"run:r9\"}\n");
    EXPECT_FALSE(waiting.pending_selection.has_value());
}

TEST_F(ReloadTest, VanishedTopicStaysAsAnUnavailableFirstRow) {
    TerminalApp app = start(sample());
    ASSERT_EQ(app.selected_id, "topic:/scan");
    json next = sample();
    // Entity 0 of the sample is /scan, the topic selected at startup. Its row is put back at the
    // top with a flag in its data, so the selection still has a row to point at.
    next["entities"].erase(0);
    write_text(path, next.dump());
    ASSERT_TRUE(reload(app));
    ASSERT_FALSE(app.rows.empty());
    EXPECT_EQ(app.rows[0].label(), "[unavailable] /scan");
    EXPECT_EQ(app.rows[0].data["observation_unavailable"], true);
    EXPECT_EQ(app.selected, 0u);
    EXPECT_EQ(app.notice, "topic:/scan absent from latest capture; prior selection retained");
}

TEST_F(ReloadTest, SelectedConnectionIsFoundAgainOrReportedGone) {
    TerminalApp app = start(sample());
    // The index counts the connections of the selected topic, so it means something else once the
    // edges change order. Swapping the first two edges moves this connection from 1 to 0, and the
    // selection must follow it there. Erasing edge 0 then removes it, giving kNoConnection and not
    // the neighbour that moved into its place.
    app.selected_connection = 1;  // /slam subscribes to /scan
    json next = sample();
    auto& edges = next["current"]["graph"]["edges"];
    std::swap(edges[0], edges[1]);
    write_text(path, next.dump());
    ASSERT_TRUE(reload(app));
    EXPECT_EQ(app.selected_connection, 0u);
    edges.erase(0);
    write_text(path, next.dump());
    ASSERT_TRUE(reload(app));
    EXPECT_EQ(app.selected_connection, kNoConnection);
    EXPECT_EQ(app.notice, "Selected connection disappeared; use ↑/↓ to select another");
}

TEST_F(ReloadTest, ProblemNoLongerReported) {
    json doc = sample();
    // Without a selection the app starts in Health, where the finding has a row to select.
    doc.erase("selection");
    TerminalApp app = start(doc);
    ASSERT_TRUE(select_row_with_id(app, "problem:qos:/scan"));
    doc["problems"]["findings"] = json::array();
    write_text(path, doc.dump());
    ASSERT_TRUE(reload(app));
    EXPECT_EQ(app.notice, "The selected problem is no longer reported; showing the summary");
}

// Rows, caches and views of the old session must not keep it alive: a backend that
// rewrites its session every few seconds would otherwise exhaust memory.
TEST_F(ReloadTest, ReloadFreesTheReplacedSessionWhole) {
    TerminalApp app = start(sample());
    term::Buffer buf(term::Rect{0, 0, 120, 36});
    // Each view is drawn once so that whatever rows and caches it fills are filled from the old
    // session before the reload.
    for (std::size_t v = 0; v < kViewCount; ++v) {
        switch_view(app, *view_from_index(v));
        render_frame(buf, app, draw_overlays);
    }
    switch_view(app, ViewId::Health);
    ASSERT_GT(app.rows.size(), 1u);
    // Weak pointers watch the old session without keeping it alive. The check that facts is not
    // yet expired matters: otherwise the test would pass with nothing to free.
    const std::weak_ptr<SessionFacts> facts = app.model.facts;
    const std::weak_ptr<DocumentAnchor> anchor = app.model.anchor;
    ASSERT_FALSE(facts.expired());
    ASSERT_TRUE(reload(app));
    // A frame is drawn before the check, so data that is replaced only on drawing gets its chance
    // to let go of the old session.
    render_frame(buf, app, draw_overlays);
    EXPECT_TRUE(facts.expired());
    EXPECT_TRUE(anchor.expired());
}

TEST_F(ReloadTest, FileTimeChangeMakesOneReloadDue) {
    write_text(path, sample().dump());
    // check_session_file updates noted in place when it reports a change, which is why a second
    // call with the same file returns false.
    FileTime noted = read_file_time(path).value();
    EXPECT_FALSE(check_session_file(path, noted));
    // UTIME_OMIT leaves the access time alone. The modification time becomes 12345 seconds after
    // the epoch, far older than the one noted, so a reload is due on a different time and not only
    // on a newer one.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_TRUE(check_session_file(path, noted));
    EXPECT_EQ(noted->tv_nsec, 678);
    EXPECT_FALSE(check_session_file(path, noted));
    std::filesystem::remove(path);
    EXPECT_TRUE(check_session_file(path, noted));  // gone: one reload, which is rejected
    EXPECT_FALSE(check_session_file(path, noted));
}

TEST(MouseTest, WheelAndClicks) {
    TerminalApp app = make_app(sample(), ViewId::Topics);
    rebuild_rows(app);
    term::MouseEvent wheel{term::MouseKind::ScrollDown, term::MouseButton::None, 30, 5, 0};
    handle_mouse(app, wheel);
    EXPECT_EQ(app.selected, 1u);
    // With an overlay open the wheel must not move the row selection behind it.
    app.screen.overlay = HelpOverlay{};
    handle_mouse(app, wheel);
    EXPECT_EQ(app.selected, 1u);
    app.screen.close_overlay();
    // The rail's first inner row is the "SYSTEM" heading; the next is Health.
    const ScreenLayout layout = compute_layout({0, 0, app.screen.frame_width, app.screen.frame_height}, app.view, false);
    ASSERT_TRUE(layout.rail_area.has_value());
    const std::uint16_t x = layout.rail_area->x + 2;
    const std::uint16_t y0 = layout.rail_area->y + 1;
    handle_mouse(app, {term::MouseKind::Down, term::MouseButton::Left, x, y0, 0});
    // A click on the heading switches nothing.
    EXPECT_EQ(app.view, ViewId::Topics);
    handle_mouse(app, {term::MouseKind::Down, term::MouseButton::Left, x, static_cast<std::uint16_t>(y0 + 1), 0});
    EXPECT_EQ(app.view, ViewId::Health);
    // Fourteen rows below the heading there is no view to open, so Health stays.
    handle_mouse(app, {term::MouseKind::Down, term::MouseButton::Left, x, static_cast<std::uint16_t>(y0 + 14), 0});
    EXPECT_EQ(app.view, ViewId::Health);
}

TEST(ResizeTest, OpenLogViewerAsksForTheSamePageAgain) {
    json s = sample();
    s["runtime"]["launch_log_page"] = {{"path", "/ws/launch.log"}, {"query", ""}, {"severity", "all"}, {"context", 0},
                                       {"start", 40}};
    // The first resize shows that a closed viewer sends nothing. The second uses the same size and
    // still asks, so the request depends on the viewer being open and not on the size having
    // changed.
    ChannelApp c(s);
    handle_resize(c.app, {120, 50});
    EXPECT_EQ(c.lines(), "");  // viewer closed
    c.app.screen.overlay = LaunchLogOverlay{};
    handle_resize(c.app, {120, 50});
    // start 40 comes from the page in the session, so the reader keeps the place; limit is the
    // number of lines asked for at a height of 50. The page's path is not sent.
    EXPECT_EQ(c.lines(),
              "{\"action\":\"launch_log\",\"context\":0,\"limit\":33,\"query\":\"\",\"severity\":\"all\",\"start\":40}\n");
}

}  // namespace
}  // namespace qv
