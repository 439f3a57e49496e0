/*
 * Compares the Playback and Project inspector texts with literal strings, so spacing, blank lines
 * and headings are part of what is checked. The tests take the sample session, replace parts of
 * its JSON, build an app for the view from the result and read the text back. Blocks that do not
 * vary between cases are held in constants. The position and lane tests compare just what stands
 * before the player heading, while the project tests also change the selection, because it decides
 * which body is printed under the common head.
 */
#include "texts/playback_project.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "texts/inspector.hpp"

namespace qv {
namespace {

using testing::contains;
using testing::make_app;
using testing::sample;
using testing::select_row;

// Appends in a loop because "─" takes several bytes in UTF-8, and the fill constructor of
// std::string can repeat only a single char.
std::string dashes(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "─";
    return out;
}

// Runs from the end of the Available line up to the notice, so a test appends the notice text
// directly after it.
const char* const kPlayerTail =
    "\n\np  Start configured recording\nSpace  Pause / resume owned player\nx  Stop owned player\n"
    "r  Refresh captures\n\n";
const char* const kPlaybackFooter =
    "\n\nPlayback commands are explicit requests to the backend.\nOnly its owned player is controlled. Captures are "
    "observations;\nrefresh updates graph and TF, not arbitrary message payloads.";

// Builds a new app on each call, so no case sees state left by an earlier one.
std::string playback(const json& session) { return playback_inspector_text(make_app(session, ViewId::Playback)); }

// The bar is 48 cells wide: 10 dashes, the marker, 37 dashes. 12.5 s is about 21 % of 60 s, which
// puts the marker after 10 cells. The first check ties the general inspector_text to the same text
// when this view is open.
TEST(PlaybackText, SampleSession) {
    const auto app = make_app(sample(), ViewId::Playback);
    EXPECT_EQ(inspector_text(app), playback_inspector_text(app));
    EXPECT_EQ(playback_inspector_text(app),
              "POSITION  ≈ 12.5 s of 60.0 s · estimated\n" + dashes(10) + "●" + dashes(37) + "\nunknown\n" +
                  "Seek: ←/→ moves 5 s, Home returns to the start\n"
                  "\nLANES  from the recording's message indexes · 1 files · 60.0 s\n"
                  "/scan                  █·█ 600\n\n"
                  "RECORDING PLAYBACK\n\nState       paused\nRecording   /ws/run1\nOwned       true\nAvailable   true" +
                  kPlayerTail + "unknown\n\nBackend error\nnone\n\nPlayer log\nunknown\n" + kPlaybackFooter);
}

// The figures are printed as given, while the marker is held inside the bar: -3.5 s puts it in the
// first cell and 90 s of 60 s in the last, after 47 dashes. A duration of 0 also puts it in the
// last cell.
TEST(PlaybackText, PositionLine) {
    struct Case {
        const char* playback;
        std::string head;  // everything before "RECORDING PLAYBACK"
    };
    // The last five cases decide whether a line appears at all. A duration given as a string
    // leaves no position line, and an unknown basis prints the note with its line break shown as
    // ↵, keeping it on one line. The seek hint needs the boolean true; the number 1 does not
    // count.
    const std::vector<Case> cases = {
        {R"({"position_s":30,"recording":{"duration_s":60},"position":{"note":"from wall clock"}})",
         "POSITION  ≈ 30.0 s of 60.0 s · estimated\n" + dashes(24) + "●" + dashes(23) + "\nfrom wall clock\n\n"},
        {R"({"position_s":5,"recording":{"duration_s":0}})",
         "POSITION  ≈ 5.0 s of 0.0 s · estimated\n" + dashes(47) + "●\nunknown\n\n"},
        {R"({"position_s":-3.5,"recording":{"duration_s":60}})",
         "POSITION  ≈ -3.5 s of 60.0 s · estimated\n●" + dashes(47) + "\nunknown\n\n"},
        {R"({"position_s":90,"recording":{"duration_s":60}})",
         "POSITION  ≈ 90.0 s of 60.0 s · estimated\n" + dashes(47) + "●\nunknown\n\n"},
        {R"({"position_s":5,"recording":{"duration_s":"60"},"position":{"basis":"unknown"}})", ""},
        {R"({"position":{"basis":"unknown","note":"no clock\nyet"}})", "POSITION  unknown · no clock↵yet\n\n"},
        {R"({"position":{"basis":"wall"}})", ""},
        {R"({"seek":1})", ""},
        {R"({"seek":true})", "Seek: ←/→ moves 5 s, Home returns to the start\n\n"},
    };
    for (const auto& c : cases) {
        // The whole playback object is replaced, so the sample's own lanes and position cannot
        // leak into the expected head.
        json s = sample();
        s["runtime"]["playback"] = json::parse(c.playback);
        const std::string text = playback(s);
        // Should the heading be missing, find returns npos and substr yields the whole text, so
        // the comparison fails instead of passing on a part.
        EXPECT_EQ(text.substr(0, text.find("RECORDING PLAYBACK")), c.head) << c.playback;
    }
}

TEST(PlaybackText, Lanes) {
    json bins100 = json::array();
    // One filled bin among 100 must stay visible after the squeeze to 48 columns. As the largest
    // value it gets the full block, although it is only 3.
    for (int i = 0; i < 100; ++i) bins100.push_back(i == 57 ? 3 : 0);
    std::string strip48;
    for (int c = 0; c < 48; ++c) strip48 += (c == 27 ? "█" : "·");  // bins 56..57 lie in column 27
    struct Case {
        json lanes;
        std::string text;
    };
    // In the long case, 9.25 s prints as 9.2, since the value is an exact tie and rounds to even.
    // Empty bins give one dot, and bins that are negative, fractional, text or zero give a dot
    // each. The fourth gap, 5 to 6 s, is absent because the list stops at three. The last case
    // shortens a 33-character topic to 22 columns by cutting its front, which keeps the telling
    // end of the name.
    const std::vector<Case> cases = {
        {json::parse(R"({"method":"chunk-coverage","reason":"no index"})"), "\nLANES  per-topic lanes unknown: no index\n\n"},
        {json::parse(R"({"method":"unavailable","reason":"no bag"})"), "\nLANES  no bag\n\n"},
        {json::parse(R"({"method":4,"reason":"no bag"})"), ""},
        {{{"method", "message-index"}, {"topics", {{{"topic", "/a"}, {"count", 1}, {"bins", bins100}}}}},
         "\nLANES  from the recording's message indexes · unknown files · 0.0 s\n/a                     " + strip48 +
             " 1\n\n"},
        {json::parse(R"({"method":"message-index","files":2,"duration_s":9.25,"omitted_topics":3,"gap_rule":"> 1 s",
            "topics":[{"topic":"/b","bins":[],"gaps":[{"start_s":1,"end_s":2.5,"kind":"silence"},{"start_s":"x"},
              {"start_s":3,"end_s":4,"kind":"drop"},{"start_s":5,"end_s":6}]},
              {"topic":"/c","bins":[-1,1.5,"2",0],"count":4,"gaps":[]},7]})"),
         "\nLANES  from the recording's message indexes · 2 files · 9.2 s\n"
         "/b                     · unknown\n/c                     ···· 4\nunknown                · unknown\n"
         "… 3 more topics not shown\n"
         "\nGAPS  > 1 s\n/b  1.00–2.50 s (silence)\n/b  0.00–0.00 s (unknown)\n/b  3.00–4.00 s (drop)\n\n"},
        {json::parse(R"({"method":"message-index","omitted_topics":0,"topics":[{"topic":"/a/very/long/topic/name/for/lanes","bins":[0,1]}]})"),
         "\nLANES  from the recording's message indexes · unknown files · 0.0 s\n"
         "…/topic/name/for/lanes ·█ unknown\n\n"},
    };
    for (const auto& c : cases) {
        json s = sample();
        // With lanes as the only member there is no position or seek line, so the expected text
        // starts with the lanes' own blank line.
        s["runtime"]["playback"] = {{"lanes", c.lanes}};
        const std::string text = playback(s);
        EXPECT_EQ(text.substr(0, text.find("RECORDING PLAYBACK")), c.text) << c.lanes.dump();
    }
}

// Replaces the runtime and nulls the capabilities, so Recording, Owned and Available fall back to
// "unknown". With no position or lanes the text starts at the heading itself. A log given as an
// array prints one bullet per entry.
TEST(PlaybackText, PlayerBlock) {
    json s = sample();
    s["runtime"] = json::parse(R"({"error":"player died","playback":{"state":"playing","log_tail":["a","b"]}})");
    s["capabilities"] = nullptr;
    s["notice"] = "Seek sent";
    EXPECT_EQ(playback(s), std::string("RECORDING PLAYBACK\n\nState       playing\nRecording   unknown\nOwned       "
                                       "unknown\nAvailable   unknown") +
                               kPlayerTail + "Seek sent\n\nBackend error\nplayer died\n\nPlayer log\n• a\n• b\n" +
                               kPlaybackFooter);
}

// Holds the sample's values, e1 and idle, so it fits only sessions that keep both; the bare
// session at the end of the last test spells out its own start.
const char* const kProjectHead =
    "PROJECT / EXPERIMENTS\nActive experiment: e1\nConfigured check: idle\n"
    "Enter selects · n plans · g runs configured check · c cancels\n"
    "f records conclusion using latest linked evidence · o opens evidence\n"
    "u refreshes task · R recovers final evidence · r refreshes sources\n\n";

TEST(ProjectText, SampleTaskPart) {
    auto app = make_app(sample(), ViewId::Project);
    select_row(app, NavRow{"project:summary", "Project / saved profile", app.model.session["project"]});
    EXPECT_EQ(inspector_text(app), project_inspector_text(app));
    EXPECT_EQ(project_inspector_text(app),
              std::string(kProjectHead) +
                  "DEVELOPMENT TASK · u refreshes saved progress\nFix scan QoS\nStatus: active\nNext step: unknown\n"
                  "Updated: unknown\n\nRECENT PROGRESS (last 10 events)\n2026-01-02 · note · started\n"
                  "\nFull history remains in the task file; progress is not behavioral assurance.\n"
                  "\nSAVED PROFILE / SETUP\nunknown\n\n\nSOURCE INVENTORY\nroot: /ws\nsource mappings\n\n\n"
                  "Source declarations are candidates; unresolved runtime relationships remain explicit.");
}

// One app is moved through several selections, and the selected id picks the body: recent
// progress, full history or experiment details.
TEST(ProjectText, BodiesBySelection) {
    json s = sample();
    json events = json::array();
    // Twelve events are two more than the recent list holds, so e3 must be the first one shown.
    for (int i = 1; i <= 12; ++i) events.push_back({{"at", i}, {"kind", "k"}, {"text", "e" + std::to_string(i)}});
    // An artifact with a path adds an evidence line under its event, while a null artifact on the
    // event before it must add nothing.
    events[11]["artifact"] = {{"path", "/ws/out.json"}};
    events[10]["artifact"] = nullptr;
    s["task"]["events"] = events;
    s["task"]["artifact_checks"] = {{"fresh", true}};
    auto app = make_app(s, ViewId::Project);

    // Only the id is set here, without a row, which is enough to get the task body.
    app.selected_id = "task:x";
    std::string text = project_inspector_text(app);
    EXPECT_FALSE(contains(text, "· e2\n"));
    EXPECT_TRUE(contains(text, "(last 10 events)\n3 · k · e3\n4 · k · e4\n"));
    EXPECT_TRUE(contains(text, "11 · k · e11\n12 · k · e12\n  Evidence: /ws/out.json\n\nFull history"));

    // The history is not cut to ten: it starts at e1 and ends at e12, with evidence freshness
    // after it.
    app.selected_id = "task:history";
    text = project_inspector_text(app);
    EXPECT_TRUE(text.starts_with(std::string(kProjectHead) + "FULL TASK HISTORY\n•\n  at: 1\n  kind: k\n  text: e1\n"));
    EXPECT_TRUE(text.ends_with("  text: e12\n\n\nEvidence freshness\nfresh: true\n"));

    // The id alone gives an experiment body with an empty detail part; the details come from the
    // selected row's data, as the next check shows.
    app.selected_id = "experiment:e1";  // no row selected
    EXPECT_EQ(project_inspector_text(app),
              std::string(kProjectHead) +
                  "\n\nEvidence freshness\nfresh: true\n\n\nResults: a attaches the selected result to the active "
                  "experiment.\nConclusions remain user interpretations. Each check keeps its start-time binding.");
    select_row(app, NavRow{"experiment:e1", "● [planned] QoS drops scans", s["task"]["experiments"][0]});
    EXPECT_TRUE(contains(project_inspector_text(app), "\n\nhypothesis: QoS drops scans\nid: e1\nresult: unknown\n\n\nEvidence"));

    // With the task, the runtime and the active experiment gone, the head says "unknown" and the
    // body explains how to attach a task, still followed by the saved profile.
    s["task"] = nullptr;
    s["runtime"] = nullptr;
    s.erase("active_experiment_id");
    auto bare = make_app(s, ViewId::Project);
    text = project_inspector_text(bare);
    EXPECT_TRUE(text.starts_with("PROJECT / EXPERIMENTS\nActive experiment: unknown\nConfigured check: unknown\n"));
    EXPECT_TRUE(contains(text, "\n\nNo development task attached. Supply --task when opening the workspace.\n"
                               "\nSAVED PROFILE / SETUP\n"));
}

}  // namespace
}  // namespace qv
