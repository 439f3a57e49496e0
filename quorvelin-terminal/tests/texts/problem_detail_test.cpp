/*
 * Checks the detail text of a single problem, which is built from the problem's JSON alone, with
 * no app or session around it. Ordinary findings and launch problems have different layouts, and
 * the detector member chooses between them. Most cases feed small hand-written objects in which
 * members are missing, empty or of the wrong type, and compare the entire result, so a section
 * that wrongly appears or vanishes fails the test.
 */
#include "texts/problem_detail.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace qv {
namespace {

// The full layout of a finding. Reliability carries the ✕ between its two columns, while
// durability, volatile on both sides, has no mark.
TEST(ProblemDetailText, QosFindingOfTheSample) {
    const json finding = testing::sample()["problems"]["findings"][0];
    EXPECT_EQ(problem_detail_text(finding),
              "QoS mismatch on /scan\n"
              "Severity: error · Check: qos · Evidence: one graph snapshot of the current capture\n"
              "Likely cause, not proof.\n"
              "\nQOS PROFILES\n"
              "policy            /lidar                   /slam\n"
              "durability        volatile                 volatile\n"
              "reliability       best_effort           ✕  reliable\n"
              "\nWHY IT MATTERS\nReliable subscriber never matches.\n"
              "\nLIKELY FIX\nUse best_effort.\n"
              "\nVERIFY COMMAND · y copies\nros2 topic info --verbose /scan\n"
              "\nNEXT STEPS\nEnter opens topic:/scan · Backspace returns here\n");
}

// The marks come from the two lists and not from comparing values: ✕ for a name in policies, ? for
// one in unresolved_policies. History differs, keep_last against unknown, yet is in neither list
// and stays unmarked. The rows follow the publisher's profile, so liveliness, which only the
// subscriber has, gets no row.
TEST(ProblemDetailText, QosTableMarkers) {
    const json p = json::parse(R"({"detail":{"publisher":"/a","subscriber":"/b",
        "publisher_profile":{"deadline":"1s","history":"keep_last","reliability":"best_effort"},
        "subscriber_profile":{"reliability":"reliable","liveliness":"auto"},
        "policies":[{"policy":"reliability"}],"unresolved_policies":["deadline"]}})");
    EXPECT_EQ(problem_detail_text(p),
              "Problem\n"
              "Severity: unknown · Check: unknown · Evidence: one graph snapshot of the current capture\n"
              "Likely cause, not proof.\n"
              "\nQOS PROFILES\n"
              "policy            /a                       /b\n"
              "deadline          1s                    ?  unknown\n"
              "history           keep_last                unknown\n"
              "reliability       best_effort           ✕  reliable\n"
              "\nVERIFY COMMAND · y copies\nunknown\n");
}

// An empty target still prints the next steps, with nothing after "opens", whereas a missing
// target drops the section. An empty doc_url drops the documentation. A line break in the verify
// command becomes ↵, but the detector text keeps its own. An explanation that is not text and a
// profile that is an array leave out their sections.
TEST(ProblemDetailText, OptionalSections) {
    struct Case {
        const char* problem;
        std::string tail;  // everything after the two head lines
    };
    const std::string head = "T\nSeverity: warning · Check: d · Evidence: one graph snapshot of the current capture\n"
                             "Likely cause, not proof.\n";
    const std::vector<Case> cases = {
        {R"({"title":"T","severity":"warning","detector":"d","target":"","doc_url":""})",
         "\nVERIFY COMMAND · y copies\nunknown\n\nNEXT STEPS\nEnter opens  · Backspace returns here\n"},
        {R"({"title":"T","severity":"warning","detector":"d","finding":"line 1\nline 2","doc_url":"https://x/y",
             "verify":"a\nb","explanation":7,"detail":{"publisher_profile":[]}})",
         "\nVERIFY COMMAND · y copies\na↵b\n\nDETECTOR TEXT\nline 1\nline 2\n\nDOCUMENTATION\nhttps://x/y\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(problem_detail_text(json::parse(c.problem)), head + c.tail) << c.problem;
}

// A launch problem shows no check name, no "likely cause" line, no fix and no target, even when
// the object has them. The escape character in the text is replaced by U+FFFD, so it cannot reach
// the terminal as a control code. The verify text becomes the next step, with a full stop added.
TEST(ProblemDetailText, LaunchProblem) {
    const json p = json::parse(R"({"id":"problem:launch:check:0","detector":"launch","severity":"error",
        "title":"Declared check timed_out: /odom","evidence":"declared check","text":"/odom · attempts: 3\u001b",
        "verify":"L opens the retained launch log","fix":"never shown","target":"topic:/odom"})");
    EXPECT_EQ(problem_detail_text(p),
              "Declared check timed_out: /odom\n"
              "Severity: error · Evidence: declared check\n\nEVIDENCE TEXT\n/odom · attempts: 3\uFFFD\n\n"
              "NEXT STEPS\nL opens the retained launch log.\nLog patterns are a summary; the log is the evidence.\n");
    // Without a verify text the same instruction is used as a default, and a missing text leaves
    // an empty line under its heading.
    EXPECT_EQ(problem_detail_text(json::parse(R"({"detector":"launch"})")),
              "Problem\nSeverity: unknown · Evidence: unknown\n\nEVIDENCE TEXT\n\n\nNEXT STEPS\n"
              "L opens the retained launch log.\nLog patterns are a summary; the log is the evidence.\n");
}

// A problem that is not an object is read as one with no members: every value takes its default
// and nothing throws.
TEST(ProblemDetailText, NonObjectProblem) {
    EXPECT_EQ(problem_detail_text(json(3)),
              "Problem\nSeverity: unknown · Check: unknown · Evidence: one graph snapshot of the current capture\n"
              "Likely cause, not proof.\n\nVERIFY COMMAND · y copies\nunknown\n");
}

}  // namespace
}  // namespace qv
