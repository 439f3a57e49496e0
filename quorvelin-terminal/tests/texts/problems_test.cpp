/*
 * Checks how the problem list is put together from a session: launch state, failed processes,
 * declared checks and launch log lines, joined with the recorded findings and sorted by severity.
 * Most tests erase the findings and replace the launch object, so that what remains in the list
 * comes from the one source under test. They then compare titles, and where it matters the id,
 * text and evidence. The list is kept with the app's model, and one test covers when it may be
 * reused and when it must be rebuilt.
 */
#include "texts/problems.hpp"
#include "texts/session_facts.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace qv {
namespace {

using testing::make_app;
using testing::patched;
using testing::sample;

// The problem list the Health view shows, copied.
std::vector<Problem> problems_of(const TerminalApp& app) {
    // Copies the values while the app is alive. Many callers pass a temporary from make_app that
    // is gone at the end of the statement, so keeping the pointers could leave them dangling.
    std::vector<Problem> list;
    for (const Problem* p : problem_refs(app)) list.push_back(*p);
    return list;
}

std::vector<std::string> titles(const std::vector<Problem>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) {
        // The is_object check must come first, because value() throws on anything but an object,
        // and the list may hold such entries.
        out.push_back(p.is_object() ? p.value("title", std::string("<none>")) : std::string("<none>"));
    }
    return out;
}

// The hash of the empty text is the FNV-1a starting value itself, as no byte is mixed in. Ids are
// built from this hash, so a change to it would change the ids of launch problems.
TEST(LaunchProblemIds, UseFnv1a64OfTheEvidenceText) {
    EXPECT_EQ(fnv1a64_hex("x"), "af63f54c86021707");
    EXPECT_EQ(fnv1a64_hex(""), "cbf29ce484222325");
}

// The failed process is reported once, by its state; the log's lines about the same process must
// not appear as further entries. Launch problems come before the finding.
TEST(CollectProblems, SampleSessionDropsLogLinesOfTheFailedProcess) {
    const auto list = problems_of(make_app(sample()));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"Process slam exited with code 1, respawned and running",
                                                      "Declared check timed_out: /odom", "QoS mismatch on /scan"}));
    EXPECT_EQ(list[0]["id"], "problem:launch:process:slam");
    EXPECT_EQ(list[0]["evidence"], "process state (launch log lines)");
    EXPECT_EQ(list[0]["text"],
              "slam: 1 failed attempts; last exit code 1 (attempt 1, pid 42). Current state: running.");
    EXPECT_EQ(list[1]["text"], "/odom · attempts: 3 · last error: unknown");
    // A process is identified by its name, but a check by the hash of its text, so another attempt
    // count or last error gives the check a new id.
    EXPECT_EQ(list[1]["id"], "problem:launch:check:" + fnv1a64_hex("/odom · attempts: 3 · last error: unknown"));
    EXPECT_EQ(list[1]["evidence"], "declared check");
}

// The third argument shows the baseline capture, for which neither the list nor the counts report
// anything, although the same session has three problems in its current capture.
TEST(CollectProblems, BaselineCaptureHasNone) {
    auto app = make_app(sample(), ViewId::Health, true);
    EXPECT_TRUE(problems_of(app).empty());
    const ProblemCounts c = count_problems_by_severity(app);
    EXPECT_EQ(c.error + c.warning + c.unknown, 0u);
}

struct ParentCase {
    const char* launch;
    std::string title;
    std::string severity;
    std::string text;
};

// Only an integer return code gets into a title: 1.5 is left out there but still printed in the
// text. For an exited launch, a code that is not an integer, such as the string "3", counts as 0
// and gives the info entry. Any other exit code, here -9, is an error.
TEST(CollectProblems, ParentLaunchState) {
    const std::vector<ParentCase> cases = {
        {R"({"state":"failed","returncode":2})", "Launch failed with exit code 2", "error",
         "Parent launch state: failed; return code: 2"},
        {R"({"state":"failed"})", "Launch failed", "error", "Parent launch state: failed; return code: unknown"},
        {R"({"state":"failed","returncode":1.5})", "Launch failed", "error",
         "Parent launch state: failed; return code: 1.5"},
        {R"({"state":"exited","returncode":-9})", "Launch exited with code -9", "error",
         "Parent launch exited with return code -9"},
        {R"({"state":"exited","returncode":0})", "Launch exited with code 0", "info",
         "The parent launch process exited normally; nodes it started are no longer owned."},
        {R"({"state":"exited","returncode":"3"})", "Launch exited with code 0", "info",
         "The parent launch process exited normally; nodes it started are no longer owned."},
    };
    for (const auto& c : cases) {
        json s = sample();
        s["runtime"]["launch"] = json::parse(c.launch);
        // Without the findings, and with the sample's launch object replaced, the parent state is
        // the only possible source, so exactly one entry is expected.
        s["problems"].erase("findings");
        const auto list = problems_of(make_app(s));
        // ASSERT ends the test here if the list is empty, before list[0] is read.
        ASSERT_EQ(list.size(), 1u) << c.launch;
        EXPECT_EQ(list[0]["title"], c.title) << c.launch;
        EXPECT_EQ(list[0]["severity"], c.severity) << c.launch;
        EXPECT_EQ(list[0]["text"], c.text) << c.launch;
        EXPECT_EQ(list[0]["evidence"], "process state");
        EXPECT_TRUE(list[0]["id"].get<std::string>().starts_with("problem:launch:state:"));
    }
    // States other than failed and exited add nothing, even with a return code of 1; neither does
    // a state that is not text or is missing.
    for (const char* other : {R"({"state":"running","returncode":1})", R"({"state":7})", R"({})"}) {
        json s = sample();
        s["runtime"]["launch"] = json::parse(other);
        s["problems"].erase("findings");
        EXPECT_TRUE(problems_of(make_app(s)).empty()) << other;
    }
}

// Retained data comes from an earlier run, so title and evidence both say so. The first process
// has no name and is called "process"; of its two failures the last one, exit code 3 with pid 2,
// is reported. "quiet" has no failures and is left out, while "done" is listed for its recorded
// failure even though that has exit code 0.
TEST(CollectProblems, RetainedProcessUsesItsLastFailure) {
    json s = sample();
    s["problems"].erase("findings");
    s["runtime"]["launch"] = json::parse(R"({"processes":{"retained":true,"processes":[
        {"state":"running","failure_count":2,"failures":[{"pid":1,"exit_code":1,"attempt":1},{"pid":2,"exit_code":3,"attempt":2}]},
        {"name":"quiet","state":"finished","failures":[]},
        {"name":"done","state":"finished","failures":[{"exit_code":0}]}]}})");
    const auto list = problems_of(make_app(s));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["title"], "Process process exited with code 3, respawned and running (previous run)");
    EXPECT_EQ(list[0]["evidence"], "process state from the previous run; not verified now");
    EXPECT_EQ(list[0]["text"], "process: 2 failed attempts; last exit code 3 (attempt 2, pid 2). Current state: running.");
    EXPECT_EQ(list[1]["title"], "Process done exited with code 0, later finished cleanly (previous run)");
}

TEST(CollectProblems, LogSummaryFilters) {
    struct Case {
        const char* launch;
        std::vector<std::string> titles;
    };
    // Further down: entries without a usable text are kept with an empty one, a first error equal
    // to a child failure is listed once, as the child failure, and control characters are replaced
    // in titles. A first error whose text is a number, or child failures that are not an array,
    // add nothing.
    const std::vector<Case> cases = {
        // The pid of a process without failures is not collected, so its child line stays.
        {R"({"processes":{"processes":[{"name":"a","failures":[],"pid":42}]},
             "log_summary":{"child_failures":[{"text":"[pid 42, 0.1] boom"}]}})",
         {"Launch child failure: [pid 42, 0.1] boom"}},
        // A pid that only prefixes the mentioned one does not filter.
        {R"({"processes":{"processes":[{"name":"a","failures":[{"pid":4,"exit_code":1}]}]},
             "log_summary":{"child_failures":[{"text":"[pid 42, 0.1] boom"},{"text":"[pid 4, 0.1] own"}]}})",
         {"Process a exited with code 1", "Launch child failure: [pid 42, 0.1] boom"}},
        {R"({"log_summary":{"child_failures":[{"nope":1},"text"]}})",
         {"Launch child failure: ", "Launch child failure: "}},
        {R"({"log_summary":{"first_error":{"text":"same"},"child_failures":[{"text":"same"}]}})",
         {"Launch child failure: same"}},
        {R"({"log_summary":{"first_error":{"text":"boom\u001b[2J"}}})", {"First error in launch log: boom\uFFFD[2J"}},
        {R"({"log_summary":{"first_error":{"text":5},"child_failures":{"text":"x"}}})", {}},
    };
    for (const auto& c : cases) {
        json s = sample();
        s["problems"].erase("findings");
        s["runtime"]["launch"] = json::parse(c.launch);
        EXPECT_EQ(titles(problems_of(make_app(s))), c.titles) << c.launch;
    }
    json s = sample();
    s["problems"].erase("findings");
    // An entry without any text still gets a valid id, ending in the hash of the empty string.
    s["runtime"]["launch"] = json::parse(R"({"log_summary":{"child_failures":[{}]}})");
    const auto list = problems_of(make_app(s));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["text"], "");
    EXPECT_EQ(list[0]["id"], "problem:launch:child:cbf29ce484222325");
}

// A log line is dropped only if it holds "[pid N," with N exactly the pid of a failed attempt.
TEST(ChildFailureTexts, MatchThePidFormExactly) {
    struct Case {
        const char* text;
        std::vector<std::int64_t> pids;
        bool kept;
    };
    // 471 must not match 4711, and "042" is not taken as 42. The search goes on after an opening
    // that does not fit: in "[pid 4711 [pid 17, x]" the second one matches 17, and a number too
    // large for 64 bits does not hide the "[pid 8," behind it. A text with no pid at all must not
    // match pid 0.
    const Case cases[] = {
        {"[a] [pid 4711, 0.1] died", {17, 4711}, false},
        {"[a] [pid 4711, 0.1] died", {471}, true},
        {"[a] [pid 042, 0.1] died", {42}, true},
        {"[a] [pid -5, 0.1] died", {-5}, false},
        {"[pid 4711 [pid 17, x]", {17}, false},
        {"[pid 17,", {}, true},
        {"[pid 99999999999999999999999, x] [pid 8,", {8}, false},
        {"", {0}, true},
    };
    for (const Case& c : cases) {
        // The pids are those of a failed process's attempts.
        json failures = json::array();
        for (const std::int64_t pid : c.pids) failures.push_back({{"pid", pid}, {"exit_code", 1}});
        json s = sample();
        s["problems"].erase("findings");
        // json::array states the lists outright, since the library reads a brace list of pairs
        // that start with a string as an object.
        s["runtime"]["launch"] = {{"processes", {{"processes", json::array({{{"name", "p"}, {"failures", failures}}})}}},
                                  {"log_summary", {{"child_failures", json::array({{{"text", c.text}}})}}}};
        // Counts child failures alone, because the failed process adds an entry of its own to the
        // list.
        std::size_t children = 0;
        for (const std::string& t : titles(problems_of(make_app(s))))
            if (t.starts_with("Launch child failure: ")) ++children;
        EXPECT_EQ(children, c.kept ? 1u : 0u) << c.text;
    }
}

// The list is built once per model and must follow every change of the model, or the view would
// show problems of an older session.
TEST(CollectProblems, KeptWithTheModelAndRebuiltForANewOne) {
    TerminalApp app = make_app(sample());
    const std::size_t before = problems_of(app).size();
    EXPECT_EQ(problem_refs(app).size(), before);
    // Equal addresses show that the second call returns the kept list and does not build another.
    EXPECT_EQ(&problem_refs(app), &problem_refs(app));
    // The new session differs only in having no findings. The sample has one, hence one entry
    // fewer.
    app.model = build_entity_model(patched(R"({"problems":{"findings":[]}})"));
    EXPECT_EQ(problems_of(app).size(), before - 1);
    // Building the baseline in place must also be noticed, although the model object itself stays
    // the same.
    build_baseline_model(app.model, true);
    EXPECT_TRUE(problem_refs(app).empty());
    EXPECT_EQ(count_problems_by_severity(app).error, 0u);
}

// The line is fitted to 80 characters, 55 from the front, the ellipsis and 24 from the end, so 21
// of the 100 are cut from the middle. The fixed words before it are not counted, and the text
// keeps the whole line as evidence.
TEST(CollectProblems, LongLogLinesAreFittedInTheTitleOnly) {
    const std::string line(100, 'a');
    json s = sample();
    s["problems"].erase("findings");
    s["runtime"]["launch"] = {{"log_summary", {{"first_error", {{"text", line}}}}}};
    const auto list = problems_of(make_app(s));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["title"], "First error in launch log: " + std::string(55, 'a') + "…" + std::string(24, 'a'));
    EXPECT_EQ(list[0]["text"], line);
}

// Status values are compared exactly, so "TIMED_OUT" in capitals is ignored just like "passed". A
// check is named by its topic, else by its node; the topic 3 is not text and there is no node, so
// the general "declared check" is used.
TEST(CollectProblems, DeclaredChecks) {
    json s = sample();
    s["problems"].erase("findings");
    s["runtime"]["launch"] = json::parse(R"({"readiness_checks":{"observations":[
        {"status":"timed_out","topic":"/scan"},{"status":"passed","topic":"/ok"},
        {"status":"error","node":"/n","attempts":2,"last_error":"no answer"},{"status":"failed","topic":3},
        {"status":"TIMED_OUT","topic":"/x"}]}})");
    const auto list = problems_of(make_app(s));
    EXPECT_EQ(titles(list), (std::vector<std::string>{"Declared check timed_out: /scan", "Declared check error: /n",
                                                      "Declared check failed: declared check"}));
    EXPECT_EQ(list[1]["text"], "/n · attempts: 2 · last error: no answer");
}

// Errors come first, then warnings, then unknown, and only then info. Entries of equal severity
// keep their order, with launch problems ahead of findings, as e before e2 and the launch entry
// before i show. An odd or missing severity, and even the bare 7, stay in the list at its end.
TEST(CollectProblems, SeverityOrderIsStable) {
    json s = sample();
    s["runtime"]["launch"] = json::parse(R"({"state":"exited"})");
    s["problems"]["findings"] = json::parse(R"([{"title":"i","severity":"info"},{"title":"e","severity":"error"},
        {"title":"w","severity":"warning"},{"title":"odd","severity":"odd"},{"title":"u","severity":"unknown"},
        {"title":"n"},{"title":"e2","severity":"error"},7])");
    const auto app = make_app(s);
    EXPECT_EQ(titles(problems_of(app)),
              (std::vector<std::string>{"e", "e2", "w", "u", "Launch exited with code 0", "i", "odd", "n", "<none>"}));
    // Only the literal severity "unknown" is counted as unknown; "odd", the missing severity and
    // the 7 are not.
    const ProblemCounts c = count_problems_by_severity(app);
    EXPECT_EQ(c.error, 2u);
    EXPECT_EQ(c.warning, 1u);
    EXPECT_EQ(c.unknown, 1u);
}

// Null sections, a launch that is an array and findings that are an object are all treated as
// absent, without an exception.
TEST(CollectProblems, MissingOrWrongTypedMembersAddNothing) {
    for (const char* patch : {R"({"runtime":null,"problems":null})", R"({"runtime":{"launch":[1]},"problems":{"findings":{}}})"}) {
        EXPECT_TRUE(problems_of(make_app(patched(patch))).empty()) << patch;
    }
}

}  // namespace
}  // namespace qv
