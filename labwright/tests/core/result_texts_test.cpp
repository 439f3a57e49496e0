/*
 * Checks the functions that turn service codes, job phases and result objects into the words shown
 * to the user. They are called directly with literal input, without a service or shared state, so
 * the tests can run in any order. Much of the input is malformed on purpose, with wrong types,
 * absent fields or broken UTF-8, because results come from outside and must still give a text. The
 * summary cases rest on the same wording rules as the smaller tests before them, so a change to
 * humanize shows up there too.
 */
#include <gtest/gtest.h>

#include "core/result_texts.hpp"

namespace lw {
namespace {

TEST(Humanize, CodesBecomeWords) {
    // Underscores become spaces, and only the first character is raised. Raising follows the full
    // Unicode uppercase rules, so one character may become two, as ß does, and ǆ becomes Ǆ and not
    // the title form ǅ. In "_x" the first character is the underscore, so x stays small. Broken
    // bytes pass through unchanged, and an empty code is reported as such.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Unreported"},
        {"canonical_gate", "Canonical gate"},
        {"not_run", "Not run"},
        {"_x", " x"},
        {"ßig", "SSig"},
        {"éclair", "Éclair"},
        {"ǆemal", "Ǆemal"},
        {"ﬁle", "FIle"},
        {"日本", "日本"},
        {"ok\xFF", "Ok\xFF"},
        {"\xFFok", "\xFFok"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(humanize(code), text) << code;
}

TEST(CompactText, CutsAtCharactersNotBytes) {
    EXPECT_EQ(compact_text("abc", 3), "abc");
    // The limit counts the text kept; the ellipsis comes on top, so a cut text is one character
    // longer than the limit.
    EXPECT_EQ(compact_text("abcd", 3), "abc…");
    // Line breaks count as the characters they are; the display step marks them.
    EXPECT_EQ(compact_text("a\r\nb", 3), "a\r\n…");
    EXPECT_EQ(compact_text("a\nbc", 4), "a\nbc");
    EXPECT_EQ(compact_text("ééé", 3), "ééé");
    // Each é takes two bytes, so the cut falls after byte 6 of 8. Counting bytes would split the
    // second é.
    EXPECT_EQ(compact_text("éééé", 3), "ééé…");
    // An empty text fits even a limit of zero and gets no ellipsis.
    EXPECT_EQ(compact_text("", 0), "");
}

TEST(IsActiveStatus, ActivePhases) {
    // The phases are listed by hand, so a phase added to JobPhase is not tested until it is put in
    // one of the two loops.
    for (JobPhase p : {JobPhase::Running, JobPhase::Accepted, JobPhase::Preparing, JobPhase::Collecting,
                       JobPhase::Evaluating, JobPhase::Submitting, JobPhase::Reconnecting, JobPhase::CancelRequested,
                       JobPhase::AcknowledgmentUnresolved})
        EXPECT_TRUE(is_active_status(p)) << job_phase_text(p);
    // Unavailable is here while Reconnecting is in the list above: a job the service refuses to
    // report is not active, one whose connection was lost still is.
    for (JobPhase p : {JobPhase::Succeeded, JobPhase::Failed, JobPhase::Canceled, JobPhase::Interrupted,
                       JobPhase::Invalid, JobPhase::None, JobPhase::Loading, JobPhase::Refused, JobPhase::Unresolved,
                       JobPhase::Blocked, JobPhase::Unavailable})
        EXPECT_FALSE(is_active_status(p)) << job_phase_text(p);
}

TEST(CheckOf, LanesOfTheFourChecks) {
    EXPECT_EQ(check_of(Json{{"check", "slice_preflight"}}), DockLane::SlicePreflight);
    EXPECT_EQ(check_of(Json{{"check", "focused_check"}}), DockLane::ReviewedChange);
    EXPECT_EQ(check_of(Json{{"check", "canonical_gate"}}), DockLane::SimulationEvidence);
    // Two checks share this lane, so a lane cannot be turned back into a check name.
    EXPECT_EQ(check_of(Json{{"check", "paired_simulation"}}), DockLane::SimulationEvidence);
    EXPECT_FALSE(check_of(Json{{"check", "other"}}));
    EXPECT_FALSE(check_of(Json{{"check", "simulation_prepare"}}));
    // Names are compared exactly; letter case and a trailing space both count.
    EXPECT_FALSE(check_of(Json{{"check", "Canonical_gate"}}));
    EXPECT_FALSE(check_of(Json{{"check", "canonical_gate "}}));
    // A name of the wrong type, or a result that is no object, gives no lane instead of an
    // exception.
    EXPECT_FALSE(check_of(Json{{"check", 1}}));
    EXPECT_FALSE(check_of(Json::array()));
}

TEST(JobOutcomeLabel, CheckOutcomeAndReason) {
    // Without a check the label says "Service job", and without an outcome it uses the job status
    // given as second argument.
    EXPECT_EQ(job_outcome_label(Json::object(), "failed"), "Service job · Failed");
    // A reported outcome replaces the status: "succeeded" does not appear in the label.
    EXPECT_EQ(job_outcome_label(Json{{"check", "focused_check"}, {"outcome", "pass"}}, "succeeded"),
              "Focused check · Pass");
    // The label is one line, so a line break in the reason is made visible as its code point.
    EXPECT_EQ(job_outcome_label(Json{{"reason", "disk\nfull"}}, "failed"), "Service job · Failed · disk⟨U+000A⟩full");
    // worker_reason wins even when it is no text.
    EXPECT_EQ(job_outcome_label(Json{{"worker_reason", 3}, {"reason", "r"}}, "failed"), "Service job · Failed");
    EXPECT_EQ(job_outcome_label(Json{{"worker_reason", "w"}, {"reason", "r"}}, "failed"), "Service job · Failed · w");
    const std::string long_reason(200, 'x');
    // 200 characters are cut to the 180 a reason may take, followed by the ellipsis.
    EXPECT_EQ(job_outcome_label(Json{{"reason", long_reason}}, "failed"),
              "Service job · Failed · " + std::string(180, 'x') + "…");
}

TEST(ResultSummary, NoResult) {
    // An absent result has its own texts. A result that is present but no object is treated
    // differently: it is summarized as unreported, as the last case of the next test shows.
    const ResultSummary s = result_summary(std::nullopt);
    EXPECT_EQ(s.title, "No result yet");
    EXPECT_EQ(s.line, "Run a service task or inspect a saved job to see its reported outcome.");
    EXPECT_EQ(s.gaps, std::vector<Shown>{"No service result is available to assess."});
}

TEST(ResultSummary, TitleLineAndGapsOfEachCheck) {
    struct Case {
        Json result;
        std::string title;
        std::string line;
        std::vector<Shown> gaps;
    };
    // Points that are easy to miss in the rows: an absent cleanup_verified is a gap for
    // focused_check but not for slice_preflight, where false is one. A behavioral result may also
    // come from the nested checker_result. The text "true" does not count as established. An empty
    // frozen_comparison object is accepted but null is not. Nine observations are one over the
    // bound, and an outcome spelled "unreported" counts as not reported.
    const Case cases[] = {
        {Json{{"check", "focused_check"}},
         "Focused check · Unreported",
         "Static software check; sensor behavior not established",
         {"Outcome was not reported.", "Sensor behavior was not established by this software check.",
          "Cleanup verification was not reported."}},
        {Json{{"check", "slice_preflight"}, {"outcome", "pass"}, {"behavioral_result", "pass"},
              {"missing_files", Json::array()}, {"cleanup_verified", true}},
         "Slice preflight · Pass",
         "Behavior: Pass",
         {"No gap detected in the reported summary; inspect retained evidence for acceptance."}},
        {Json{{"check", "slice_preflight"}, {"outcome", "fail"}, {"behavioral_result", "not_run"},
              {"missing_files", Json{"a", "b"}}, {"cleanup_verified", false}},
         "Slice preflight · Fail",
         "Behavior not tested",
         {"Behavior was explicitly not tested.", "2 configured file(s) missing.", "Cleanup was not verified."}},
        {Json{{"check", "slice_preflight"}, {"outcome", "pass"}, {"behavioral_result", "pass"},
              {"missing_files", Json{"a", 1}}},
         "Slice preflight · Pass",
         "Behavior: Pass",
         {"Configured-file evidence is missing or malformed."}},
        {Json{{"check", "canonical_gate"}, {"outcome", "pass"}, {"assurance", "local_only"}},
         "Canonical gate · Pass",
         "Assurance: Local only",
         {"Behavior was not reported by this result."}},
        {Json{{"check", "paired_simulation"}, {"outcome", "pass"},
              {"check_state", {{"checker_result", {{"behavioral_result", "divergent"}}}}},
              {"observations", Json::array({{{"established", true}}, {{"established", "true"}}})},
              {"frozen_comparison", nullptr}},
         "Paired simulation · Pass",
         "Behavior: Divergent",
         {"One or more paired observations are not established.",
          "Computed frozen comparison is missing or malformed."}},
        {Json{{"check", "paired_simulation"}, {"outcome", "pass"}, {"behavioral_result", "x"},
              {"observations", Json(std::vector<Json>(9, Json{{"established", true}}))},
              {"frozen_comparison", Json::object()}},
         "Paired simulation · Pass",
         "Behavior: X",
         {"Paired observations are empty or exceed the eight-arm bound."}},
        {Json{{"check", "paired_simulation"}, {"outcome", "unreported"}, {"behavioral_result", "x"},
              {"frozen_comparison", Json::object()}},
         "Paired simulation · Unreported",
         "Behavior: X",
         {"Outcome was not reported.", "Paired observations were not reported or malformed."}},
        {Json("not an object"), "Unreported · Unreported", "Assurance: Unreported",
         {"Outcome was not reported.", "Behavior was not reported by this result."}},
    };
    for (const Case& c : cases) {
        const ResultSummary s = result_summary(c.result);
        EXPECT_EQ(s.title, c.title) << c.result.dump();
        EXPECT_EQ(s.line, c.line) << c.result.dump();
        // The whole list is compared, so the order of the gaps matters and an extra one fails the
        // case.
        EXPECT_EQ(s.gaps, c.gaps) << c.result.dump();
    }
}

}  // namespace
}  // namespace lw
