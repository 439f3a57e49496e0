// The interactive program against real files: keys, request lines, reloads, exit and the
// raw bytes of the clipboard copy.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_util.hpp"

namespace qv::e2e {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& text) {
    // Written beside and renamed, as a backend would, so the program never reads half a file.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::filesystem::rename(tmp, path);
}

json sample_json() { return json::parse(read_file(sample_session())); }

const std::string kRefreshLine = "{\"action\":\"refresh\",\"entity_id\":\"topic:/scan\",\"side\":\"current\"}\n";

// A private directory with the session and channel files, and the program in tmux.
class LoopProgram {
public:
    explicit LoopProgram(const json& session, int width = 120, int height = 36) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qv-loop-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        session_ = dir_ + "/session.json";
        channel_ = dir_ + "/requests.jsonl";
        write_file(session_, session.dump());
        socket_ = "qv-loop-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_);
        const std::string run = shell_quote(program_path()) + " --session " + shell_quote(session_) + " --requests " +
                                shell_quote(channel_) + "; echo EXIT=$?; exec sleep 60";
        tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " " +
             shell_quote(run));
    }
    ~LoopProgram() {
        tmux("kill-server");
        std::filesystem::remove_all(dir_);
    }

    std::string tmux(const std::string& args) const { return run_capture("tmux -L " + socket_ + " " + args + " 2>/dev/null"); }
    std::string screen() const { return tmux("capture-pane -p"); }
    void keys(const std::string& k) const { tmux("send-keys " + k); }
    // Polls the pane until `text` shows (about 3 s at most, or `seconds`); the last screen otherwise.
    bool wait_for(const std::string& text, int seconds = 3) const {
        for (int i = 0; i < seconds * 33; ++i) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(30ms);
        }
        ADD_FAILURE() << "never shown: " << text << "\n" << screen();
        return false;
    }
    const std::string& session() const { return session_; }
    const std::string& channel() const { return channel_; }
    std::string requests() const { return read_file(channel_); }

private:
    static inline int counter_ = 0;
    std::string dir_, session_, channel_, socket_;
};

TEST(LoopE2E, KeysSwitchViewsAndMoveTheSelection) {
    LoopProgram p(sample_json());
    ASSERT_TRUE(p.wait_for("Topics·1/4"));  // the sample's selection is a topic
    p.keys("j");
    ASSERT_TRUE(p.wait_for("Topics·2/4"));
    p.keys("4");
    ASSERT_TRUE(p.wait_for("Nodes·1/"));
    p.keys("Down");
    ASSERT_TRUE(p.wait_for("Nodes·2/"));
    p.keys("]");
    ASSERT_TRUE(p.wait_for("TF·"));
    p.keys("q");
    ASSERT_TRUE(p.wait_for("EXIT=0"));
    // Each view change was saved for the next session.
    EXPECT_NE(p.requests().find("{\"action\":\"save_view\",\"filter\":\"\",\"selected_id\":\"node:/lidar\",\"tab\":3}\n"),
              std::string::npos);
}

TEST(LoopE2E, RefreshOnATopicAppendsItsLine) {
    LoopProgram p(sample_json());
    ASSERT_TRUE(p.wait_for("Topics·1/4"));
    p.keys("r");
    ASSERT_TRUE(p.wait_for("Requested refresh; awaiting backend status"));
    EXPECT_EQ(p.requests(), kRefreshLine);
}

TEST(LoopE2E, DisabledCapabilityWritesNothing) {
    json s = sample_json();
    s["capabilities"]["refresh"] = false;
    LoopProgram p(s);
    ASSERT_TRUE(p.wait_for("Topics·1/4"));
    p.keys("r");
    ASSERT_TRUE(p.wait_for("refresh unavailable for this session"));
    EXPECT_FALSE(std::filesystem::exists(p.channel()));
}

TEST(LoopE2E, ChannelCapOneByteUnderAndOver) {
    for (std::size_t room : {kRefreshLine.size(), kRefreshLine.size() - 1}) {
        SCOPED_TRACE(room);
        LoopProgram p(sample_json());
        const std::string filler(1048576 - room, 'a');
        write_file(p.channel(), filler);
        ASSERT_TRUE(p.wait_for("Topics·1/4"));
        p.keys("r");
        if (room == kRefreshLine.size()) {
            ASSERT_TRUE(p.wait_for("Requested refresh; awaiting backend status"));
            EXPECT_EQ(p.requests().size(), 1048576u);
        } else {
            ASSERT_TRUE(p.wait_for("Request failed: Request channel reached 1 MiB; reopen this session to reset it"));
            EXPECT_EQ(p.requests(), filler);
        }
    }
}

// A channel that is no regular file of the user's own fails the request at once and the keys
// go on working: a pipe that nobody reads used to hold the open, and with it the screen, for
// good; a link put at the path while the program runs used to take the line to its target.
TEST(LoopE2E, ChannelThatIsNoOwnFileFailsTheRequestAndKeysGoOn) {
    for (const char* kind : {"named pipe", "directory", "link swapped in"}) {
        SCOPED_TRACE(kind);
        LoopProgram p(sample_json());
        const std::string victim = p.session() + ".victim";
        write_file(victim, "keep\n");
        if (kind[0] == 'n') ASSERT_EQ(::mkfifo(p.channel().c_str(), 0600), 0);
        else if (kind[0] == 'd') std::filesystem::create_directory(p.channel());
        ASSERT_TRUE(p.wait_for("Topics·1/4"));
        if (kind[0] == 'l') {
            p.keys("r");
            ASSERT_TRUE(p.wait_for("Requested refresh; awaiting backend status"));
            std::filesystem::remove(p.channel());
            std::filesystem::create_symlink(victim, p.channel());
        }
        p.keys("r");
        ASSERT_TRUE(p.wait_for("Request failed: Request channel must be a regular file owned by you"));
        EXPECT_EQ(read_file(victim), "keep\n");
        p.keys("j");
        ASSERT_TRUE(p.wait_for("Topics·2/4"));
        p.keys("q");
        ASSERT_TRUE(p.wait_for("EXIT=0"));
    }
}

// A name with a zero-width joiner used to merge with its letter in the terminal and move the
// row's border; a zero-width space vanished, so "a\u200Bb" looked like "ab".
TEST(LoopE2E, InvisibleCharactersShowAndKeepTheRowsBorder) {
    json s = sample_json();
    s["entities"][1]["name"] = "/hzw02_a\u200db";
    s["entities"][2]["name"] = "/a\u200bb";
    LoopProgram p(s);
    ASSERT_TRUE(p.wait_for("/hzw02_a\uFFFDb"));
    ASSERT_TRUE(p.wait_for("/a\uFFFDb"));
    const std::vector<std::string> rows = split_lines(p.screen());
    auto border_of = [&](const std::string& name) {
        for (const std::string& row : rows) {
            const std::size_t at = row.find(name);
            if (at == std::string::npos) continue;
            // Columns up to the navigator's right border, counted in characters.
            const std::size_t end = row.find("\u2502\u2502", at);
            std::size_t columns = 0;
            for (std::size_t i = 0; i < end; ++i) columns += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80;
            return columns;
        }
        return std::string::npos;
    };
    EXPECT_EQ(border_of("/hzw02_a\uFFFDb"), border_of("/scan"));
    EXPECT_EQ(border_of("/a\uFFFDb"), border_of("/scan"));
    EXPECT_EQ(p.screen().find("\u200d"), std::string::npos);
}

// The text of a session of `entities` topics and nodes, padded with spaces to 32 MiB; `members`
// (each followed by a comma) come before its entities.
std::string session_of_32_mib(std::size_t entities, std::string_view members = "") {
    std::string out = R"({"schema":"quorvelin.terminal-session/1","selection":"topic:/e_0000000",)";
    out += members;
    out += R"("entities":[)";
    char entity[160];
    for (std::size_t i = 0; i < entities; ++i) {
        const char* kind = i % 2 == 0 ? "topic" : "node";
        std::snprintf(entity, sizeof entity,
                      R"(%s{"id":"%s:/e_%07zu","kind":"%s","name":"/e_%07zu","details":{"publisher_count":1,"subscriber_count":1}})",
                      i ? "," : "", kind, i, kind, i);
        out += entity;
    }
    out += "]}";
    out.resize(33554432, ' ');
    return out;
}

// The program, on the sample first, once it shows `big` (a session of `entities`, half of
// them topics) loaded in its place.
bool shows_reloaded(const LoopProgram& p, const std::string& big, std::size_t entities) {
    if (!p.wait_for("Topics·1/4")) return false;
    write_file(p.session(), big);
    return p.wait_for("Topics·1/" + std::to_string(entities / 2), 60);
}

// While a 32 MiB session reloads, keys are answered against the capture on screen and the
// status line says a refresh is loading; the reloaded session then replaces it.
TEST(LoopE2E, KeysAreAnsweredWhileA32MiBSessionReloads) {
    const std::size_t entities = 290000;
    const std::string big = session_of_32_mib(entities);
    LoopProgram p(sample_json());
    ASSERT_TRUE(shows_reloaded(p, big, entities));
    write_file(p.session(), big);
    ASSERT_TRUE(p.wait_for("Loading the refreshed session…"));
    p.keys("j");
    // The screen that first shows the key's answer, read once: a second capture could come
    // after the load has ended.
    const std::string moved = "Topics·2/" + std::to_string(entities / 2);
    std::string answered;
    for (int i = 0; i < 3 * 33 && answered.find(moved) == std::string::npos; ++i) {
        answered = p.screen();
        if (answered.find(moved) == std::string::npos) std::this_thread::sleep_for(30ms);
    }
    ASSERT_NE(answered.find(moved), std::string::npos) << answered;
    EXPECT_NE(answered.find("Loading the refreshed session…"), std::string::npos)
        << "the key waited for the load";
    ASSERT_TRUE(p.wait_for("Topics·2/", 60));
    for (int i = 0; i < 60 * 33 && p.screen().find("Loading the refreshed") != std::string::npos; ++i)
        std::this_thread::sleep_for(30ms);
    EXPECT_EQ(p.screen().find("Loading the refreshed"), std::string::npos);
    p.keys("q");
    ASSERT_TRUE(p.wait_for("EXIT=0"));
}

// The status line's row of the screen, as tmux shows it (with `escapes`, its colour codes).
std::string status_row(const LoopProgram& p, int row, bool escapes = false) {
    const std::vector<std::string> lines = split_lines(p.tmux(std::string("capture-pane -p") + (escapes ? " -e" : "")));
    return row < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row)] : std::string();
}

// The program restarted on `big`, a session that takes seconds to load, once it shows the
// loading frame.
bool restarted_on(const LoopProgram& p, const std::string& big) {
    if (!p.wait_for("Topics·1/4")) return false;
    write_file(p.session(), big);
    p.tmux("respawn-pane -k");  // the program started on the big file
    return p.wait_for("Loading session…");
}

// A first load that takes seconds: the screen names the program, the views (none marked) and
// the load, claims nothing of the session, and its footer names the keys that quit at once;
// the loaded frame then replaces it.
TEST(LoopE2E, SlowFirstLoadShowsOnlyWhatIsKnown) {
    const std::size_t entities = 290000;
    const std::string big = session_of_32_mib(entities);
    for (const auto& [width, height] : {std::pair{80, 24}, std::pair{200, 60}}) {
        SCOPED_TRACE(width);
        LoopProgram p(sample_json(), width, height);
        ASSERT_TRUE(restarted_on(p, big));
        const std::vector<std::string> screen = split_lines(p.screen());
        ASSERT_GE(screen.size(), static_cast<std::size_t>(height));
        const auto h = static_cast<std::size_t>(height);
        EXPECT_EQ(screen[0], " quorvelin │ Loading session…");
        // Below 100 columns the views are a tab strip over one pane, else a rail beside two.
        const bool rail = width >= 100;
        // The panes' top borders carry no title but the rail's: no view, position or count.
        std::string top = screen[rail ? 1 : 2];
        for (const std::string border : {"─", "╭", "╮"})
            for (std::size_t at; (at = top.find(border)) != std::string::npos;) top.erase(at, border.size());
        EXPECT_EQ(top, rail ? "Views" : "") << screen[rail ? 1 : 2];
        if (!rail) {
            EXPECT_EQ(screen[1], " 1 Health  2 Graph  3 Topics  4 Nodes  5 TF  6 Changes  7 Results  8 Playback ›");
            // The tabs in one style: no escape between the first and the last, so none is marked.
            const std::string coded = split_lines(p.tmux("capture-pane -p -e"))[1];
            const std::size_t from = coded.find("1 Health"), to = coded.find("8 Playback");
            ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << coded;
            EXPECT_EQ(coded.substr(from, to - from).find('\x1b'), std::string::npos) << "a marked tab: " << coded;
        }
        for (const char* view : {"1 Health", "3 Topics", "4 Nodes", "5 TF", "7 Results", "8 Playback"}) {
            if (!rail) continue;  // the tab strip is read above
            const auto row = std::find_if(screen.begin(), screen.end(), [&](const std::string& l) { return l.find(view) != std::string::npos; });
            ASSERT_NE(row, screen.end()) << view;
            // Before the view's name a blank, no mark; from the name to the rail's border: blanks only.
            EXPECT_EQ(row->substr(0, row->find(view)), "│ ") << "a mark beside " << view << ": " << *row;
            const std::string rail = row->substr(0, row->find("││"));
            EXPECT_EQ(rail.find_first_not_of(' ', rail.find(view) + std::strlen(view)), std::string::npos)
                << "a badge beside " << view << ": " << *row;
        }
        for (std::size_t y = 2; y + 2 < h; ++y)
            EXPECT_EQ(screen[y].find("System at a glance"), std::string::npos) << screen[y];
        EXPECT_EQ(screen[h - 2], " Loading session…");
        EXPECT_EQ(screen[h - 1], "  q quit  Ctrl+C quit │ other keys act once loaded");
        ASSERT_TRUE(p.wait_for("Topics·1/" + std::to_string(entities / 2), 60));
        EXPECT_EQ(p.screen().find("Loading session…"), std::string::npos);
        p.keys("q");
        ASSERT_TRUE(p.wait_for("EXIT=0"));
    }
}

// An SGR mouse report as a terminal writes it: a press (or a wheel turn) at a cell, 0-based.
std::string mouse_keys(int button, int column, int row) {
    return "-l " + shell_quote("\x1b[<" + std::to_string(button) + ";" + std::to_string(column + 1) + ";" +
                               std::to_string(row + 1) + "M");
}

// What is typed, clicked and wheeled while a session loads, and what the screen and the channel
// show once it has loaded: what the same events give typed after the load. Words holding a q
// go into the input opened before them, whichever: q quits only where it would quit after.
struct TypedAhead {
    const char* name;
    std::vector<std::string> keys;  // each a tmux send-keys argument list
    std::vector<std::string> shown;
    std::vector<std::string> not_shown = {};
    std::string requests = "";
};

std::vector<TypedAhead> typed_ahead_cases(const std::string& rows) {
    // At 120 columns the rail's "7 Results" is on row 10, its "4 Nodes" on row 6.
    return {
        {"a view digit, a motion and a key that writes a request line, then help",
         {"4", "j", "r", "?"},
         {"Nodes·2/" + rows, "Any key closes help."},
         {},
         R"({"action":"save_view","filter":"","selected_id":"node:/e_0000001","tab":3})" "\n"
         R"({"action":"save_view","filter":"","selected_id":"node:/e_0000003","tab":3})" "\n"
         R"({"action":"refresh","entity_id":"node:/e_0000003","side":"current"})" "\n"},
        {"a command of the palette, then the filter line with text",
         {":", "-l 'Nodes view'", "Enter", "/", "-l e_00000"},
         {" /e_00000▏  This view only", "Nodes·1/"}},
        {"a word holding q typed into the filter line", {"3", "/", "-l sequence"}, {" /sequence▏  This view only"}},
        {"a word holding q typed into the palette's query", {":", "-l quality"}, {": quality▏"}},
        {"q after the help closes it, and the letters after it act in the view",
         {"?", "-l qui"},
         {"Topics·1/" + rows, "inspect unavailable for this session"},
         {"Any key closes help."}},
        {"a press on the rail's Results, then a motion", {mouse_keys(0, 5, 10), "j"}, {"Results·"}},
        {"two wheel turns down, then a press on Nodes and one more turn",
         {mouse_keys(65, 30, 10), mouse_keys(65, 30, 10), mouse_keys(0, 5, 6), mouse_keys(65, 30, 10)},
         {"Nodes·2/" + rows}},
    };
}

// Keys, clicks and wheel turns during a slow first load are kept and applied, in order, to the
// loaded session: what the screen and the channel show after the load is what the same events
// typed then give.
TEST(LoopE2E, EventsDuringASlowFirstLoadApplyAfterItAsTyped) {
    const std::size_t entities = 290000;
    const std::string big = session_of_32_mib(entities, R"("capabilities":{"refresh":true},)");
    for (const TypedAhead& c : typed_ahead_cases(std::to_string(entities / 2))) {
        SCOPED_TRACE(c.name);
        LoopProgram p(sample_json());
        ASSERT_TRUE(restarted_on(p, big));
        std::filesystem::remove(p.channel());
        for (const std::string& k : c.keys) p.keys(k);
        ASSERT_TRUE(p.wait_for("Loading session…")) << "the load ended before the keys";
        for (const std::string& text : c.shown) ASSERT_TRUE(p.wait_for(text, 60)) << p.screen();
        for (const std::string& text : c.not_shown) EXPECT_EQ(p.screen().find(text), std::string::npos) << p.screen();
        EXPECT_EQ(p.screen().find("EXIT="), std::string::npos) << "a q typed ahead quit";
        if (!c.requests.empty()) {
            EXPECT_EQ(p.requests(), c.requests);
        }
        p.keys("C-c");
        ASSERT_TRUE(p.wait_for("EXIT=0"));
    }
}

// The same words typed while a reload loads go where they go on the capture on screen, and stay
// there once the reloaded session replaces it.
TEST(LoopE2E, WordsHoldingQTypedDuringAReloadStayInTheirInput) {
    const std::size_t entities = 290000;
    const std::string big = session_of_32_mib(entities);
    const std::string rows = std::to_string(entities / 2);
    for (const TypedAhead& c : typed_ahead_cases(rows)) {
        if (c.keys.front() != "/" && c.keys.front() != ":" && c.keys.front() != "?" && c.keys.front() != "3") continue;
        SCOPED_TRACE(c.name);
        LoopProgram p(sample_json());
        ASSERT_TRUE(shows_reloaded(p, big, entities));
        write_file(p.session(), big);
        ASSERT_TRUE(p.wait_for("Loading the refreshed session…"));
        for (const std::string& k : c.keys) p.keys(k);
        ASSERT_TRUE(p.wait_for("Loading the refreshed session…")) << "the reload ended before the keys";
        for (int i = 0; i < 60 * 33 && p.screen().find("Loading the refreshed") != std::string::npos; ++i)
            std::this_thread::sleep_for(30ms);
        for (const std::string& text : c.shown) ASSERT_TRUE(p.wait_for(text)) << p.screen();
        for (const std::string& text : c.not_shown) EXPECT_EQ(p.screen().find(text), std::string::npos) << p.screen();
        EXPECT_EQ(p.screen().find("EXIT="), std::string::npos) << "a q typed during the reload quit";
        p.keys("C-c");
        ASSERT_TRUE(p.wait_for("EXIT=0"));
    }
}

// While the first load runs, a q with nothing before it that opened an input quits at once,
// the keys before it being ones that stay in the views.
TEST(LoopE2E, QAfterKeysThatOpenNothingQuitsDuringTheLoad) {
    const std::string big = session_of_32_mib(290000);
    LoopProgram p(sample_json());
    ASSERT_TRUE(restarted_on(p, big));
    p.keys("3");
    p.keys("j");
    p.keys("q");
    ASSERT_TRUE(p.wait_for("EXIT=0", 2)) << p.screen();
}

// Keys typed before a short first load has ended, while the terminal is not set up yet, wait in
// its input and are the loop's first events.
TEST(LoopE2E, KeysTypedBeforeTheTerminalIsSetUpApplyAfterTheLoad) {
    LoopProgram p(sample_json());
    p.keys("4");  // sent with the start, before the program has read its session
    p.keys("j");
    ASSERT_TRUE(p.wait_for("Nodes·2/"));
    p.keys("q");
    ASSERT_TRUE(p.wait_for("EXIT=0"));
}

// The status row of the screen captured once, when the reload's note is on it; nullopt when
// no capture showed it (the reload ended first) within a few seconds.
std::optional<std::string> status_while_reloading(const LoopProgram& p, std::size_t row) {
    for (int i = 0; i < 3 * 33; ++i) {
        const std::vector<std::string> lines = split_lines(p.screen());
        if (row < lines.size() && lines[row].find("Loading the refreshed session…") != std::string::npos) return lines[row];
        std::this_thread::sleep_for(30ms);
    }
    return std::nullopt;
}

// Waits until the row has read the same for a few captures in a row (keys sent at once are
// read by the program over several turns); false when it keeps changing for seconds.
bool settled_row(const LoopProgram& p, std::size_t row) {
    std::string last;
    int same = 0;
    for (int i = 0; i < 10 * 10 && same < 3; ++i) {
        const std::vector<std::string> lines = split_lines(p.screen());
        const std::string now = row < lines.size() ? lines[row] : std::string();
        same = now == last ? same + 1 : 0;
        last = now;
        std::this_thread::sleep_for(100ms);
    }
    return same >= 3;
}

// A reload under a filter of any length, typed or applied, at 80 and 120 columns: the hints
// give way first and the filter's text last, and the note always shows whole.
TEST(LoopE2E, ReloadNoteShowsBesideAFilterOfAnyLength) {
    const std::size_t entities = 290000;
    const std::string big = session_of_32_mib(entities);
    const std::string note = " · Loading the refreshed session…";
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    std::string letters;
    while (letters.size() < 100) letters += alphabet;
    struct Case {
        int width;
        std::size_t chars;
        std::string typed, applied;
    };
    const std::vector<Case> cases = {
        {80, 20, " /abcdefghijklmnopqrst▏  This view only · Ente…", " Filter (this view): abcdefghijklmnopqrst  · E…"},
        {80, 45, " /abcdefghijklmnopqrstuvwxyzabcdefghijklmnopq…▏", " Filter (this view): abcdefghijklmnopqrstuvwxy…"},
        {80, 100, " /abcdefghijklmnopqrstuvwxyzabcdefghijklmnopq…▏", " Filter (this view): abcdefghijklmnopqrstuvwxy…"},
        {120, 20, " /abcdefghijklmnopqrst▏  This view only · Enter apply · Esc clear",
         " Filter (this view): abcdefghijklmnopqrst  · Esc clear · switching views clears"},
        {120, 45, " /abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs▏  This view only · Enter apply · Esc c…",
         " Filter (this view): abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs  · Esc clear · swit…"},
        {120, 100, " /abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcde…▏",
         " Filter (this view): abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklm…"},
    };
    for (const int width : {80, 120}) {
        const int height = width == 80 ? 24 : 36;
        const auto status = static_cast<std::size_t>(height - 2);
        LoopProgram p(sample_json(), width, height);
        ASSERT_TRUE(shows_reloaded(p, big, entities));
        for (const Case& c : cases) {
            if (c.width != width) continue;
            SCOPED_TRACE(std::to_string(width) + " columns, " + std::to_string(c.chars) + " characters");
            p.keys("/");
            p.keys("-l " + shell_quote(letters.substr(0, c.chars)));
            ASSERT_TRUE(settled_row(p, status)) << "the typed filter never settled\n" << p.screen();
            // A reload each time, so that each form is seen with the note whichever ended first.
            for (const bool applied : {false, true}) {
                if (applied) {
                    p.keys("Enter");
                    ASSERT_TRUE(p.wait_for("Filter (this view):", 60));
                }
                write_file(p.session(), big);
                const std::optional<std::string> line = status_while_reloading(p, status);
                ASSERT_TRUE(line.has_value()) << (applied ? "applied" : "typed") << "\n" << p.screen();
                EXPECT_EQ(*line, (applied ? c.applied : c.typed) + note);
            }
            p.keys("Escape");
            ASSERT_TRUE(p.wait_for("Topics·1/", 60));
        }
        p.keys("q");
        ASSERT_TRUE(p.wait_for("EXIT=0", 60));
    }
}

// A reload that drops the baseline while it is shown returns to the current capture and says
// so; b from there says there is no baseline to switch to.
TEST(LoopE2E, ReloadWithoutTheBaselineShownReturnsToTheCurrentCapture) {
    json s = sample_json();
    LoopProgram p(s);
    ASSERT_TRUE(p.wait_for("Topics·1/4"));
    p.keys("b");
    ASSERT_TRUE(p.wait_for("Viewing baseline capture"));
    ASSERT_TRUE(p.wait_for("[baseline]"));
    s.erase("baseline");
    write_file(p.session(), s.dump());
    ASSERT_TRUE(p.wait_for("Baseline capture no longer in this session; viewing current capture"));
    const std::string screen = p.screen();
    EXPECT_NE(screen.find("[current]"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Topics·1/4"), std::string::npos) << screen;
    p.keys("b");
    ASSERT_TRUE(p.wait_for("No baseline capture in this session; b switches sides only when one is supplied"));
    EXPECT_NE(p.screen().find("[current]"), std::string::npos);
}

// A reload while the filter line is typed: the line keeps its text and hints and says that the
// refreshed session loads, the keys typed meanwhile go into it, and the note goes once loaded.
TEST(LoopE2E, FilterLineBeingTypedShowsTheReloadAndKeepsItsKeys) {
    const std::size_t entities = 290000;
    const std::string big = session_of_32_mib(entities);
    LoopProgram p(sample_json());
    ASSERT_TRUE(shows_reloaded(p, big, entities));
    p.keys("/ e");
    ASSERT_TRUE(p.wait_for(" /e▏  This view only · Enter apply · Esc clear"));
    write_file(p.session(), big);
    ASSERT_TRUE(p.wait_for(" /e▏  This view only · Enter apply · Esc clear · Loading the refreshed session…"));
    p.keys("_");
    ASSERT_TRUE(p.wait_for(" /e_▏"));
    EXPECT_NE(status_row(p, 34).find(" /e_▏  This view only · Enter apply · Esc clear · Loading the refreshed session…"),
              std::string::npos)
        << "the key waited for the load\n" << p.screen();
    for (int i = 0; i < 60 * 33 && p.screen().find("Loading the refreshed") != std::string::npos; ++i)
        std::this_thread::sleep_for(30ms);
    EXPECT_EQ(status_row(p, 34), " /e_▏  This view only · Enter apply · Esc clear");
    p.keys("Enter");
    ASSERT_TRUE(p.wait_for("Filter (this view): e_"));
}

// A reload that drops the selected topic while the filter line is typed: the line says so
// after its hints, as a warning, and at 80 columns that notice is what gives way.
TEST(LoopE2E, SelectionThatDisappearsWhileTheFilterIsTypedIsAWarningBesideIt) {
    json s = sample_json();
    LoopProgram p(s, 80, 24);
    ASSERT_TRUE(p.wait_for("Topics·1/4"));
    p.keys("/ s");
    ASSERT_TRUE(p.wait_for(" /s▏"));
    s["entities"].erase(0);  // topic:/scan, the selection
    write_file(p.session(), s.dump());
    ASSERT_TRUE(p.wait_for("[unavailable] /scan"));
    const std::string line = status_row(p, 22);
    EXPECT_EQ(line, " /s▏  This view only · Enter apply · Esc clear · topic:/scan absent from latest…");
    // The notice's colour, as tmux writes it back: the warning's, in 24-bit or 256 colours.
    const std::string coded = status_row(p, 22, true);
    const std::size_t at = coded.find(" · topic:/scan");
    ASSERT_NE(at, std::string::npos) << coded;
    const std::size_t code = coded.rfind("\x1b[", at);
    const std::string before = coded.substr(code, at - code);
    EXPECT_TRUE(before.find("38;2;245;165;36") != std::string::npos || before.find("38;5;214") != std::string::npos)
        << before;
    p.keys("q");  // typed into the line, which keeps the notice
    ASSERT_TRUE(p.wait_for(" /sq▏"));
}

// Quitting while a 32 MiB session loads ends the program at once, the terminal restored:
// neither the build under way nor the freeing of a capture is waited for. Both loads, the
// first one (nothing on screen yet) and a reload behind a capture of the same size.
TEST(LoopE2E, QuitDuringA32MiBLoadDoesNotWaitForIt) {
    const std::size_t entities = 290000;
    const std::string big = session_of_32_mib(entities);
    struct Case {
        const char* name;
        bool reload;
    };
    for (const Case& c : {Case{"the first load", false}, Case{"a reload", true}}) {
        SCOPED_TRACE(c.name);
        LoopProgram p(sample_json());
        ASSERT_TRUE(p.wait_for("Topics·1/4"));
        write_file(p.session(), big);
        if (c.reload) {
            ASSERT_TRUE(p.wait_for("Topics·1/" + std::to_string(entities / 2), 60));
            write_file(p.session(), big);
            ASSERT_TRUE(p.wait_for("Loading the refreshed session…"));
        } else {
            // The program started on the big file (a respawn of the pane's command).
            p.tmux("respawn-pane -k");
            ASSERT_TRUE(p.wait_for("Loading session…"));
        }
        std::this_thread::sleep_for(200ms);  // into the parse
        const auto t0 = std::chrono::steady_clock::now();
        p.keys("q");
        ASSERT_TRUE(p.wait_for("EXIT=0", 30));
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        EXPECT_LT(waited.count(), 1000) << "ms from q to the exit";
        EXPECT_EQ(p.tmux("display -p '#{alternate_on} #{cursor_flag}'"), "0 1\n");
    }
}

std::uint64_t status_kib(pid_t pid, std::string_view field) {
    std::istringstream in(read_file("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(field)) return std::stoull(line.substr(field.size()));
    return 0;
}

// The session path swapped again and again between a session and a link to /dev/zero while
// the program reloads: it refuses the device, keeps its capture and its memory stays small.
// The program runs under an address-space limit, so that a fault cannot take the machine's memory.
TEST(LoopE2E, SessionSwappedForAnEndlessDeviceKeepsTheCapture) {
    LoopProgram p(sample_json());
    ASSERT_TRUE(p.wait_for("/rosout"));
    const std::string shell = p.tmux("display -p '#{pane_pid}'");
    const pid_t pid = std::stoi(read_file("/proc/" + shell.substr(0, shell.size() - 1) + "/task/" +
                                          shell.substr(0, shell.size() - 1) + "/children"));
    struct rlimit lim {};
    ASSERT_EQ(::prlimit(pid, RLIMIT_AS, nullptr, &lim), 0);
    lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, (status_kib(pid, "VmSize:") << 10) + (rlim_t{1} << 30));
    ASSERT_EQ(::prlimit(pid, RLIMIT_AS, &lim, nullptr), 0);

    const std::string good = p.session() + ".good", link_tmp = p.session() + ".link", file_tmp = p.session() + ".file";
    std::filesystem::copy_file(p.session(), good);
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < end) {
        ::symlink("/dev/zero", link_tmp.c_str());
        std::filesystem::rename(link_tmp, p.session());
        ::link(good.c_str(), file_tmp.c_str());
        std::filesystem::rename(file_tmp, p.session());
    }
    // A fresh session still loads; then the device once more, now certainly seen as a change
    // (the swapped files keep their modification times).
    json renamed = sample_json();
    renamed["entities"][1]["name"] = "/renamed_out";
    write_file(p.session(), renamed.dump());
    ASSERT_TRUE(p.wait_for("/renamed_out"));
    ::symlink("/dev/zero", link_tmp.c_str());
    std::filesystem::rename(link_tmp, p.session());
    ASSERT_TRUE(p.wait_for("Refresh rejected; retaining previous capture: Session must be a regular file smaller than 32 MiB"));
    EXPECT_NE(p.screen().find("/renamed_out"), std::string::npos);
    EXPECT_LT(status_kib(pid, "VmHWM:"), 64u * 1024) << "peak resident KiB";
    p.keys("q");
    ASSERT_TRUE(p.wait_for("EXIT=0"));
}

TEST(LoopE2E, RewrittenSessionIsReloaded) {
    json s = sample_json();
    LoopProgram p(s);
    ASSERT_TRUE(p.wait_for("/rosout"));
    s["entities"][1]["name"] = "/renamed_out";
    write_file(p.session(), s.dump());
    ASSERT_TRUE(p.wait_for("/renamed_out"));
}

TEST(LoopE2E, InvalidSessionIsRejectedAndRowsKept) {
    LoopProgram p(sample_json());
    ASSERT_TRUE(p.wait_for("/rosout"));
    write_file(p.session(), "{\"schema\": ");
    ASSERT_TRUE(p.wait_for("Refresh rejected; retaining previous capture: "));
    EXPECT_NE(p.screen().find("/rosout"), std::string::npos);
    p.keys("j");  // the rejection stays until another notice replaces it
    ASSERT_TRUE(p.wait_for("Topics·2/4"));
    EXPECT_NE(p.screen().find("Refresh rejected; retaining previous capture: "), std::string::npos);
}

TEST(LoopE2E, QuitRestoresTheTerminal) {
    LoopProgram p(sample_json());
    ASSERT_TRUE(p.wait_for("Topics·1/4"));
    EXPECT_EQ(p.tmux("display -p '#{alternate_on} #{cursor_flag}'"), "1 0\n");
    p.keys("q");
    ASSERT_TRUE(p.wait_for("EXIT=0"));
    EXPECT_EQ(p.tmux("display -p '#{alternate_on} #{cursor_flag}'"), "0 1\n");
    EXPECT_EQ(p.screen().find("Topics·"), std::string::npos);
}

std::string temp_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qv-loop-pty-XXXXXX").string();
    return ::mkdtemp(tmpl.data());
}

TEST(LoopE2E, CopyWritesTheOsc52SequenceOfTheVerifyCommand) {
    const std::string dir = temp_dir();
    json s = sample_json();
    s.erase("selection");
    s["runtime"].erase("launch");  // Health then holds the summary and the one finding
    s["problems"]["findings"] = json::array({s["problems"]["findings"][0]});
    s["problems"]["findings"][0]["verify"] = "ros2 topic info --verbose /scan";
    write_file(dir + "/session.json", s.dump());
    {
        PtyProgram run({"--session", dir + "/session.json", "--requests", dir + "/requests.jsonl"});
        run.read_until("System at a glance");
        run.send("j");
        run.read_until("QoS");
        run.send("y");
        // base64("ros2 topic info --verbose /scan")
        const std::string osc = "\x1b]52;c;cm9zMiB0b3BpYyBpbmZvIC0tdmVyYm9zZSAvc2Nhbg==\x07";
        EXPECT_NE(run.read_until(osc).find(osc), std::string::npos);
        run.send("q");
        // On quit: main screen back, mouse off, cursor shown, in this order.
        const std::string leave = "\x1b[?1049l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?25h";
        EXPECT_NE(run.read_until(leave).find(leave), std::string::npos);
        EXPECT_EQ(run.wait_exit(), 0);
    }
    std::filesystem::remove_all(dir);
}

std::uint64_t cpu_ticks(pid_t pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream in(stat.substr(stat.rfind(')') + 2));
    std::string field;
    std::uint64_t utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return utime + stime;
}

TEST(LoopE2E, IdleProgramWritesNothingAndBarelyRuns) {
    const std::string dir = temp_dir();
    write_file(dir + "/session.json", sample_json().dump());
    {
        PtyProgram run({"--session", dir + "/session.json", "--requests", dir + "/requests.jsonl"});
        run.read_until("/rosout");
        run.read_for(300ms);
        const std::uint64_t before = cpu_ticks(run.pid());
        EXPECT_EQ(run.read_for(1500ms), "");
        const std::uint64_t used = cpu_ticks(run.pid()) - before;
        EXPECT_LE(used, 5u) << "clock ticks in 1.5 s of idling";
        run.send("q");
        EXPECT_EQ(run.wait_exit(), 0);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::e2e

namespace qv::e2e {
namespace {

// A fatal signal still puts the screen modes back before the program dies of it.
TEST(LoopE2E, FatalSignalRestoresTheScreenModes) {
    const std::string dir = temp_dir();
    write_file(dir + "/session.json", sample_json().dump());
    {
        PtyProgram run({"--session", dir + "/session.json", "--requests", dir + "/requests.jsonl"});
        run.read_until("/rosout");
        ::kill(run.pid(), SIGTERM);
        // Main screen back, mouse off, cursor shown, in this order.
        const std::string leave = "\x1b[?1049l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?25h";
        EXPECT_NE(run.read_until(leave).find(leave), std::string::npos);
        EXPECT_EQ(run.wait_exit(), -1);  // killed by the signal, not a normal exit
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::e2e
