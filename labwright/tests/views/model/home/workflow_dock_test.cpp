/*
 * Checks the workflow strip and the task dock. The strip turns runs, commit and plan into eight
 * steps in a fixed order and ends with a text about the recording or the scene. The dock shows one
 * lane at a time, chosen by show_result_lane, and its buttons and texts follow from the
 * connection, the view mode and the selected result. Models are values built on each call, so
 * tests call again after each change of state.
 */
#include <gtest/gtest.h>

#include "home_fixture.hpp"
#include "views/model/home/task_dock.hpp"
#include "views/model/home/workflow_strip.hpp"

namespace lw::test {
namespace {

using home::task_dock_model;
using home::workflow_strip_model;

TEST(WorkflowStrip, NothingDoneMakesPreflightCurrent) {
    auto wb = home_workbench();
    const auto m = workflow_strip_model(wb->scenes, wb->runs, wb->workflow);
    EXPECT_EQ(m.steps[0].separator, "");
    EXPECT_EQ(m.steps[0].text, "● Preflight");
    EXPECT_EQ(m.steps[0].slot, Slot::Accent);
    // Starts at 1 because the first step has no separator and is the current one. Each later step
    // must lack the "● " marker, so only one step is current.
    for (std::size_t i = 1; i < 8; ++i) {
        EXPECT_EQ(m.steps[i].separator, "›");
        EXPECT_EQ(m.steps[i].slot, Slot::SecondaryText);
        EXPECT_EQ(m.steps[i].text.str().find("● "), std::string::npos);
    }
    EXPECT_EQ(m.steps[7].text, "Paired run");
}

// A commit marks Change, Review and Commit as done, since a commit cannot exist without them. The
// current step is the first one not done, so Focused check is current although Commit, after it,
// is finished.
TEST(WorkflowStrip, CommitWithoutFocusedCheckMakesFocusedCheckCurrent) {
    auto wb = home_workbench();
    wb->workflow.current_commit = CandidateCommit{};
    // Only the preflight run succeeded. The failed focused check and the failed gate are in the
    // list but must not count as done.
    wb->runs.list = {run("p", "slice_preflight"), run("a", "focused_check", JobState::Failed),
                     run("b", "canonical_gate", JobState::Failed)};
    const auto m = workflow_strip_model(wb->scenes, wb->runs, wb->workflow);
    EXPECT_EQ(m.steps[1].text, "✓ Change");
    EXPECT_EQ(m.steps[2].text, "✓ Review");
    EXPECT_EQ(m.steps[3].text, "● Focused check");
    EXPECT_EQ(m.steps[4].text, "✓ Commit");
    EXPECT_EQ(m.steps[4].slot, Slot::Success);
    EXPECT_EQ(m.steps[6].text, "Gate");  // a failed gate run is not a passed gate
}

TEST(WorkflowStrip, AllDoneHasNoCurrentStepAndPlanMustBeFrozen) {
    auto wb = home_workbench();
    wb->runs.list = {run("1", "slice_preflight"), run("2", "focused_check"), run("3", "canonical_gate"),
                     run("4", "paired_simulation")};
    wb->workflow.current_commit = CandidateCommit{};
    wb->workflow.simulation_plan = SimulationPlan{};
    // A plan that exists but is not frozen leaves its step open. Plan is then current even though
    // the gate and the paired run after it have succeeded.
    wb->workflow.simulation_plan->status = "preparing";
    auto m = workflow_strip_model(wb->scenes, wb->runs, wb->workflow);
    EXPECT_EQ(m.steps[5].text, "● Plan");
    wb->workflow.simulation_plan->status = "frozen";
    m = workflow_strip_model(wb->scenes, wb->runs, wb->workflow);
    // rfind with position 0 looks only at the start of the text, so a result of 0 means the text
    // begins with the tick.
    for (const auto& s : m.steps) EXPECT_EQ(s.text.str().rfind("✓ ", 0), 0u) << s.text;
}

TEST(WorkflowStrip, RecordingOrSceneStatusAtTheEnd) {
    auto wb = home_workbench();
    wb->scenes.scene_a.status = {ScenePhase::Preparing, "preparing"};
    auto m = workflow_strip_model(wb->scenes, wb->runs, wb->workflow);
    EXPECT_FALSE(m.recording_text);
    EXPECT_EQ(m.status_text, "preparing");

    wb->scenes.scene_a.prepared_summary = ready_summary(61.26);
    // Megabytes are decimal: 12,345,678 bytes gives 12.3, where units of 1024 × 1024 would give
    // 11.8. The duration of 61.26 s is rounded to 61.3.
    wb->scenes.scene_a.prepared_summary->recording = SceneRecording{"p", "h", 12'345'678, "ok"};
    m = workflow_strip_model(wb->scenes, wb->runs, wb->workflow);
    EXPECT_EQ(m.recording_text, "recording 12.3 MB · 61.3 s");
    EXPECT_FALSE(m.status_text);

    // Without a duration the recording text stays and shows 0.0 s, and the scene status comes back
    // beside it. The two texts are therefore not exclusive, and a view must be ready to draw both.
    wb->scenes.scene_a.prepared_summary->duration_s.reset();
    m = workflow_strip_model(wb->scenes, wb->runs, wb->workflow);
    EXPECT_EQ(m.recording_text, "recording 12.3 MB · 0.0 s");
    EXPECT_EQ(m.status_text, "preparing");
}

TEST(TaskDock, OutOfRangeLaneReadsAsSimulationEvidence) {
    auto wb = home_workbench();
    // There are three lanes, so position 5 is past the end. It must land on the last lane, at
    // index 2, and not on the first.
    show_result_lane(wb->job, dock_lane_at(5));
    const auto m = task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes);
    EXPECT_EQ(m.lane_title, "Simulation evidence");
    EXPECT_TRUE(m.lanes[2].active);
    EXPECT_FALSE(m.lanes[0].active);
    EXPECT_EQ(m.lanes[2].id, "home-task-2");
    EXPECT_EQ(m.lane_line, "No service plan loaded");
}

// The dock's tabs in their order, each with its id and label, Task the active one.
TEST(TaskDock, TabsAndHeightByMode) {
    auto wb = home_workbench();
    auto m = task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes);
    const std::vector<home::Chip> tabs = {
        {"home-dock-task", "Task", true, false},         {"home-dock-checks", "Checks", false, false},
        {"home-dock-diagnostics", "Diagnostics", false, false}, {"home-dock-logs", "Logs", false, false},
        {"home-dock-evidence", "Evidence", false, false},
    };
    EXPECT_EQ(m.tabs, tabs);
    EXPECT_EQ(m.height_px, 212);
    EXPECT_TRUE(m.body_present);
    // Both modes shrink the dock to 42 and drop the body and the buttons, but the lanes are still
    // listed in full. Code that reads lanes cannot take their presence as a sign that the body is
    // shown.
    for (Mode mode : {Mode::Live, Mode::Compare}) {
        wb->scenes.view_mode = mode;
        m = task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes);
        EXPECT_EQ(m.height_px, 42);
        EXPECT_FALSE(m.body_present);
        EXPECT_TRUE(m.buttons.empty());
        EXPECT_EQ(m.lanes.size(), enum_count<DockLane>());
    }
}

TEST(TaskDock, ButtonsMutedWhenNotConnected) {
    auto wb = home_workbench();
    struct Want {
        DockLane lane;
        std::vector<std::pair<std::string, bool>> buttons;  // id, muted
    };
    // Being offline mutes the buttons that start, cancel or open service work. The editor, the
    // review and the plan view stay usable, and muted buttons keep their place in the list.
    const std::vector<Want> offline = {
        {DockLane::SlicePreflight, {{"home-run-preflight", true}, {"home-cancel-job", true}}},
        {DockLane::ReviewedChange, {{"home-start-candidate", true}, {"home-open-editor", false}, {"home-open-review", false}}},
        {DockLane::SimulationEvidence, {{"home-open-plan", true}, {"home-plan-view", false}}},
    };
    for (const Want& w : offline) {
        show_result_lane(wb->job, w.lane);
        const auto m = task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes);
        // The sizes must agree before the loop, which indexes both lists with the same counter.
        ASSERT_EQ(m.buttons.size(), w.buttons.size());
        for (std::size_t i = 0; i < w.buttons.size(); ++i) {
            EXPECT_EQ(m.buttons[i].id, w.buttons[i].first);
            EXPECT_EQ(m.buttons[i].muted, w.buttons[i].second) << m.buttons[i].id;
        }
    }
    connect(*wb);
    show_result_lane(wb->job, DockLane::SlicePreflight);
    auto m = task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes);
    EXPECT_FALSE(m.buttons[0].muted);
    show_result_lane(wb->job, DockLane::SimulationEvidence);
    m = task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes);
    // This button needs two things, a connection and a candidate. The connection was made above,
    // so only the candidate is missing, and a default one is enough to enable it.
    EXPECT_TRUE(m.buttons[0].muted);  // no candidate yet
    wb->workflow.current_candidate = Candidate{};
    EXPECT_FALSE(task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes).buttons[0].muted);
    EXPECT_EQ(task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes).buttons[1].label, "Plan detail");
}

// Read-only removes the buttons of the first two lanes instead of muting them. The evidence lane
// keeps both of its buttons, the first labelled "Inspect plan".
TEST(TaskDock, ReadOnlyKeepsOnlyThePlanButtons) {
    auto wb = build_workbench(true, [](std::string_view) { return std::nullopt; });
    for (DockLane lane : {DockLane::SlicePreflight, DockLane::ReviewedChange}) {
        show_result_lane(wb->job, lane);
        EXPECT_TRUE(task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes).buttons.empty());
    }
    show_result_lane(wb->job, DockLane::SimulationEvidence);
    const auto m = task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes);
    ASSERT_EQ(m.buttons.size(), 2u);
    EXPECT_EQ(m.buttons[0].label, "Inspect plan");
}

TEST(TaskDock, LaneLinesFollowTheSelectedResult) {
    auto wb = home_workbench();
    connect(*wb);
    wb->job.view_loaded = true;
    wb->job.current_job_id = "j";
    wb->job.phase = JobPhase::Succeeded;
    // The lane line needs a loaded job view and a result whose check belongs to the lane. This
    // result belongs to simulation evidence, so the preflight lane, looked at next, reports no
    // selected job although one is set.
    wb->job.selected_result = Json{{"check", "paired_simulation"}, {"assurance", "bounded ✓"}};
    show_result_lane(wb->job, DockLane::SimulationEvidence);
    auto m = task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes);
    EXPECT_EQ(m.lane_line, "Selected simulation job · succeeded");
    EXPECT_EQ(m.results.assurance, "Assurance · bounded ✓");
    show_result_lane(wb->job, DockLane::SlicePreflight);
    EXPECT_EQ(task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes).lane_line, "No selected preflight job");
    show_result_lane(wb->job, DockLane::ReviewedChange);
    EXPECT_EQ(task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes).lane_line, "No active candidate");
    wb->workflow.current_candidate = Candidate{};
    // With a candidate present the reviewed change lane shows the workflow's own status text, so
    // the expected value is read from the state and not spelled out.
    EXPECT_EQ(task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes).lane_line, wb->workflow.status);
    // The assurance is a number here and not a string. It must read as "unreported", neither
    // printed as 3 nor raising an error.
    wb->job.selected_result = Json{{"check", "slice_preflight"}, {"assurance", 3}};
    show_result_lane(wb->job, DockLane::SlicePreflight);
    m = task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes);
    EXPECT_EQ(m.lane_line, "Selected preflight job · succeeded");
    EXPECT_EQ(m.results.assurance, "Assurance · unreported");
    // Without a job view the result is not the selected job's.
    wb->job.view_loaded = false;
    // The job id, phase and result are all still set. Clearing view_loaded alone must bring back
    // the empty texts, so that a result left from earlier is not shown as the selected job's.
    m = task_dock_model(wb->connection, wb->scenes, wb->job, wb->workflow, wb->panes);
    EXPECT_EQ(m.lane_line, "No selected preflight job");
    EXPECT_EQ(m.results.headline, "No result yet");
    EXPECT_EQ(m.results.detail, "Run a service task or inspect a saved job to see its reported outcome.");
    EXPECT_EQ(m.results.detail_chip.label, "Inspect result  →");
}

}  // namespace
}  // namespace lw::test
