/*
 * Runs the real program in a 120 by 36 tmux pane and checks its overlays through what reaches the
 * screen, the request file and the exit status. Each test makes its own temporary directory,
 * starts the program on a session file, waits for "Backend connected" and only then sends keys.
 * Screen and files change some time after a key, so checks poll through wait_for or eventually
 * before they compare. Tests that need another backend state edit a copy of the sample session and
 * write it out, before the start or while the program runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/app_fixture.hpp"
#include "e2e_util.hpp"

namespace qv::e2e {
namespace {

using nlohmann::json;

using testing::read_text;
using Dir = testing::TempDir;

json sample_json() { return json::parse(read_text(sample_session())); }

// Written beside the target and renamed over it, so the program never reads half a file.
void write_session(const std::string& path, const json& doc) {
    // Same directory as the target, because a rename replaces a file in one step only within one
    // filesystem.
    const std::string tmp = path + ".tmp";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the rename.
    std::ofstream(tmp, std::ios::binary | std::ios::trunc) << doc.dump();
    std::filesystem::rename(tmp, path);
}

// Expects one whole JSON document per line; a blank or cut-off line makes json::parse throw. Empty
// text gives an empty vector.
std::vector<json> request_lines(const std::string& path) {
    std::vector<json> out;
    std::istringstream in(read_text(path));
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

// Polls until `done` holds or about ten seconds pass (the bound only ends a hang).
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last look after the final sleep, so a condition that came true during it still counts.
    return done();
}

// Looks within single rows, so text wrapped over two rows is not found.
bool on_screen(const std::vector<std::string>& screen, const std::string& text) {
    for (const auto& l : screen)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The characters of a captured row (every character on these screens is one column wide).
std::vector<std::string> columns(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < line.size();) {
        // The length comes from the UTF-8 lead byte, tested from the highest range down: "╭"
        // starts with 0xE2 and takes 3 bytes, "C" takes 1. Jumping by len means continuation bytes
        // are never read as leads.
        std::size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        out.push_back(line.substr(i, len));
        i += len;
    }
    return out;
}

// The palette's entry rows: the inner text of its rows between the rule and the blank line.
std::vector<std::string> palette_rows(const std::vector<std::string>& screen) {
    // Finds the palette by its top left corner, "╭" followed by "C" as in "╭Command", then reads
    // down from there. Positions count characters, not bytes, so the column found in the corner's
    // row also fits rows with other multi-byte characters.
    std::vector<std::string> rows;
    std::size_t top = 0, left = std::string::npos;
    for (; top < screen.size(); ++top) {
        const auto cols = columns(screen[top]);
        for (std::size_t x = 0; x + 1 < cols.size(); ++x)
            if (cols[x] == "╭" && cols[x + 1] == "C") left = x;
        if (left != std::string::npos) break;
    }
    // Without a palette the result is empty, so a polled size check just keeps waiting.
    if (left == std::string::npos) return rows;
    // Skips the corner's row and the two beneath it, which hold no entries.
    for (std::size_t y = top + 3; y < screen.size(); ++y) {
        const auto cols = columns(screen[y]);
        std::string inner;
        // Stops at the palette's right border, which keeps the view drawn behind it out of the
        // text.
        for (std::size_t x = left + 1; x < cols.size() && cols[x] != "│"; ++x) inner += cols[x];
        while (!inner.empty() && inner.back() == ' ') inner.pop_back();
        if (inner.empty()) break;
        rows.push_back(inner);
    }
    return rows;
}

std::string command(const std::string& session, const std::string& requests, const std::string& status = "") {
    std::string c = "env COLORTERM=truecolor " + shell_quote(program_path()) + " --session " + shell_quote(session) +
                    " --requests " + shell_quote(requests);
    // $? has to be read straight after the program to be its exit status.
    if (!status.empty()) c += "; echo $? > " + shell_quote(status);
    return c;
}

TEST(OverlayE2E, HelpShowsAndAnyKeyClosesIt) {
    Dir dir;
    TmuxSession tmux(120, 36, command(sample_session(), dir.file("requests.jsonl")));
    ASSERT_TRUE(on_screen(tmux.wait_for("Backend connected"), "Backend connected")) << tmux.start_output();
    tmux.send_keys("'?'");
    auto screen = tmux.wait_for("Any key closes help.");
    EXPECT_TRUE(on_screen(screen, "╭ Help ─"));
    EXPECT_TRUE(on_screen(screen, "│WORKSPACE CONTROLS"));
    tmux.send_keys("x");
    EXPECT_TRUE(eventually([&] { return !on_screen(tmux.capture(), "WORKSPACE CONTROLS"); }));
    EXPECT_TRUE(on_screen(tmux.capture(), "╭Views"));
    tmux.send_keys("q");
}

TEST(OverlayE2E, PaletteListsViewsAndActionsAndAQueryReordersThem) {
    Dir dir;
    TmuxSession tmux(120, 36, command(sample_session(), dir.file("requests.jsonl")));
    tmux.wait_for("Backend connected");
    tmux.send_keys("':'");
    auto screen = tmux.wait_for("Open the launch log");
    auto rows = palette_rows(screen);
    // Ten views and two actions; an assertion, since the rows are indexed below.
    ASSERT_EQ(rows.size(), 12u);
    const char* const views[] = {"Health", "Graph", "Topics", "Nodes", "TF", "Changes", "Results", "Playback", "Capture",
                                 "Project"};
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_TRUE(rows[i].starts_with(std::string(views[i]) + " view")) << rows[i];
        // Keys run from 1 to 9 and then 0: Health (i = 0) gets 1, Project (i = 9) gets 10 % 10 =
        // 0.
        EXPECT_TRUE(rows[i].ends_with("view  " + std::to_string((i + 1) % 10))) << rows[i];
    }
    EXPECT_TRUE(rows[10].starts_with("Refresh the capture"));
    EXPECT_TRUE(rows[10].ends_with("action  r"));
    EXPECT_TRUE(rows[11].starts_with("Open the launch log"));

    // With -l tmux types the characters as they are instead of looking up a key name.
    tmux.send_keys("-l odom");
    screen = tmux.wait_for(": odom▏");
    // The query line can be drawn before the list has shrunk, so the row count is polled
    // separately and the rows captured afresh.
    EXPECT_TRUE(eventually([&] { return palette_rows(tmux.capture()).size() == 4; }));
    rows = palette_rows(tmux.capture());
    ASSERT_EQ(rows.size(), 4u);
    // A frame beginning with the query, then the last "/" parts by length, shortest first.
    EXPECT_TRUE(rows[0].starts_with("odom ")) << rows[0];
    EXPECT_TRUE(rows[0].ends_with("frame  frame:odom"));
    EXPECT_TRUE(rows[1].starts_with("/odom ")) << rows[1];
    EXPECT_TRUE(rows[1].ends_with("topic  topic:/odom"));
    EXPECT_TRUE(rows[2].starts_with("No messages on /odom"));
    EXPECT_TRUE(rows[3].starts_with("Declared check timed_out: /odom"));
    tmux.send_keys("Escape");
    EXPECT_TRUE(eventually([&] { return !on_screen(tmux.capture(), "╭Command"); }));
    tmux.send_keys("q");
}

TEST(OverlayE2E, PaletteViewNameAndEnterSwitchesView) {
    Dir dir;
    TmuxSession tmux(120, 36, command(sample_session(), dir.file("requests.jsonl")));
    tmux.wait_for("Backend connected");
    tmux.send_keys("':'");
    tmux.wait_for("╭Command");
    tmux.send_keys("-l nodes");
    tmux.wait_for(": nodes▏");
    tmux.send_keys("Enter");
    // The view's title and the rail's mark may reach tmux in separate captures.
    tmux.wait_for("╭Nodes·");
    auto screen = tmux.wait_for("│›4 Nodes");
    EXPECT_TRUE(on_screen(screen, "╭Nodes·")) << screen[1];
    EXPECT_FALSE(on_screen(screen, "╭Command"));
    EXPECT_TRUE(on_screen(screen, "│›4 Nodes"));
    tmux.send_keys("q");
}

TEST(OverlayE2E, LaunchLogWaitsForThePageAndPagesExactly) {
    Dir dir;
    const std::string session = dir.file("session.json");
    const std::string requests = dir.file("requests.jsonl");
    json doc = sample_json();
    // Kept aside as the later answer; without it in the session, the overlay has no page to show.
    const json answered = doc["runtime"]["launch_log_page"];
    doc["runtime"].erase("launch_log_page");
    write_session(session, doc);

    TmuxSession tmux(120, 36, command(session, requests));
    tmux.wait_for("Backend connected");
    tmux.send_keys("L");
    auto screen = tmux.wait_for("Loading retained log page…");
    EXPECT_TRUE(on_screen(screen, "Loading retained log page…"));
    EXPECT_TRUE(on_screen(screen, "matches: pending"));
    EXPECT_TRUE(on_screen(screen, "╭ Owned ROS launch log"));
    // Just one request may exist here, as the whole file is compared next, key order and final
    // newline included.
    ASSERT_TRUE(eventually([&] { return request_lines(requests).size() == 1; }));
    // 36 rows leave 19 lines for the page.
    EXPECT_EQ(read_text(requests),
              "{\"action\":\"launch_log\",\"context\":0,\"limit\":19,\"query\":\"\",\"severity\":\"all\",\"start\":0}\n");

    // The backend answers with a middle page.
    json page = answered;
    // A page at 20 with a limit of 19 has neighbours at 20 - 19 = 1 and 20 + 19 = 39.
    page["start"] = 20;
    page["previous_start"] = 1;
    page["next_start"] = 39;
    page["at_end"] = false;
    doc["runtime"]["launch_log_page"] = page;
    write_session(session, doc);
    screen = tmux.wait_for("[slam-2] [pid 42, 0.1] fatal");
    EXPECT_TRUE(eventually([&] { return !on_screen(tmux.capture(), "Loading retained log page…"); }));
    EXPECT_TRUE(on_screen(tmux.capture(), "Page start: 20 · page lines: 2"));

    // Each key waits for its request before the next is sent, so lines[1] to lines[3] match
    // PageDown, Up and c in that order.
    tmux.send_keys("PageDown");
    ASSERT_TRUE(eventually([&] { return request_lines(requests).size() == 2; }));
    tmux.send_keys("Up");
    ASSERT_TRUE(eventually([&] { return request_lines(requests).size() == 3; }));
    tmux.send_keys("c");
    ASSERT_TRUE(eventually([&] { return request_lines(requests).size() == 4; }));
    const auto lines = request_lines(requests);
    EXPECT_EQ(lines[1]["start"], 39);
    // No new page was written after PageDown, so Up still starts from the page at 20 and asks for
    // 1, not 39 - 19 = 20.
    EXPECT_EQ(lines[2]["start"], 1);
    // Changing the context starts again from the top.
    EXPECT_EQ(lines[3]["start"], 0);
    EXPECT_EQ(lines[3]["context"], 2);
    for (const auto& l : lines) EXPECT_EQ(l["limit"], 19);
    // The page no longer answers the query with context: pending again.
    EXPECT_TRUE(on_screen(tmux.wait_for("Loading retained log page…"), "context: 2 · matches: pending"));
    tmux.send_keys("Escape");
    tmux.send_keys("q");
}

TEST(OverlayE2E, ExperimentFormRefusesVariablesThatAreNoObject) {
    Dir dir;
    const std::string requests = dir.file("requests.jsonl");
    TmuxSession tmux(120, 36, command(sample_session(), requests));
    tmux.wait_for("Backend connected");
    tmux.send_keys("0");
    tmux.wait_for("╭Project·");
    tmux.send_keys("n");
    tmux.wait_for("Hypothesis");
    // One answer per field, each ended by Enter, which leaves the form at the variables.
    for (const char* answer : {"scans drop", "fewer scans", "replay", "crit-1"}) {
        tmux.send_keys(std::string("-l ") + shell_quote(answer));
        tmux.send_keys("Enter");
    }
    tmux.wait_for("Variables as a JSON object");
    // Valid JSON but an array, so it is the object check that refuses it and not the parser.
    tmux.send_keys("-l '[1]'");
    tmux.send_keys("Enter");
    auto screen = tmux.wait_for("Variables must be a JSON object; edit or Esc to cancel");
    EXPECT_TRUE(on_screen(screen, "Variables must be a JSON object; edit or Esc to cancel"));
    EXPECT_TRUE(on_screen(screen, "╭ Experiment"));
    // The refused text stays in the field, ready to edit.
    EXPECT_TRUE(on_screen(screen, "[1]▏"));
    for (const auto& l : request_lines(requests)) EXPECT_NE(l["action"], "plan_experiment");
    tmux.send_keys("Escape");
    EXPECT_TRUE(eventually([&] { return !on_screen(tmux.capture(), "╭ Experiment"); }));
    tmux.send_keys("q");
}

TEST(OverlayE2E, AssistantConnectKeyEndsWithStatus77) {
    Dir dir;
    const std::string session = dir.file("session.json");
    const std::string status = dir.file("status");
    json doc = sample_json();
    // Set before the program starts, so the first session it reads already has the assistant.
    doc["capabilities"]["assistant"] = true;
    write_session(session, doc);
    TmuxSession tmux(120, 36, command(session, dir.file("requests.jsonl"), status));
    tmux.wait_for("Backend connected");
    tmux.send_keys("A");
    auto screen = tmux.wait_for("C connect AI with masked setup");
    EXPECT_TRUE(on_screen(screen, "╭ Assistant·claims are separate from canonical results"));
    tmux.send_keys("C");
    // The shell creates the file before echo fills it, so the wait is for content rather than
    // existence.
    ASSERT_TRUE(eventually([&] { return !read_text(status).empty(); }));
    EXPECT_EQ(read_text(status), "77\n");
}

}  // namespace
}  // namespace qv::e2e
