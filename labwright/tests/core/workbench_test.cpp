#include <gtest/gtest.h>

#include "core_test_util.hpp"

namespace lw {
namespace {

using test::env_of;

// A new Workbench is idle: home screen, Replay, nothing queued, claimed or followed. (What it
// shows is asserted on the view models.)
TEST(Workbench, FreshStateIsIdle) {
    auto wb = test::fresh_workbench();
    EXPECT_EQ(wb->pane, Pane::Home);
    EXPECT_EQ(wb->view_mode, Mode::Replay);
    EXPECT_FALSE(wb->pending_mode);
    EXPECT_EQ(wb->generation->load(), 0u);
    EXPECT_EQ(wb->demo_generation->load(), 0u);
    EXPECT_FALSE(wb->mutation_busy->load());
    EXPECT_FALSE(wb->cancel_in_flight->load());
    EXPECT_EQ(wb->message_queue->size(), 0u);
    EXPECT_FALSE(wb->live_watch.job_id);
    EXPECT_FALSE(wb->scene_a.run_job_id);
    EXPECT_NE(wb->scene_a.timeline_bounds, wb->scene_b.timeline_bounds);

    EXPECT_EQ(wb->editor_input.rows, 16u);
    EXPECT_TRUE(wb->editor_input.multi_line);
    EXPECT_EQ(wb->editor_input.placeholder, "Create a candidate to load the bounded existing file");
    EXPECT_EQ(wb->reviewer_input.placeholder, "Reviewer identity");
    EXPECT_EQ(wb->rationale_input.placeholder, "Reason for approving this exact diff");
    EXPECT_EQ(wb->simulation_reviewer_input.placeholder, "Simulation plan reviewer");
    EXPECT_EQ(wb->simulation_rationale_input.placeholder, "Reason for this exact plan/action");
    EXPECT_FALSE(wb->reviewer_input.multi_line);
}

TEST(Workbench, ReadOnlyOnlyForExactlyOne) {
    struct Case {
        std::optional<std::string> value;
        bool read_only;
    };
    for (const Case& c : {Case{"1", true}, Case{"1 ", false}, Case{"01", false}, Case{"true", false},
                          Case{"", false}, Case{std::nullopt, false}}) {
        std::map<std::string, std::string> vars;
        if (c.value) vars["QUORVELIN_READONLY_INSPECT"] = *c.value;
        EXPECT_EQ(workbench_from_env(env_of(vars))->read_only, c.read_only) << c.value.value_or("(unset)");
    }
}

TEST(Workbench, SceneModeCompareOnlyWhenExact) {
    for (const char* value : {"Compare", "compare ", "COMPARE", ""})
        EXPECT_FALSE(test::fresh_workbench(false, {{"QUORVELIN_SCENE_MODE", value}})->pending_mode) << value;
    EXPECT_EQ(test::fresh_workbench(false, {{"QUORVELIN_SCENE_MODE", "compare"}})->pending_mode, Mode::Compare);
}

TEST(Workbench, DiagnosticPaneAtStartOnlyInReadOnlyInspection) {
    const std::map<std::string, std::string> vars{{"QUORVELIN_INSPECT_PANE", "diagnostic"}};
    EXPECT_EQ(test::fresh_workbench(true, vars)->pane, Pane::RetainedDiagnostic);
    EXPECT_EQ(test::fresh_workbench(false, vars)->pane, Pane::Home);
    EXPECT_EQ(test::fresh_workbench(true, {{"QUORVELIN_INSPECT_PANE", "result"}})->pane, Pane::Home);
}

TEST(Environment, ProcessEnvironmentReadsInvalidUtf8AsAbsent) {
    ::setenv("LW_CORE_TEST_VALUE", "caf\xC3\xA9", 1);
    EXPECT_EQ(process_env()("LW_CORE_TEST_VALUE"), "caf\xC3\xA9");
    ::setenv("LW_CORE_TEST_VALUE", "1\xFF", 1);
    EXPECT_FALSE(process_env()("LW_CORE_TEST_VALUE"));
    ::setenv("LW_CORE_TEST_VALUE", "\xC0\xB1", 1);  // an overlong "1"
    EXPECT_FALSE(env_is(process_env(), "LW_CORE_TEST_VALUE", "1"));
    ::unsetenv("LW_CORE_TEST_VALUE");
    EXPECT_FALSE(process_env()("LW_CORE_TEST_VALUE"));
    EXPECT_FALSE(process_env()("lw_core_test_value"));
}

}  // namespace
}  // namespace lw
