// The whole reviewed-change and simulation workflow as a user drives it: the launchers on a
// Workbench, each worker against the scripted service, the apply step after each; the service
// finds every keyed request's key already saved in the private cache file. Then a second
// process on the same cache folder recovers the workflow with exactly the saved keys.
#include <gtest/gtest.h>

#include <set>

#include "core/core_test_util.hpp"
#include "core/apply.hpp"
#include "review_world.hpp"
#include "workflow/launch.hpp"
#include "workflow/launchers.hpp"

namespace lw::test {
namespace {

class EndToEnd : public ::testing::Test {
protected:
    ReviewWorld world;
    TempDir out;
    std::shared_ptr<Workbench> wb = build_workbench(false, env_of({}));
    RecordingHost host;
    RecordingHooks hooks;

    void SetUp() override {
        wb->connection.client_source = world.client_source();
        host.run_inline = true;
    }
    // The pump's turn after a worker has ended.
    void pump() {
        tick(*wb, std::move(*take_all(*wb->handles.message_queue)), at(), hooks);
        ASSERT_FALSE(wb->handles.mutation_busy->load()) << wb->workflow.status;
    }
};

TEST_F(EndToEnd, EveryStepSavesItsKeyFirstAndANewProcessRecoversWithTheSameKeys) {
    launch(connect_service, *wb, host);
    pump();
    ASSERT_TRUE(wb->connection.workspace);
    EXPECT_EQ(wb->connection.label, "connected · local service");

    launch(start_candidate, *wb, host);
    pump();
    ASSERT_TRUE(wb->workflow.current_candidate) << wb->workflow.status;

    wb->workflow.editor_input.text = "speed: 2\n";
    launch(on_propose_edit, *wb, host);
    pump();
    ASSERT_TRUE(wb->workflow.current_proposal) << wb->workflow.status;

    wb->panes.pane = Pane::Review;
    wb->workflow.reviewer_input.text = "alice";
    wb->workflow.rationale_input.text = "bounded change";
    launch(approve_edit, *wb, host);
    pump();
    ASSERT_TRUE(wb->workflow.current_approval) << wb->workflow.status;

    launch(run_focused_check, *wb, host);
    pump();
    EXPECT_EQ(wb->job.current_job_id, focused_job);
    EXPECT_EQ(job_phase_text(wb->job.phase), "succeeded");
    ASSERT_TRUE(wb->workflow.focused_check_passed) << wb->workflow.status;

    launch(commit_reviewed, *wb, host);
    pump();
    ASSERT_TRUE(wb->workflow.current_commit) << wb->workflow.status;

    Json unprepared = fixtures::simulation_plan();
    unprepared["status"] = "unprepared";
    unprepared["plan_ref"] = nullptr;
    world.svc.answer_once("simulation.plan", Reply::ok(unprepared));
    launch(refresh_simulation_plan, *wb, host);
    pump();
    ASSERT_TRUE(wb->workflow.simulation_plan);
    EXPECT_EQ(wb->workflow.simulation_plan->status, "unprepared");

    launch(on_prepare_simulation, *wb, host);
    pump();
    EXPECT_EQ(wb->job.current_job_id, prepare_job);

    launch(refresh_simulation_plan, *wb, host);
    pump();
    EXPECT_EQ(wb->workflow.simulation_plan->status, "frozen");

    wb->panes.pane = Pane::SimulationPlan;
    wb->workflow.simulation_reviewer_input.text = "carol";
    wb->workflow.simulation_rationale_input.text = "gate on plan1";
    launch(on_approve_simulation, *wb, host, SimulationAction::CanonicalGate);
    pump();
    ASSERT_TRUE(wb->workflow.canonical_approval) << wb->workflow.status;

    launch(run_simulation, *wb, host, SimulationAction::CanonicalGate);
    pump();
    EXPECT_EQ(wb->job.current_job_id, canonical_job);
    EXPECT_TRUE(wb->workflow.canonical_gate_ok);

    wb->workflow.simulation_rationale_input.text = "pair on plan1";
    launch(on_approve_simulation, *wb, host, SimulationAction::PairedSimulation);
    pump();
    ASSERT_TRUE(wb->workflow.paired_approval) << wb->workflow.status;
    EXPECT_EQ(wb->workflow.paired_approval->canonical_job_id, canonical_job);

    launch(run_simulation, *wb, host, SimulationAction::PairedSimulation);
    pump();
    EXPECT_EQ(wb->job.current_job_id, paired_job);
    EXPECT_EQ(job_phase_text(wb->job.phase), "succeeded");

    // Each keyed request found its own key in the 0600 file of the 0700 folder.
    EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
    std::vector<std::string> order;
    for (const auto& k : world.keyed()) order.push_back(k.script_key);
    EXPECT_EQ(order, (std::vector<std::string>{"candidate.create", "candidate.propose", "candidate.approve",
                                               "job.submit/focused_check", "candidate.commit",
                                               "job.submit/simulation_prepare", "simulation.approve",
                                               "job.submit/canonical_gate", "simulation.approve",
                                               "job.submit/paired_simulation"}));
    const WorkflowCache saved = *world.workflow();
    EXPECT_EQ(saved.paired.job_id, paired_job);
    std::vector<std::string> first_keys;
    for (const auto& k : world.keyed()) first_keys.push_back(k.key);
    EXPECT_EQ(std::set<std::string>(first_keys.begin(), first_keys.end()).size(), first_keys.size());

    // A new process with the same cache folder: every stored key again, in the same order.
    const auto lines = run_step_process({"recover"}, out.path() + "/recover");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WorkflowStatus: Saved workflow resolved to service job 0f04"),
              lines.end());
    const auto all = world.keyed();
    std::vector<std::string> replayed;
    for (std::size_t i = first_keys.size(); i < all.size(); ++i) replayed.push_back(all[i].key);
    EXPECT_EQ(replayed, first_keys);
    EXPECT_EQ(*world.workflow(), saved);
    EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lw::test
