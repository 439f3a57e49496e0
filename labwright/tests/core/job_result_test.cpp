/*
 * Feeds job results through the message-applying step and checks what the workbench then shows and
 * stores: the summary, the JSON rows, the lane, the workflow's flags and the paired notice. A test
 * first makes j1 the current job in some phase and then sends a result; the order matters, because
 * a result for a job other than the current one is dropped. Table-driven tests swap in a fresh
 * workbench per case so that no flag carries over.
 */
#include <gtest/gtest.h>

#include "core_test_util.hpp"

namespace lw {
namespace {

class JobResultApply : public ::testing::Test {
protected:
    std::shared_ptr<Workbench> wb = test::fresh_workbench();
    test::RecordingHooks hooks;

    // The job id is fixed at j1, the default that result() uses, so a result sent without an id
    // belongs to the current job.
    void current(JobPhase phase) {
        test::apply_all(*wb, {msg::JobView{"j1", phase, Ownership::Owned, false}}, hooks);
    }
    void result(Json r, std::string job_id = "j1") { test::apply_all(*wb, {msg::JobResult{std::move(job_id), std::move(r)}}, hooks); }
};

TEST_F(JobResultApply, EmptyResultGivesTheUnreportedSummary) {
    current(JobPhase::Running);
    result(Json::object());
    EXPECT_EQ(wb->job.result_text,
              "unknown check · outcome: unknown · behavior: unreported · mutation: unreported · missing: unreported · "
              "sensor: unreported · scope: unreported · plan: unreported · attempts: unreported · cleanup: unreported · "
              "artifacts: unreported · assurance: unreported");
    // The rows show the result as it came, while the stored copy gains the message's job id, so
    // the two differ even for an empty object.
    EXPECT_EQ(wb->job.result_json_lines, std::vector<Shown>{"{}"});
    EXPECT_EQ(*wb->job.selected_result, (Json{{"job_id", "j1"}}));
}

TEST_F(JobResultApply, FullSummaryAndRows) {
    current(JobPhase::Succeeded);
    result(Json{{"check", "slice_preflight"}, {"outcome", "pass"}, {"behavioral_result", "pass"},
                {"mutation", "none"}, {"missing_files", Json::array()}, {"sensor_slice", {{"status", "ok"}}},
                {"scope", "slice"}, {"plan_ref", "plan1"}, {"attempts", Json::array({1, 2})},
                {"cleanup_verified", false}, {"artifact_refs", Json::array({"a"})}, {"assurance", "local"},
                {"job_id", "other"}});
    EXPECT_EQ(wb->job.result_text,
              "slice_preflight · outcome: pass · behavior: pass · mutation: none · missing: 0 · sensor: ok · "
              "scope: slice · plan: plan1 · attempts: 2 · cleanup: false · artifacts: 1 · assurance: local");
    EXPECT_EQ(wb->job.result_lane, DockLane::SlicePreflight);
    EXPECT_EQ(wb->workflow.status, "Slice preflight · Pass");
    // The result itself claims the id "other"; the id from the message overrides it.
    EXPECT_EQ((*wb->job.selected_result)["job_id"], "j1");
    EXPECT_EQ(wb->job.result_json_lines.front(), "{");
    // The first row after the brace is check, the first key inserted. Sorted keys would put
    // artifact_refs there, so the rows rely on Json keeping insertion order.
    EXPECT_EQ(wb->job.result_json_lines[1], "  \"check\": \"slice_preflight\",");
    EXPECT_EQ(wb->job.result_json_lines.back(), "}");
    EXPECT_FALSE(wb->job.paired_notice);
}

TEST_F(JobResultApply, ResultOfAnotherJobIsDropped) {
    current(JobPhase::Running);
    result(Json{{"check", "focused_check"}}, "j2");
    EXPECT_EQ(wb->job.result_text, "Awaiting this job's result");
    EXPECT_FALSE(wb->job.selected_result);
}

TEST_F(JobResultApply, WorkflowStatusOnlyOnceTheJobIsNoLongerActive) {
    current(JobPhase::Running);
    wb->workflow.status.say("unchanged");
    result(Json{{"check", "focused_check"}, {"outcome", "pass"}});
    EXPECT_EQ(wb->workflow.status, "unchanged");
    EXPECT_EQ(wb->job.result_lane, DockLane::ReviewedChange);
}

TEST_F(JobResultApply, FocusedCheckPassNeedsEveryFact) {
    const Json pass{{"check", "focused_check"}, {"outcome", "pass"}, {"mutation", "applied"}, {"cleanup_verified", true}};
    struct Case {
        JobPhase phase;
        Json result;
        bool passed;
    };
    // The string "true" is not the boolean true: a fact of the wrong type does not count towards a
    // pass.
    Json string_cleanup = pass;
    string_cleanup["cleanup_verified"] = "true";
    Json not_applied = pass;
    not_applied["mutation"] = "reverted";
    for (const Case& c : {Case{JobPhase::Succeeded, pass, true}, Case{JobPhase::Running, pass, false},
                          Case{JobPhase::Succeeded, string_cleanup, false},
                          Case{JobPhase::Succeeded, not_applied, false}}) {
        wb = test::fresh_workbench();
        current(c.phase);
        // Starts from the opposite of the expected value, so a case passes only if the flag is
        // really written. The Running case starts at true and has to end at false.
        wb->workflow.focused_check_passed = !c.passed;
        result(c.result);
        EXPECT_EQ(wb->workflow.focused_check_passed, c.passed) << job_phase_text(c.phase) << " " << c.result.dump();
    }
}

TEST_F(JobResultApply, CanonicalGateComparesPlanReferences) {
    const Json gate{{"check", "canonical_gate"}, {"outcome", "pass"}, {"cleanup_verified", true}};
    Json gate_with_ref = gate;
    gate_with_ref["plan_ref"] = "plan1";
    struct Case {
        Json result;
        std::optional<std::string> stored_ref;  // "-" : no plan stored
        bool ok;
    };
    const Case cases[] = {
        {gate, std::string("-"), true},
        {gate, std::string("plan1"), false},
        {gate, std::nullopt, true},
        {gate_with_ref, std::string("plan1"), true},
        {gate_with_ref, std::string("plan2"), false},
        {gate_with_ref, std::string("-"), false},
    };
    for (const Case& c : cases) {
        wb = test::fresh_workbench();
        // An empty optional differs from "-", so it enters this branch and stores a plan that has
        // no reference. It matches a result that names none either. With plan1 on just one side,
        // as in the second and last cases, the gate is not ok.
        if (c.stored_ref != "-") {
            SimulationPlan plan;
            plan.plan_ref = c.stored_ref;
            wb->workflow.simulation_plan = plan;
        }
        current(JobPhase::Succeeded);
        result(c.result);
        EXPECT_EQ(wb->workflow.canonical_gate_ok, c.ok) << c.result.dump() << " " << c.stored_ref.value_or("none");
        EXPECT_EQ(wb->job.result_lane, DockLane::SimulationEvidence);
    }
}

TEST_F(JobResultApply, OtherChecksLeaveTheGateFlagAlone) {
    // Set beforehand, because the failed outcome would clear it if this check's result could write
    // the gate flag.
    wb->workflow.canonical_gate_ok = true;
    current(JobPhase::Succeeded);
    result(Json{{"check", "paired_simulation"}, {"outcome", "fail"}});
    EXPECT_TRUE(wb->workflow.canonical_gate_ok);
}

TEST_F(JobResultApply, PairedNotice) {
    struct Case {
        Json extra;
        std::string first;
        std::string second;
    };
    // Nine well-formed observations give "unreported" although three are counted, so the length of
    // the list alone can rule it out.
    Json nine = Json::array();
    for (int i = 0; i < 9; ++i) nine.push_back(Json{{"established", true}});
    // For the frozen comparison an object reads as computed, an explicit null as no computed
    // comparison, and a number or an absent key as unreported. One observation whose established
    // is a string makes the whole count unreported instead of 0/1.
    const Case cases[] = {
        {Json{{"observations", Json::array({Json{{"established", true}}, Json{{"established", false}},
                                            Json{{"established", true}}})},
              {"frozen_comparison", Json::object()}, {"cleanup_verified", true}, {"scope", "two arms"}},
         "Paired observations: 2/3 established · frozen comparison: computed · cleanup verified: true",
         "Paired scope (service reported): two arms"},
        {Json{{"observations", Json::array()}, {"frozen_comparison", nullptr}},
         "Paired observations: 0/0 established · frozen comparison: null (no computed comparison) · cleanup verified: unreported",
         "Paired scope (service reported): unreported"},
        {Json{{"observations", nine}, {"frozen_comparison", 5}},
         "Paired observations: unreported · frozen comparison: unreported · cleanup verified: unreported",
         "Paired scope (service reported): unreported"},
        {Json{{"observations", Json::array({Json{{"established", "yes"}}})}},
         "Paired observations: unreported · frozen comparison: unreported · cleanup verified: unreported",
         "Paired scope (service reported): unreported"},
    };
    for (const Case& c : cases) {
        wb = test::fresh_workbench();
        current(JobPhase::Succeeded);
        Json r{{"check", "paired_simulation"}};
        r.update(c.extra);
        result(r);
        ASSERT_TRUE(wb->job.paired_notice);
        EXPECT_EQ(wb->job.paired_notice->first, c.first);
        EXPECT_EQ(wb->job.paired_notice->second, c.second);
    }
    // Sent to the workbench of the last case, which still has its notice, so this shows that a
    // result of another check clears it.
    result(Json{{"check", "canonical_gate"}});
    EXPECT_FALSE(wb->job.paired_notice);
}

TEST_F(JobResultApply, ResultThatIsNoObjectIsKeptAsItIs) {
    current(JobPhase::Succeeded);
    result(Json::array({1, 2}));
    EXPECT_EQ(*wb->job.selected_result, Json::array({1, 2}));
    EXPECT_EQ(wb->job.result_json_lines, (std::vector<Shown>{"[", "  1,", "  2", "]"}));
}

TEST_F(JobResultApply, UnwritableResultShowsOneRow) {
    current(JobPhase::Succeeded);
    // The byte 0xFF cannot occur in UTF-8, so the result cannot be written as JSON text and one
    // fixed row takes the place of the listing.
    result(Json{{"check", "focused_check"}, {"note", "bad \xFF byte"}});
    EXPECT_EQ(wb->job.result_json_lines, std::vector<Shown>{"Result JSON unavailable"});
}

TEST_F(JobResultApply, ReadOnlyInspectionRunsTheStartUpSettings) {
    current(JobPhase::Succeeded);
    result(Json::object());
    EXPECT_TRUE(hooks.calls.empty());
    // The hooks keep their record across this swap; the check just above that it is empty ties the
    // single call below to the read-only workbench.
    wb = test::fresh_workbench(true);
    current(JobPhase::Succeeded);
    result(Json::object());
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"apply_startup_inspection j1"});
}

}  // namespace
}  // namespace lw
