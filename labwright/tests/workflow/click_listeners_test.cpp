#include <gtest/gtest.h>

#include "theme_restore.hpp"

#include "views/model/home_fixture.hpp"
#include "core/theme.hpp"
#include "workflow/click_listeners.hpp"

namespace lw::test {
namespace {

TEST(Clicks, PaneSwitchesByElementId) {
    auto wb = home_workbench();
    RecordingHost host;
    const std::vector<std::pair<std::string, Pane>> cases = {
        {"home-dock-checks", Pane::ServiceResult}, {"home-dock-logs", Pane::ServiceLogs},
        {"home-dock-evidence", Pane::EvidenceGaps}, {"home-open-editor", Pane::Editor},
        {"home-open-review", Pane::Review},        {"home-plan-view", Pane::SimulationPlan},
        {"home-result-detail", Pane::ServiceResult}, {"home-open-inspector", Pane::ServiceResult},
        {"home-dock-task", Pane::Home},            {"logs", Pane::ServiceLogs},
        {"arm-inspector", Pane::PairedArmInspector}, {"recovery-inspector", Pane::Recovery},
        {"service-artifacts", Pane::ServiceArtifacts}, {"demo-view", Pane::DemoLog},
        {"diff", Pane::DemoDiff},                  {"back-home", Pane::Home},
    };
    for (const auto& [id, pane] : cases) {
        const int before = host.renders;
        EXPECT_TRUE(dispatch_click(*wb, host, id));
        EXPECT_EQ(wb->panes.pane, pane) << id;
        EXPECT_GT(host.renders, before) << id;
    }
    EXPECT_FALSE(dispatch_click(*wb, host, "no-such-element"));
    EXPECT_FALSE(dispatch_click(*wb, host, "home-task-strip"));
}

// A click runs the same action row as the key, with its guard: a read-only window opens no
// editor and no review, by key or by click.
TEST(Clicks, EditorAndReviewClicksKeepTheReadOnlyGuard) {
    auto wb = home_workbench();
    wb->connection.read_only = true;
    RecordingHost host;
    for (const char* id : {"home-open-editor", "candidate-editor", "home-open-review", "candidate-review"}) {
        EXPECT_TRUE(dispatch_click(*wb, host, id)) << id;
        EXPECT_EQ(wb->panes.pane, Pane::Home) << id;
    }
    wb->connection.read_only = false;
    EXPECT_TRUE(dispatch_click(*wb, host, "home-open-editor"));
    EXPECT_EQ(wb->panes.pane, Pane::Editor);
}

// The candidate and plan buttons of the home dock and of the panes run one action each, on
// either page, with the launcher's own checks.
TEST(Clicks, CandidateAndPlanButtonsActOnBothPages) {
    struct Case {
        const char* id;
        Pane pane;
        const char* status;
    };
    const Case cases[] = {
        {"home-start-candidate", Pane::Home, "Connect and inspect workspace identity first"},
        {"candidate-create", Pane::Editor, "Connect and inspect workspace identity first"},
        {"home-open-plan", Pane::Home, "Recover a candidate before inspecting its simulation plan"},
        {"simulation-plan", Pane::SimulationPlan, "Recover a candidate before inspecting its simulation plan"},
    };
    for (const Case& c : cases) {
        auto wb = home_workbench();
        RecordingHost host;
        wb->panes.pane = c.pane;
        EXPECT_TRUE(dispatch_click(*wb, host, c.id)) << c.id;
        EXPECT_EQ(wb->workflow.status, c.status) << c.id;
        EXPECT_EQ(host.renders, 1) << c.id;
    }
    // In a read-only window the candidate is refused by the service guard, and the plan, which
    // changes nothing, is read.
    for (const Case& c : cases) {
        auto wb = home_workbench();
        RecordingHost host;
        connect(*wb);
        wb->connection.read_only = true;
        wb->workflow.current_candidate = Candidate{};
        wb->panes.pane = c.pane;
        dispatch_click(*wb, host, c.id);
        const bool plan = std::string_view(c.id).ends_with("plan");
        EXPECT_EQ(wb->connection.status_line.text() == "Read-only inspection: service mutations are disabled", !plan) << c.id;
        EXPECT_EQ(host.calls, plan ? std::vector<std::string>{"worker"} : std::vector<std::string>{}) << c.id;
    }
}

TEST(Clicks, FlagsAndNamesThatCarryAValue) {
    auto wb = home_workbench();
    RecordingHost host;
    dispatch_click(*wb, host, "scene-toggle-rays");
    EXPECT_FALSE(wb->scenes.scene_a.show_rays);
    EXPECT_TRUE(wb->scenes.scene_b.show_rays);
    // A lane button, a demo row, an arm chip or an artifact button is no click id: each hands
    // its value to its listener, and a name with a value after it runs nothing.
    for (const char* name : {"home-task-1", "run-2", "scene-arm-0", "artifact-art-1"}) EXPECT_FALSE(dispatch_click(*wb, host, name)) << name;
    EXPECT_EQ(wb->job.result_lane, DockLane::SlicePreflight);
    choose_demo_row(wb->panes, host, 2);  // demo rows act only on the demo panes
    EXPECT_EQ(wb->panes.list_index, 0u);
    wb->panes.pane = Pane::DemoDiff;
    choose_demo_row(wb->panes, host, 9);
    EXPECT_EQ(wb->panes.list_index, 3u);
    EXPECT_EQ(wb->panes.pane, Pane::DemoLog);
    dispatch_click(*wb, host, "review-bindings");
    EXPECT_TRUE(wb->workflow.show_review_bindings);
    const bool light = light_theme();
    dispatch_click(*wb, host, "theme-toggle");
    EXPECT_NE(light_theme(), light);
    test::use_light_theme(light);
}

TEST(Clicks, RunsChipTogglesAndDropsThePalette) {
    auto wb = home_workbench();
    RecordingHost host;
    wb->panes.overlay = HomeOverlay::Palette;
    dispatch_click(*wb, host, "home-runs");
    EXPECT_FALSE(wb->panes.palette_open());
    EXPECT_TRUE(wb->panes.sheet_open());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"dismiss"}));
    dispatch_click(*wb, host, "home-runs");
    EXPECT_FALSE(wb->panes.sheet_open());
    // No palette to dismiss now, and the focus stays, as g leaves it.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"dismiss"}));
}

TEST(Clicks, ModeAndPlayChipsRunTheActionBodies) {
    auto wb = home_workbench();
    RecordingHost host;
    SceneSummary ready;
    ready.status = "ready";
    ready.duration_s = 12.5;
    wb->scenes.scene_a.prepared_summary = ready;
    wb->scenes.view_mode = Mode::Compare;
    dispatch_click(*wb, host, "mode-replay");
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    dispatch_click(*wb, host, "mode-live");  // no fresh live job: the body leaves the mode
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    dispatch_click(*wb, host, "scene-play");
    EXPECT_TRUE(wb->scenes.scene_a.playing);
    EXPECT_EQ(host.renders, 2);
}

TEST(Clicks, StatusLineThreeOpensTheSceneRunOnlyWithoutACurrentJob) {
    auto wb = home_workbench();
    RecordingHost host;
    dispatch_click(*wb, host, "status-line-3");
    wb->scenes.scene_a.run_job_id = "0123456789abcdef";
    wb->job.current_job_id = "x";
    dispatch_click(*wb, host, "status-line-3");
    EXPECT_TRUE(host.calls.empty());
    wb->job.current_job_id.reset();
    dispatch_click(*wb, host, "status-line-3");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"window 0123456789abcdef"}));
}

TEST(Clicks, JobRowsFindTheirJobAgain) {
    auto wb = home_workbench();
    RecordingHost host;
    wb->runs.list = {run("pre1", "slice_preflight"), run("gate1", "canonical_gate")};
    // A home row whose job left the list opens nothing; a listed one opens by its operation.
    choose_run(*wb, host, {"gone", RunList::Home});
    EXPECT_TRUE(host.calls.empty());
    choose_run(*wb, host, {"pre1", RunList::Home});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"window pre1"}));
    host.calls.clear();
    // Saved jobs of the overlay open whatever id they carry, a scene check's too, and with no
    // overlay open the focus stays where it is.
    choose_run(*wb, host, {"zz", RunList::SavedJobs});
    choose_run(*wb, host, {"gate1", RunList::SavedJobs});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"window zz", "window gate1"}));
    EXPECT_FALSE(wb->scenes.scene_a.run_job_id);
    host.calls.clear();
    // A runs sheet row closes the sheet after acting; a vanished one just closes.
    wb->panes.overlay = HomeOverlay::RunsSheet;
    choose_run(*wb, host, {"gone", RunList::Home});
    EXPECT_FALSE(wb->panes.sheet_open());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"focus"}));
    // No id of a run row is a click id.
    for (const char* id : {"home-history-pre1", "history-zz", "history-gate1"}) EXPECT_FALSE(dispatch_click(*wb, host, id)) << id;
}

// "More bytes" continues the artifact on view.
TEST(Clicks, NextChunkContinuesTheArtifactKind) {
    for (const ArtifactKind shown : {ArtifactKind::Log, ArtifactKind::Verdict, ArtifactKind::Proof}) {
        auto wb = home_workbench();
        RecordingHost host;
        wb->job.current_job_id = "job-9";
        wb->job.selected_result = Json{{"attempts", Json::array({Json{{"control", "candidate"}, {"seed", 3}}})}};
        wb->panes.arm_artifact_kind = shown;
        wb->panes.arm_evidence_offset = 4096;
        EXPECT_TRUE(dispatch_click(*wb, host, "arm-next-chunk"));
        EXPECT_EQ(wb->panes.arm_artifact_kind, shown) << artifact_kind_name(shown);
    }
}

}  // namespace
}  // namespace lw::test
