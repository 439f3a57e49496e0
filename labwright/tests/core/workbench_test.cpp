/*
 * Checks how a Workbench starts: its idle state, and what the environment variables read while it
 * is built change in it. Each test builds a new Workbench from a map of variables, so the cases do
 * not affect each other. The flags and names must match exactly, and a near miss acts as if the
 * variable were unset. The last test covers the reader of the real process environment, which
 * treats broken UTF-8 as absent.
 */
#include <gtest/gtest.h>

#include "core_test_util.hpp"

namespace lw {
namespace {

using test::env_of;

// A new Workbench is idle: home screen, Replay, nothing queued, claimed or followed. (What it
// shows is asserted on the view models.)
TEST(Workbench, FreshStateIsIdle) {
    auto wb = test::fresh_workbench();
    EXPECT_EQ(wb->panes.pane, Pane::Home);
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    EXPECT_FALSE(wb->scenes.pending_mode);
    // Zero is the starting generation; code that feeds in messages stamped otherwise has to set
    // the counter first.
    EXPECT_EQ(wb->handles.generation->load(), 0u);
    EXPECT_EQ(wb->handles.demo_generation->load(), 0u);
    EXPECT_FALSE(wb->handles.mutation_busy->load());
    EXPECT_FALSE(wb->handles.cancel_in_flight->load());
    EXPECT_EQ(wb->handles.message_queue->size(), 0u);
    EXPECT_FALSE(wb->job.live_watch.job_id);
    EXPECT_FALSE(wb->scenes.scene_a.run_job_id);
    EXPECT_NE(wb->scenes.scene_a.timeline_bounds, wb->scenes.scene_b.timeline_bounds);

    // The editor is the input for whole files, with 16 rows and line breaks, unlike the reviewer
    // field checked at the end.
    EXPECT_EQ(wb->workflow.editor_input.rows, 16u);
    EXPECT_TRUE(wb->workflow.editor_input.multi_line);
    EXPECT_EQ(wb->workflow.editor_input.placeholder, "Create a candidate to load the bounded existing file");
    EXPECT_EQ(wb->workflow.reviewer_input.placeholder, "Reviewer identity");
    EXPECT_EQ(wb->workflow.rationale_input.placeholder, "Reason for approving this exact diff");
    EXPECT_EQ(wb->workflow.simulation_reviewer_input.placeholder, "Simulation plan reviewer");
    EXPECT_EQ(wb->workflow.simulation_rationale_input.placeholder, "Reason for this exact plan/action");
    EXPECT_FALSE(wb->workflow.reviewer_input.multi_line);
}

TEST(Workbench, ReadOnlyOnlyForExactlyOne) {
    struct Case {
        std::optional<std::string> value;
        bool read_only;
    };
    // Only "1" turns read_only on. Even "true" leaves it off, so a misspelled value gives an
    // ordinary Workbench without any notice.
    for (const Case& c : {Case{"1", true}, Case{"1 ", false}, Case{"01", false}, Case{"true", false},
                          Case{"", false}, Case{std::nullopt, false}}) {
        std::map<std::string, std::string> vars;
        // The key is added only when there is a value, so unset and empty are two separate cases.
        if (c.value) vars["QUORVELIN_READONLY_INSPECT"] = *c.value;
        EXPECT_EQ(workbench_from_env(env_of(vars))->connection.read_only, c.read_only) << c.value.value_or("(unset)");
    }
}

TEST(Workbench, SceneModeCompareOnlyWhenExact) {
    for (const char* value : {"Compare", "compare ", "COMPARE", ""})
        EXPECT_FALSE(test::fresh_workbench(false, {{"QUORVELIN_SCENE_MODE", value}})->scenes.pending_mode) << value;
    // The wanted mode is put in pending_mode, which stays empty when the variable is unset or not
    // matched.
    EXPECT_EQ(test::fresh_workbench(false, {{"QUORVELIN_SCENE_MODE", "compare"}})->scenes.pending_mode, Mode::Compare);
}

TEST(Workbench, DiagnosticPaneAtStartOnlyInReadOnlyInspection) {
    const std::map<std::string, std::string> vars{{"QUORVELIN_INSPECT_PANE", "diagnostic"}};
    // Two conditions must hold together for this pane to open at start: the read-only flag and the
    // name "diagnostic".
    EXPECT_EQ(test::fresh_workbench(true, vars)->panes.pane, Pane::RetainedDiagnostic);
    EXPECT_EQ(test::fresh_workbench(false, vars)->panes.pane, Pane::Home);
    // "result" is a known name, but it does not change the first pane; it is only kept in
    // inspect_pane, as the next test shows.
    EXPECT_EQ(test::fresh_workbench(true, {{"QUORVELIN_INSPECT_PANE", "result"}})->panes.pane, Pane::Home);
}

// The inspection pane is named once, when the Workbench is built; a name that is no pane's
// (letter case and spaces count) opens nothing.
TEST(Workbench, InspectionPaneReadWhenBuilt) {
    struct Case {
        const char* name;
        std::optional<Pane> pane;
    };
    const Case cases[] = {
        {"result", Pane::ServiceResult},      {"arms", Pane::PairedArmInspector},
        {"recovery", Pane::Recovery},         {"artifacts", Pane::ServiceArtifacts},
        {"gaps", Pane::EvidenceGaps},         {"diagnostic", Pane::RetainedDiagnostic},
        {"Result", std::nullopt},             {"result ", std::nullopt},
        {"logs", std::nullopt},               {"", std::nullopt},
    };
    // Each name is tried twice. Without the read-only flag even a valid name is ignored, so
    // inspect_pane stays empty.
    for (const Case& c : cases) {
        const std::map<std::string, std::string> vars{{"QUORVELIN_INSPECT_PANE", c.name}};
        EXPECT_EQ(test::fresh_workbench(true, vars)->connection.inspect_pane, c.pane) << c.name;
        EXPECT_FALSE(test::fresh_workbench(false, vars)->connection.inspect_pane) << c.name;
    }
    EXPECT_FALSE(test::fresh_workbench(true)->connection.inspect_pane);
}

TEST(Environment, ProcessEnvironmentReadsInvalidUtf8AsAbsent) {
    ::setenv("LW_CORE_TEST_VALUE", "caf\xC3\xA9", 1);
    // The two bytes C3 A9 are a valid é and come back unchanged, so text beyond ASCII is not
    // refused as such.
    EXPECT_EQ(process_env()("LW_CORE_TEST_VALUE"), "caf\xC3\xA9");
    ::setenv("LW_CORE_TEST_VALUE", "1\xFF", 1);
    // The whole value is dropped, not just the bad byte; otherwise "1" would remain and switch a
    // flag on.
    EXPECT_FALSE(process_env()("LW_CORE_TEST_VALUE"));
    ::setenv("LW_CORE_TEST_VALUE", "\xC0\xB1", 1);  // an overlong "1"
    // Put together, the payload bits of C0 and B1 give 0x31, the code of "1". A lenient decoder
    // would therefore see the flag as set.
    EXPECT_FALSE(env_is(process_env(), "LW_CORE_TEST_VALUE", "1"));
    ::unsetenv("LW_CORE_TEST_VALUE");
    // Each process_env() call here sees the current environment, so the removal shows at once.
    EXPECT_FALSE(process_env()("LW_CORE_TEST_VALUE"));
    // Variable names are matched with their letter case.
    EXPECT_FALSE(process_env()("lw_core_test_value"));
}

}  // namespace
}  // namespace lw
