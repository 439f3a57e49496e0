/*
 * Checks the overview text from its verdict line through the blocks on checks, rates, processes
 * and frames to the session header at the end. A local helper renders a session in one call, so a
 * test only has to alter the JSON it is about: by merge patch to add or remove members, by
 * assignment to replace a whole object. One test compares the complete text. The others look for
 * fragments that include the line breaks, which pins the order and the borders of blocks as well
 * as their words.
 */
#include "texts/overview.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace qv {
namespace {

using testing::contains;
using testing::make_app;
using testing::patched;
using testing::sample;

std::string overview(const json& session, bool baseline = false) {
    // make_app() takes the session by value, so the caller's JSON is copied and can be changed and
    // rendered again, on either capture.
    return overview_text(make_app(session, ViewId::Health, baseline));
}

// The end of the text when the session has no recorder, no backend error and an empty warning
// list: the first two read unknown, and the last heading has nothing under it.
const char* const kHeaderTail =
    "\n\nUse 0 Project to inspect source declarations and refresh after edits.\n"
    "Use 2 Graph to trace publisher → topic → subscriber.\n"
    "Use 7 Results to inspect checks, measured values and evidence.\n"
    "Use 8 Playback to operate the configured recording.\n"
    "Press L to inspect the owned launch log, ? for help.\n\n"
    "Observations do not establish source mappings, target identity or hardware safety.\n\n"
    "MANAGED RECORDER (writer lifecycle; active payload unverified until close)\n"
    "unknown\n\n\nBACKEND ERROR\nunknown\n\nCAPTURE WARNINGS\n";

TEST(OverviewText, SampleSession) {
    // Of the 3 errors one is the QoS finding; the others come from the launch data and vanish when
    // that is removed. The measured 9.96 Hz is rounded to 10.0. The node count is 2 because the
    // capture node is taken off the three listed. Readiness stays unknown even though the declared
    // checks passed, since passing them is no proof of it.
    EXPECT_EQ(overview(sample()),
              std::string("Not ready: 3 errors found. Start with the first problem in the list.\n\n"
                          "GRAPH CHECKS  complete · 7 ran · unresolved: 0\nNot checked: \n"
                          "Capture node: /tarvane_1 (graph)\nOne graph snapshot shows likely causes, not proof.\n"
                          "\nDECLARED CHECKS\ntimed_out  /odom\n"
                          "\nLIVE RATES  5 s samples received at this observer\n"
                          "  10.0 Hz     /scan  expected 8–12 Hz\n"
                          "\nLAUNCH PROCESSES  launch log\nrunning  slam · attempt 2 · 1 failed attempts\n"
                          "\nTF FRAMES  3 frames · 1 roots · no frame with two parents\n"
                          "  map → odom  20.0 Hz\n  odom → base_link  static\n"
                          "\nGRAPH COUNTS  2 nodes (capture node excluded) · 2 topics · discovery completeness unknown\n"
                          "\nLAST RESULT  failed · nightly gate\n\n"
                          "QUORVELIN  /  ROBOTICS WORKSPACE\n\nlive capture\n\n"
                          "Mode              live\nBackend           Capture ready\nROS distribution  demo\n"
                          "ROS domain        0\nLaunch            running\n"
                          "Readiness         unknown (declared checks passed; not a readiness claim)\n\n"
                          "LAUNCH FAILURE SIGNALS (pattern summary; inspect L for context)\n"
                          "First error: [slam-2] [pid 42, 0.1] fatal\nChild failure: [pid 42, 0.1] fatal\n"
                          "Parent state and declared readiness are shown above; log patterns do not establish "
                          "readiness.\n\n"
                          "Updated           2026-01-02T03:04:05Z\nRevision          3\n"
                          "Graph observed: 1767322800 s Unix wall time · discovery completeness unknown\n\n"
                          "Nodes             2\nTopics            2\nFrames            3\n"
                          "Structural changes 1\nEvidence runs      1\n\nunknown") +
                  kHeaderTail);
}

TEST(OverviewText, Verdicts) {
    struct Case {
        const char* patch;
        std::string verdict;
    };
    // Removing the launch leaves the findings alone to decide. Errors come first: one error with
    // two warnings reports just the error. Without errors, warnings and unknown severities count
    // as items to review and info does not, so unknown plus info gives 1 item. With nothing to
    // review, the status decides between all checks ran, only some ran (2 of 7) and not available
    // with its reason.
    const std::vector<Case> cases = {
        {R"({"problems":{"findings":[{"severity":"error"},{"severity":"warning"},{"severity":"warning"}]},"runtime":{"launch":null}})",
         "Not ready: 1 error found. Start with the first problem in the list."},
        {R"({"problems":{"findings":[{"severity":"warning"},{"severity":"unknown"}]},"runtime":{"launch":null}})",
         "2 items to review; no errors found."},
        {R"({"problems":{"findings":[{"severity":"unknown"},{"severity":"info"}]},"runtime":{"launch":null}})",
         "1 item to review; no errors found."},
        {R"({"problems":{"findings":[{"severity":"info"}]},"runtime":{"launch":null}})",
         "No problems found by the 7 graph checks that ran on this capture."},
        {R"({"problems":{"findings":null,"status":"partial","detectors_run":["a","b"]},"runtime":{"launch":null}})",
         "No problems found, but only 2 of 7 graph checks ran."},
        {R"({"problems":{"findings":null,"status":"failed","detectors_run":"x","reason":"observer lost"},"runtime":{"launch":null}})",
         "Graph checks not available: observer lost."},
        {R"({"problems":{"findings":null,"status":null},"runtime":{"launch":null}})", "Graph checks not available: unknown."},
        {R"({"problems":null,"runtime":{"launch":null}})",
         "Graph checks not available for this session (it was opened before they existed)."},
    };
    for (const auto& c : cases) {
        const std::string text = overview(patched(c.patch));
        // The verdict is everything before the first blank line, so the blocks below it do not
        // matter here.
        EXPECT_EQ(text.substr(0, text.find("\n\n")), c.verdict) << c.patch;
    }
    // On the baseline a notice takes the verdict's place, because the findings belong to the
    // current capture.
    const std::string base = overview(sample(), true);
    EXPECT_TRUE(base.starts_with(
        "Viewing the baseline capture. Problems describe the current capture only; press b to return.\n\n"));
    // An array where an object is expected drops the whole block instead of printing half of it.
    EXPECT_FALSE(contains(overview(patched(R"({"problems":[1]})")), "GRAPH CHECKS"));
}

TEST(OverviewText, GraphChecksBlock) {
    // Both findings have unknown severity, and these are what "unresolved" counts. The number 3 is
    // printed as it is, a skipped detector without a reason says unknown, and so do both parts of
    // the removed observer.
    const std::string text = overview(patched(R"({"problems":{"not_checked":["tf",3],
        "skipped":[{"detector":"qos","reason":"no edges"},{"detector":"clock"}],"observer":null,
        "findings":[{"severity":"unknown"},{"severity":"unknown"}]}})"));
    EXPECT_TRUE(contains(text, "\n\nGRAPH CHECKS  complete · 7 ran · unresolved: 2\nNot checked: tf, 3\n"
                               "Skipped: qos (no edges); clock (unknown)\nCapture node: unknown (unknown)\n"));
    EXPECT_FALSE(contains(overview(patched(R"({"problems":{"skipped":[]}})")), "Skipped:"));
}

TEST(OverviewText, DeclaredChecksAndRates) {
    // The window is the text "5", not a number, so it falls back to 1 s. /a has a count but no
    // mean rate and shows 3 in 1 s. A limit that is missing or not a number is left out: /c has
    // the text "2" as its maximum and keeps only ≥ 1 Hz. In the same way the topic 4 is no name,
    // and the line says check.
    const std::string text = overview(patched(R"({
        "runtime":{"launch":{"readiness_checks":{"observations":[{"status":"passed","node":"/n"},{"topic":4}]}}},
        "current":{"rates":{"window_s":"5","topics":{"/a":{"count":3,"status":"measured"},"/b":{"status":"observer_limited"},
          "/c":{},"/scan":null},"expected":{"/a":{"max_hz":30},"/b":{"min_hz":2.5},"/c":{"min_hz":1,"max_hz":"2"}}}}})"));
    EXPECT_TRUE(contains(text, "\nDECLARED CHECKS\npassed  /n\nunknown  check\n"));
    EXPECT_TRUE(contains(text, "\nLIVE RATES  1 s samples received at this observer\n"
                               "  3 in 1 s    /a  expected ≤ 30 Hz\n"
                               "  limited     /b  expected ≥ 2.5 Hz\n"
                               "  unknown     /c  expected ≥ 1 Hz\n"))
        << text;
    json s = sample();
    // Assignment is needed here: a merge patch would keep the sample's /scan rate. With no topics
    // the reason stands in for the list.
    s["current"]["rates"] = json::parse(R"({"topics":{},"status":"unavailable","reason":"no observer"})");
    EXPECT_TRUE(contains(overview(s), "\nLIVE RATES  no observer\n"));
    // No usable topics and no reason leave nothing to say, so the heading goes too.
    s["current"]["rates"] = json::parse(R"({"topics":[1],"status":"off"})");
    EXPECT_FALSE(contains(overview(s), "LIVE RATES"));
}

TEST(OverviewText, Parameters) {
    struct Case {
        const char* parameters;
        std::string line;
    };
    // A queried count of 0 or below means that nothing was asked yet, so no "answered by" figures
    // are shown. The truncated flag adds that further nodes were not asked.
    const std::vector<Case> cases = {
        {R"({"queried":4,"answered":3,"status":"partial","truncated":true})",
         "\nPARAMETERS  use_sim_time answered by 3 of 4 nodes · partial · more nodes not asked\n"},
        {R"({"queried":2,"answered":2,"status":"answered"})", "\nPARAMETERS  use_sim_time answered by 2 of 2 nodes · answered\n"},
        {R"({"queried":0})", "\nPARAMETERS  use_sim_time not read for the nodes in this capture yet\n"},
        {R"({"queried":-1})", "\nPARAMETERS  use_sim_time not read for the nodes in this capture yet\n"},
    };
    for (const auto& c : cases) {
        json s = sample();
        s["problems"]["parameters"] = json::parse(c.parameters);
        EXPECT_TRUE(contains(overview(s), c.line)) << c.parameters;
        // The same session viewed on its baseline must not show the line, as the parameters
        // describe the current capture.
        EXPECT_FALSE(contains(overview(s, true), "PARAMETERS")) << c.parameters;
    }
}

TEST(OverviewText, ListBounds) {
    json s = sample();
    json procs = json::array();
    // Thirty processes against a limit of 24: p0 to p23 are listed and p24 is not.
    for (int i = 0; i < 30; ++i) procs.push_back({{"name", "p" + std::to_string(i)}, {"state", "running"}, {"exit_code", -1}});
    s["runtime"]["launch"]["processes"] = {{"observed", "ps"}, {"retained", true}, {"dropped_lines", 12}, {"processes", procs}};
    json edges = json::array();
    // Ten edges against a limit of 8: f0 to f7 are listed and f8 is not.
    for (int i = 0; i < 10; ++i) edges.push_back({{"parent", "f" + std::to_string(i)}, {"child", "c"}, {"rate_hz", 2}});
    s["current"]["tf"]["edges"] = edges;
    // A frame may be given as text or as an object with a frame member; the number 3 is neither
    // and is skipped.
    s["current"]["tf"]["multi_parent_frames"] = json::parse(R"(["a",{"frame":"b"},3])");
    json children = json::array();
    // Six failures against a limit of 4: c0 to c3 are listed, then one line points to the log.
    for (int i = 0; i < 6; ++i) children.push_back({{"text", "c" + std::to_string(i)}});
    s["runtime"]["launch"]["log_summary"] = {{"child_failures", children}};
    const std::string text = overview(s);
    EXPECT_TRUE(contains(text, "\nLAUNCH PROCESSES  ps · from the previous run; not verified now\n"
                               "running  p0 · exit -1 · attempt unknown\n"));
    EXPECT_TRUE(contains(text, "p23 · exit -1"));
    EXPECT_FALSE(contains(text, "p24"));
    // The note on dropped lines follows p23 directly, so the cut list gets no line of its own. The
    // note matters because a lost output line may have held a state change.
    EXPECT_TRUE(contains(text, "p23 · exit -1 · attempt unknown\n"
                               "12 launch output lines were dropped; process states may be incomplete\n"));
    EXPECT_TRUE(contains(text, "two parents: a, b\n  f0 → c  2.0 Hz\n"));
    EXPECT_TRUE(contains(text, "f7 → c"));
    EXPECT_FALSE(contains(text, "f8 → c"));
    EXPECT_TRUE(contains(text, "First error: none identified in retained output\nChild failure: c0\nChild failure: c1\n"
                               "Child failure: c2\nChild failure: c3\nMore child failures in L launch log.\nParent"));
}

TEST(OverviewText, HeaderWithoutLaunchOrTf) {
    // The failure signals are stored under the launch, so removing it takes them away as well. An
    // empty run list removes the last result, but a missing graph keeps its line and says
    // unavailable.
    const std::string text = overview(patched(R"({"runtime":{"launch":null},"current":{"tf":null,"graph":null},"runs":[]})"));
    EXPECT_TRUE(contains(text, "\nLaunch            none · no owned launch in this session\n"
                               "Readiness         unknown · no owned launch\nUpdated"));
    EXPECT_TRUE(contains(text, "Revision          3\nGraph observation unavailable · discovery completeness unknown\n\nNodes"));
    EXPECT_FALSE(contains(text, "TF FRAMES"));
    EXPECT_FALSE(contains(text, "LAST RESULT"));
    EXPECT_FALSE(contains(text, "LAUNCH FAILURE SIGNALS"));
}

TEST(OverviewText, SessionLinesStandBeforeTheFailureSignals) {
    // The note keeps its own line break and gets a block of its own between the readiness line and
    // the failure signals.
    EXPECT_TRUE(contains(overview(patched(R"({"runtime":{"session":{"directory":"/ws/s1","note":"two\nlines"}}})")),
                         "Readiness         unknown (declared checks passed; not a readiness claim)\n"
                         "Session           /ws/s1\n\nSESSION NOTE\ntwo\nlines\n\n\nLAUNCH FAILURE SIGNALS"));
    // A note without a session directory is not shown.
    EXPECT_FALSE(contains(overview(patched(R"({"runtime":{"session":{"note":"hidden"}}})")), "hidden"));
}

TEST(OverviewText, SessionTextsCannotMoveLaterLines) {
    // The directory and the note contain lines that begin like the header's own labels. Code that
    // found its place by searching the finished text for "Updated" or "Nodes" would stop inside
    // them; the real lines must still follow, complete and in order.
    const std::string text = overview(patched(R"({"runtime":{"launch":null,"session":{"directory":"/d\nUpdated",
        "note":"x\n\nNodes y\nUpdated"}}})"));
    EXPECT_TRUE(contains(text, "Session           /d\nUpdated\n\nSESSION NOTE\nx\n\nNodes y\nUpdated\n\n"
                               "Updated           2026-01-02T03:04:05Z\nRevision          3\n"
                               "Graph observed: 1767322800 s Unix wall time · discovery completeness unknown\n\n"
                               "Nodes             2\n"));
}

TEST(OverviewText, BaselineShowsItsOwnCaptureButTheCurrentHeader) {
    const std::string text = overview(sample(), true);
    // The baseline lists one frame and no roots, and its entity list has no nodes, hence 1, 0 and
    // 0.
    EXPECT_TRUE(contains(text, "\nTF FRAMES  1 frames · 0 roots · no frame with two parents\n\nGRAPH COUNTS  0 nodes"));
    EXPECT_FALSE(contains(text, "LIVE RATES"));
    EXPECT_TRUE(contains(text, "ROBOTICS WORKSPACE\n\nlive capture\n\n"));
    // The one topic comes from the baseline's entity list, since its graph has no edges to take a
    // topic from.
    EXPECT_TRUE(contains(text, " · 1 topics · discovery"));
}

}  // namespace
}  // namespace qv
