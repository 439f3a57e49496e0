/*
 * Checks how user choices and service replies change the workbench: merging pages of runs, loading
 * a run's scene, picking arms and attempts, switching modes, guarding service operations and
 * applying the start-up inspection settings. Each test fills the workbench by hand, calls an
 * action directly or through `launch`, then reads back the state and what the recording host
 * counted: renders, focus moves, opened windows and worker bodies. Bodies are mostly just counted;
 * the run loading test also runs them, takes the posted messages and applies them with `tick`.
 * Scene and attempt generations are compared to tell a real change from a call that did nothing.
 */
#include <gtest/gtest.h>

#include "scene/scene_texts.hpp"
#include "workflow/actions.hpp"
#include "workflow/click_listeners.hpp"
#include "workflow/diagnostic_worker.hpp"
#include "workflow/launch.hpp"
#include "workflow/startup_inspection.hpp"
#include "shown_texts.hpp"
#include "workflow_test_util.hpp"

namespace lw {
namespace {

using test::Reply;
namespace fx = test::fixtures;

// The defaults describe a run that survives the merge into the fixture workspace and can be loaded
// as a scene. Tests override one argument at a time to make a row fail one condition, such as
// another context or a missing result.
JobSummary row(std::string id, std::string context = "slice", std::string operation = "canonical_gate",
               bool has_result = true) {
    JobSummary r;
    r.id = std::move(id);
    r.context_id = std::move(context);
    r.operation = std::move(operation);
    r.has_result = has_result;
    return r;
}

std::vector<std::string> ids(const std::vector<JobSummary>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
}

// Roles alternate while the seed rises every second arm, so each control and seed pair is unique:
// four arms give healthy/0, faulty/0, healthy/1, faulty/1. Three arms stop after healthy/1, which
// leaves that arm without a faulty one of the same seed.
std::vector<SceneArm> arms(std::size_t n) {
    static const char* roles[] = {"healthy_known_good", "faulty", "healthy_known_good", "faulty"};
    std::vector<SceneArm> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(SceneArm{roles[i % 4], static_cast<std::uint32_t>(i / 2)});
    return out;
}

class Selection : public ::testing::Test {
protected:
    // The service must stay declared before the workbench, because members are initialised in
    // declaration order and `wb` is built from `svc`.
    test::ScriptedService svc;
    test::RecordingHost host;
    std::shared_ptr<Workbench> wb = test::workbench_for(svc);

    // The arm index is written straight into side A after the selection is set, so the setup does
    // not go through `select_arm_row`, which would also clear side B.
    void show_run(std::size_t arm_count, std::size_t a = 0) {
        set_scene_selection(wb->scenes.scene_a, std::string("0r01"), "run", arms(arm_count), SteadyClock::now());
        wb->scenes.scene_a.arm_index = a;
    }
};

TEST_F(Selection, MergeRunsPage) {
    wb->connection.workspace = test::fixture_workspace();
    wb->runs.list = {row("a"), row("b")};
    wb->runs.history_loading = true;
    wb->runs.history_status = "old";
    // With the flag false the listed rows keep their places and new ones follow: x is dropped for
    // its context, a is already listed, so only c is added after a and b.
    merge_runs_page(wb->runs, wb->connection, JobPage{{row("x", "other"), row("c"), row("a")}, std::string("n2")}, false);
    EXPECT_EQ(ids(wb->runs.list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(wb->runs.next_cursor, "n2");
    EXPECT_FALSE(wb->runs.history_loading);
    EXPECT_EQ(wb->runs.history_status, "");

    // With the flag true the page's rows come first: b moves to the front with its new state and
    // is not listed twice, while a and c keep their order behind it. The page has no cursor, so
    // the earlier n2 is cleared.
    JobSummary moved = row("b");
    moved.state = JobState::Succeeded;
    merge_runs_page(wb->runs, wb->connection, JobPage{{moved}, std::nullopt}, true);
    EXPECT_EQ(ids(wb->runs.list), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(wb->runs.list[0].state, JobState::Succeeded);
    EXPECT_FALSE(wb->runs.next_cursor);

    // A page whose rows all belong to another context changes no row but still replaces the
    // cursor; otherwise paging could not get past such a page.
    merge_runs_page(wb->runs, wb->connection, JobPage{{row("y", "other")}, std::string("n3")}, true);
    EXPECT_EQ(ids(wb->runs.list), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(wb->runs.next_cursor, "n3");
}

TEST_F(Selection, MergeKeepsAtMost200Rows) {
    wb->connection.workspace = test::fixture_workspace();
    for (int i = 0; i < 150; ++i) wb->runs.list.push_back(row("o" + std::to_string(i)));
    JobPage page;
    for (int i = 0; i < 100; ++i) page.jobs.push_back(row("n" + std::to_string(i)));
    // The cut falls on the end of the merged list: 150 old rows leave room for 50 of the 100 new
    // ones, n0 to n49.
    merge_runs_page(wb->runs, wb->connection, page, false);
    ASSERT_EQ(wb->runs.list.size(), 200u);
    EXPECT_EQ(wb->runs.list.back().id, "n49");
}

TEST_F(Selection, WithoutWorkspaceEveryRowIsDropped) {
    // The fixture's workbench has no workspace yet, so there is no context for a row to match, not
    // even the default one.
    merge_runs_page(wb->runs, wb->connection, JobPage{{row("a")}, std::nullopt}, false);
    EXPECT_TRUE(wb->runs.list.empty());
}

TEST_F(Selection, AutoLoadRun) {
    // Only g1 and r qualify as scene runs: p is a preflight and g0 has no result. The pending id r
    // must win over g1, which stands earlier in the list.
    wb->runs.list = {row("p", "slice", "slice_preflight"), row("g0", "slice", "canonical_gate", false), row("g1"),
                     row("r")};
    wb->runs.pending_run_id = "r";
    launch(auto_load_run, *wb, host);
    EXPECT_EQ(wb->scenes.scene_a.run_job_id, "r");
    EXPECT_FALSE(wb->runs.pending_run_id);
    EXPECT_EQ(host.bodies.size(), 1u);

    // Side A has to be emptied first, since a shown run stops the automatic load. The unknown id
    // is then used up as well, and the choice falls back to the list.
    set_scene_selection(wb->scenes.scene_a, std::nullopt, "", {}, SteadyClock::now());
    wb->runs.pending_run_id = "gone";
    launch(auto_load_run, *wb, host);
    EXPECT_EQ(wb->scenes.scene_a.run_job_id, "g1");  // the first scene run with a result
    EXPECT_FALSE(wb->runs.pending_run_id);

    wb->runs.pending_run_id = "r";
    launch(auto_load_run, *wb, host);  // side A shows a run: nothing, the id waits
    EXPECT_EQ(wb->runs.pending_run_id, "r");
    EXPECT_EQ(host.bodies.size(), 2u);
}

TEST_F(Selection, LoadRunSceneStartsTheRunWorkerWithSceneAsGeneration) {
    fx::answer_everything(svc);
    Json job = fx::job("0r01", "succeeded");
    job["operation"] = "paired_simulation";
    job["result"] = Json{{"attempts", Json::array({Json{{"control", "healthy_known_good"}, {"seed", 1}},
                                                   Json{{"control", "faulty"}, {"seed", 1}}})}};
    // Set after the blanket answers, so that the worker reads this paired job and its two
    // attempts.
    svc.answer("job.get", Reply::ok(job));
    launch(load_run_scene, *wb, host, "0r01");
    EXPECT_EQ(host.renders, 0);
    host.run_workers();
    auto batch = test::taken(*wb);
    ASSERT_EQ(batch.size(), 1u);
    // The queue entry itself carries no generation. The scene generation travels inside
    // `RunLoaded` instead and has to equal side A's current one.
    EXPECT_FALSE(batch[0].generation);
    EXPECT_EQ(std::get<msg::RunLoaded>(batch[0].message).scene_generation, wb->scenes.scene_a.scene_generation);
    LauncherApplyHooks hooks(host);
    // Nothing reaches the scene until the batch is applied here; the two attempts then become side
    // A's two arms.
    tick(*wb, std::move(batch), tick_time_now(), hooks);
    EXPECT_EQ(wb->scenes.scene_a.arms.size(), 2u);
}

TEST_F(Selection, ChosenRunRoutesByOperationAndWindow) {
    wb->runs.list = {row("g"), row("p", "slice", "slice_preflight")};
    wb->panes.overlay = HomeOverlay::Palette;
    // The overlay is a single value, so the sheet replaces the palette set just before, and one
    // choice leaves neither open.
    wb->panes.overlay = HomeOverlay::RunsSheet;
    choose_run(*wb, host, {"g", RunList::Home});
    EXPECT_EQ(wb->scenes.scene_a.run_job_id, "g");
    EXPECT_FALSE(wb->panes.palette_open());
    EXPECT_FALSE(wb->panes.sheet_open());
    EXPECT_EQ(host.count("focus"), 1);
    // A preflight run has no scene to show, so a writable window opens another window for its job
    // and side A keeps g.
    choose_run(*wb, host, {"p", RunList::Home});
    EXPECT_EQ(host.windows, (std::vector<std::optional<std::string>>{std::string("p")}));
    wb->panes.overlay = HomeOverlay::Palette;
    choose_run(*wb, host, {"gone", RunList::Home});  // no longer listed: only the overlay closes
    EXPECT_FALSE(wb->panes.palette_open());
    EXPECT_EQ(host.windows.size(), 1u);
    EXPECT_EQ(wb->scenes.scene_a.run_job_id, "g");

    // A read-only window opens nothing: it turns itself to the chosen job by changing its
    // inspected id, so the count of windows stays at 1.
    auto ro = test::workbench_for(svc, true);
    ro->runs.list = wb->runs.list;
    choose_run(*ro, host, {"p", RunList::Home});
    EXPECT_EQ(ro->connection.inspected_job_id, "p");
    EXPECT_EQ(host.windows.size(), 1u);
}

TEST_F(Selection, ChosenArmIsFoundByControlAndSeed) {
    show_run(4, 0);  // healthy 0, faulty 0, healthy 1, faulty 1
    wb->panes.overlay = HomeOverlay::Palette;
    // The match needs both parts: healthy_known_good also stands at index 0, but with seed 0, so
    // seed 1 leads to index 2.
    choose_arm(*wb, host, {"healthy_known_good", 1});
    EXPECT_EQ(wb->scenes.scene_a.arm_index, 2u);
    EXPECT_FALSE(wb->panes.palette_open());
    wb->panes.overlay = HomeOverlay::Palette;
    choose_arm(*wb, host, {"faulty", 7});  // gone: the arm stays, the overlay closes
    EXPECT_EQ(wb->scenes.scene_a.arm_index, 2u);
    EXPECT_FALSE(wb->panes.palette_open());
    // A sidebar chip picks the same way, with no overlay to close: the focus stays.
    const long focus = host.count("focus");
    choose_arm(*wb, host, {"faulty", 1});
    EXPECT_EQ(wb->scenes.scene_a.arm_index, 3u);
    EXPECT_EQ(host.count("focus"), focus);
}

TEST_F(Selection, ArmRule) {
    show_run(3, 0);
    // The generation is kept to show later that choosing the arm already on screen leaves the
    // scene alone, while a real change raises it.
    const auto generation = wb->scenes.scene_a.scene_generation;
    select_arm_row(wb->scenes, 0);  // the shown arm: no reset
    EXPECT_EQ(wb->scenes.scene_a.scene_generation, generation);
    select_arm_row(wb->scenes, 3);  // out of range
    EXPECT_EQ(wb->scenes.scene_a.arm_index, 0u);
    // Side B is filled so that its clearing can be seen: outside Compare, a new arm on side A
    // drops whatever side B held.
    set_scene_selection(wb->scenes.scene_b, std::string("0r01"), "run", arms(3), SteadyClock::now());
    select_arm_row(wb->scenes, 2);
    EXPECT_EQ(wb->scenes.scene_a.arm_index, 2u);
    EXPECT_GT(wb->scenes.scene_a.scene_generation, generation);
    EXPECT_FALSE(wb->scenes.scene_b.run_job_id);  // side B is cleared

    // In Compare a row click goes to side B and side A stays put. Both sides show the same run, so
    // the row side A already shows (2) is refused and side B stays on 0.
    wb->scenes.view_mode = Mode::Compare;
    set_scene_selection(wb->scenes.scene_b, std::string("0r01"), "run", arms(3), SteadyClock::now());
    select_arm_row(wb->scenes, 2);  // side A's arm
    EXPECT_EQ(wb->scenes.scene_b.arm_index, 0u);
    select_arm_row(wb->scenes, 1);
    EXPECT_EQ(wb->scenes.scene_b.arm_index, 1u);
    EXPECT_EQ(wb->scenes.scene_a.arm_index, 2u);
}

TEST_F(Selection, CycleArm) {
    cycle_arm(wb->scenes, true);  // no arms: nothing
    show_run(1);
    const auto generation = wb->scenes.scene_a.scene_generation;
    // With a single arm the next one is the same arm, so the generation must not move and the
    // scene is not loaded again.
    cycle_arm(wb->scenes, true);
    EXPECT_EQ(wb->scenes.scene_a.scene_generation, generation);
    show_run(3, 0);
    // Cycling wraps at both ends: back from 0 of three arms gives 2, and forward from 2 gives 0.
    cycle_arm(wb->scenes, false);
    EXPECT_EQ(wb->scenes.scene_a.arm_index, 2u);
    cycle_arm(wb->scenes, true);
    EXPECT_EQ(wb->scenes.scene_a.arm_index, 0u);

    show_run(3, 1);
    set_scene_selection(wb->scenes.scene_b, std::string("0r01"), "run", arms(3), SteadyClock::now());
    wb->scenes.view_mode = Mode::Compare;
    cycle_arm(wb->scenes, true);  // B on 0, A on 1: B skips A's arm
    EXPECT_EQ(wb->scenes.scene_b.arm_index, 2u);
    EXPECT_EQ(wb->scenes.scene_a.arm_index, 1u);
}

TEST_F(Selection, SetMode) {
    // All three requests are refused without a render. The mode was Replay to begin with, so the
    // render count is what shows that the first one did nothing.
    set_mode(wb->scenes, wb->job, Mode::Replay, host);  // nothing prepared
    set_mode(wb->scenes, wb->job, Mode::Live, host);    // no fresh live job
    show_run(1);
    set_mode(wb->scenes, wb->job, Mode::Compare, host);  // one arm
    EXPECT_EQ(host.renders, 0);
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);

    show_run(3, 0);
    // Entering Compare fills side B with side A's run, on the arm that `partner_arm` picks for arm
    // 0.
    set_mode(wb->scenes, wb->job, Mode::Compare, host);
    EXPECT_EQ(wb->scenes.view_mode, Mode::Compare);
    EXPECT_EQ(wb->scenes.scene_b.run_job_id, "0r01");
    EXPECT_EQ(wb->scenes.scene_b.arm_index, *partner_arm(wb->scenes.scene_a.arms, 0));
    EXPECT_EQ(host.renders, 1);

    // Arm 2 differs from the partner chosen above, so a repeated request that set side B up again
    // would show here.
    wb->scenes.scene_b.arm_index = 2;
    const auto generation = wb->scenes.scene_b.scene_generation;
    set_mode(wb->scenes, wb->job, Mode::Compare, host);  // B already shows A's run on another arm
    EXPECT_EQ(wb->scenes.scene_b.scene_generation, generation);
    EXPECT_EQ(wb->scenes.scene_b.arm_index, 2u);

    SceneSummary ready;
    ready.status = "ready";
    ready.scene_id = "sc1";
    ready.duration_s = 12.5;
    // The summary is handed in with side A's current generation and a ready status; with that
    // prepared scene, Replay is accepted, unlike at the start of the test.
    on_scene_prepared(wb->scenes.scene_a, wb->scenes.scene_a.scene_generation, ready, SteadyClock::now());
    set_mode(wb->scenes, wb->job, Mode::Replay, host);
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
}

TEST_F(Selection, SelectAttempt) {
    Json attempts = Json::array();
    // Nine attempts make index 8 exist in the result, yet only 0 to 7 can be selected: the limit
    // of eight holds whatever the length of the list.
    for (int i = 0; i < 9; ++i) attempts.push_back(Json{{"control", "c"}, {"seed", i}});
    wb->job.selected_result = Json{{"attempts", attempts}};
    wb->panes.arm_evidence_lines = {"x"};
    wb->panes.arm_evidence_offset = 3;
    select_attempt(wb->panes, wb->job, 8, host);
    EXPECT_EQ(wb->panes.selected_attempt, 0u);
    EXPECT_EQ(host.renders, 0);
    select_attempt(wb->panes, wb->job, 7, host);
    EXPECT_EQ(wb->panes.selected_attempt, 7u);
    // Lines and offset belong to the attempt shown before, so a new selection drops both. The
    // raised generation marks the change.
    EXPECT_TRUE(wb->panes.arm_evidence_lines.empty());
    EXPECT_FALSE(wb->panes.arm_evidence_offset);
    EXPECT_EQ(wb->panes.attempt_generation, 1u);
    EXPECT_EQ(host.renders, 1);
}

// --- shared guards ----------------------------------------------------------------------------

TEST_F(Selection, GuardServiceOperation) {
    auto ro = test::workbench_for(svc, true);
    // The busy flag is set as well, to show the order of the checks: a read-only window is told
    // about being read-only, not about another operation.
    ro->handles.mutation_busy->store(true);
    EXPECT_FALSE(launch(guard_service_operation, *ro, host, Action::StartCandidate));
    EXPECT_EQ(ro->connection.status_line.text(), "Read-only inspection: service mutations are disabled");
    EXPECT_TRUE(launch(guard_service_operation, *wb, host, Action::StartCandidate));
    // A passed guard leaves the flag set, so the caller now holds the claim. The refused second
    // call must not clear it, or a third could start beside the running operation.
    EXPECT_TRUE(wb->handles.mutation_busy->load());
    EXPECT_EQ(host.renders, 1);
    EXPECT_FALSE(launch(guard_service_operation, *wb, host, Action::StartCandidate));
    EXPECT_EQ(wb->workflow.status, "Another service/cache operation is in flight");
    EXPECT_TRUE(wb->handles.mutation_busy->load());
    EXPECT_EQ(host.renders, 2);
}

TEST_F(Selection, IsOwnedActiveJob) {
    // Loaded view, cancel permission and ownership are set once and stay fixed, so in the two
    // loops the phase alone decides.
    wb->job.view_loaded = true;
    wb->job.current_job_id = "0a1b";
    wb->job.can_cancel = true;
    wb->job.ownership = Ownership::Owned;
    for (JobPhase phase : {JobPhase::Accepted, JobPhase::Preparing, JobPhase::Running, JobPhase::Collecting,
                           JobPhase::Evaluating}) {
        wb->job.phase = phase;
        EXPECT_TRUE(is_owned_active_job(wb->job)) << job_phase_text(phase);
    }
    for (JobPhase phase : {JobPhase::Submitting, JobPhase::CancelRequested, JobPhase::Reconnecting, JobPhase::Succeeded}) {
        wb->job.phase = phase;
        EXPECT_FALSE(is_owned_active_job(wb->job)) << job_phase_text(phase);
    }
    wb->job.phase = JobPhase::Running;
    // A running phase is not enough: until the view has been loaded, the job does not count as
    // owned and active.
    wb->job.view_loaded = false;
    EXPECT_FALSE(is_owned_active_job(wb->job));
}

TEST_F(Selection, ShowPendingSubmission) {
    wb->runs.selected_job_line = "kept";
    // With no current job there is nothing to retain, so the earlier line survives.
    show_pending_submission(wb->job, wb->runs, wb->workflow, wb->panes);
    EXPECT_EQ(wb->runs.selected_job_line, "kept");
    wb->job.current_job_id = "0a1b";
    wb->job.identity_line = "id";
    wb->job.result_text = "res";
    wb->job.selected_result = Json::object();
    // The old job's id, identity and result must be joined into the retained line before the same
    // fields are overwritten with the pending texts.
    show_pending_submission(wb->job, wb->runs, wb->workflow, wb->panes);
    EXPECT_EQ(wb->runs.selected_job_line, "job 0a1b · id · res");
    EXPECT_FALSE(wb->job.current_job_id);
    EXPECT_EQ(job_phase_text(wb->job.phase), "submitting");
    EXPECT_EQ(wb->job.ownership.text(), "awaiting service acknowledgment");
    EXPECT_EQ(wb->job.identity_line, "new job identity pending service acknowledgment");
    EXPECT_EQ(wb->job.result_text, "No result for this new attempt yet");
    EXPECT_FALSE(wb->job.selected_result);
    // Both generations stand at 2 after two calls, so the first call, which had no job to retain,
    // counts too.
    EXPECT_EQ(wb->panes.attempt_generation, 2u);
    EXPECT_EQ(wb->panes.artifact_generation, 2u);
}

// --- retained diagnostic text -----------------------------------------------------------------

// One line a field, each whole: the pane breaks them into rows by the width they paint in.
TEST(RetainedDiagnosticLines, Layout) {
    DiagnosticSummary s;
    s.context_id = "slice";
    s.source_hash = "s1";
    s.environment_hash = "e1";
    s.manifest_sha256 = "m1";
    s.summary_sha256 = "d1";
    s.manifest_file_count = 3;
    s.manifest_total_bytes = 1234567;
    s.diagnostic_ref = "diag1";
    s.observation = std::string(300, 'o');
    s.expected = "wanted";
    s.actual = "got";
    // Each entry gets a line of its own, while the missing and capped lists, left empty here,
    // still give one line reading "none declared".
    s.unverified_evidence = {"x", "y"};
    s.next_safe_action = "rerun";
    // The expected reference line reads "release acceptance false" all the same, so the text does
    // not follow this field.
    s.release_acceptance = true;
    const std::vector<std::string> expected{
        "RETAINED OFFLINE DIAGNOSTIC · incomplete · not a current job or repair proof",
        "Observation: " + std::string(300, 'o'),
        "Expected: wanted",
        "Actual: got",
        "MISSING: none declared",
        "CAPPED: none declared",
        "UNVERIFIED: x",
        "UNVERIFIED: y",
        "Next safe action: rerun",
        "Reference diag1 · 3 files / 1234567 bytes · release acceptance false",
        "Manifest SHA-256 m1",
        "Summary SHA-256 d1",
        "Context slice · source s1 · environment e1",
    };
    EXPECT_EQ(test::texts(retained_diagnostic_lines(s)), expected);
}

// --- start-up inspection ----------------------------------------------------------------------

Json attempts_result(std::size_t n) {
    Json attempts = Json::array();
    // Control and seed both come from the index, so attempt 1 is c1 with seed 1, which the reading
    // line below shows as c1/1.
    for (std::size_t i = 0; i < n; ++i) attempts.push_back(Json{{"control", "c" + std::to_string(i)}, {"seed", i}});
    return Json{{"attempts", attempts}};
}

TEST(StartupInspection, Validation) {
    using O = std::optional<std::string>;
    const Shown kind = "Startup inspection artifact must be proof, verdict or log";
    const Shown index = "Startup arm index must be 0..7";
    const Shown bounded = "Selected job has no bounded attempt list";
    const Shown outside = "Startup arm index is outside selected job attempts";
    const Shown lacks = "Selected attempt lacks a valid service control/seed";
    Json bad = attempts_result(2);
    // One more than the largest 32-bit unsigned value, 4294967295, so this seed does not fit. The
    // second attempt fails by its empty control instead.
    bad["attempts"][0]["seed"] = 4294967296ull;
    bad["attempts"][1]["control"] = "";
    struct Case {
        Json result;
        O artifact;
        O arm;
        InspectPlan plan;
    };
    // The rows follow the order of the checks: artifact kind (case matters), index, attempt list,
    // range, then the attempt itself. A single digit passes the index check, so 8 of eight
    // attempts is refused as outside, while 10 and x fail earlier. With neither setting given,
    // there is nothing to do.
    const std::vector<Case> cases{
        {attempts_result(2), std::nullopt, std::nullopt, InspectNothing{}},
        {attempts_result(2), std::nullopt, O("1"), kind},
        {attempts_result(2), O("Proof"), O("1"), kind},
        {attempts_result(2), O("proof"), std::nullopt, index},
        {attempts_result(2), O("proof"), O("10"), index},
        {attempts_result(2), O("proof"), O("x"), index},
        {attempts_result(9), O("proof"), O("0"), bounded},
        {Json{{"attempts", 1}}, O("log"), O("0"), bounded},
        {attempts_result(8), O("log"), O("8"), outside},
        {attempts_result(2), O("log"), O("2"), outside},
        {bad, O("log"), O("0"), lacks},
        {bad, O("log"), O("1"), lacks},
        {attempts_result(8), O("verdict"), O("7"), InspectAttempt{7, ArtifactKind::Verdict}},
    };
    for (const Case& c : cases) EXPECT_EQ(validate_inspect_artifact(c.result, c.artifact, c.arm), c.plan);
}

TEST(StartupInspection, PaneAndOneTimeArtifactRead) {
    test::ScriptedService svc;
    auto wb = test::workbench_for(svc, true,
                                  {{"QUORVELIN_INSPECT_PANE", "result"},
                                   {"QUORVELIN_INSPECT_JOB_ID", "0a1b"},
                                   {"QUORVELIN_INSPECT_ARTIFACT", "verdict"},
                                   {"QUORVELIN_INSPECT_ARM_INDEX", "1"}});
    test::RecordingHost host;
    wb->job.current_job_id = "0a1b";
    wb->job.selected_result = attempts_result(2);
    launch(apply_startup_inspection, *wb, host, "0e0e", *wb->job.selected_result);  // another job: the pane only
    EXPECT_EQ(wb->panes.pane, Pane::ServiceResult);
    EXPECT_FALSE(wb->connection.startup_inspection_done);
    // The matching job first gets the result pane and then the artifact read, which selects
    // attempt 1 and moves on to the arm inspector. The evidence line is only a placeholder, as the
    // body is counted but not run.
    launch(apply_startup_inspection, *wb, host, "0a1b", *wb->job.selected_result);
    EXPECT_TRUE(wb->connection.startup_inspection_done);
    EXPECT_EQ(wb->panes.selected_attempt, 1u);
    EXPECT_EQ(wb->panes.pane, Pane::PairedArmInspector);
    EXPECT_EQ(test::texts(wb->panes.arm_evidence_lines), std::vector<std::string>{"Reading verdict for c1/1…"});
    EXPECT_EQ(host.bodies.size(), 1u);
    launch(apply_startup_inspection, *wb, host, "0a1b", *wb->job.selected_result);  // once per window
    EXPECT_EQ(host.bodies.size(), 1u);
    EXPECT_EQ(wb->panes.pane, Pane::ServiceResult);  // the pane setting is not bound by it
}

TEST(StartupInspection, RefusalEndsItAndWritableWindowsIgnoreIt) {
    test::ScriptedService svc;
    const std::map<std::string, std::string> env{{"QUORVELIN_INSPECT_PANE", "gaps"},
                                                 {"QUORVELIN_INSPECT_JOB_ID", "0a1b"},
                                                 {"QUORVELIN_INSPECT_ARTIFACT", "proof"},
                                                 {"QUORVELIN_INSPECT_ARM_INDEX", "9"}};
    auto wb = test::workbench_for(svc, true, env);
    test::RecordingHost host;
    // Index 9 is a single digit but lies beyond the two attempts. The refusal still marks the
    // inspection as done, so it is not repeated for the next result, and the pane setting is
    // applied regardless.
    launch(apply_startup_inspection, *wb, host, "0a1b", attempts_result(2));
    EXPECT_EQ(wb->connection.status_line.text(), "Startup arm index is outside selected job attempts");
    EXPECT_TRUE(wb->connection.startup_inspection_done);
    EXPECT_EQ(wb->panes.pane, Pane::EvidenceGaps);

    auto writable = test::workbench_for(svc, false, env);
    launch(apply_startup_inspection, *writable, host, "0a1b", attempts_result(2));
    EXPECT_EQ(writable->panes.pane, Pane::Home);
    EXPECT_EQ(writable->connection.status_line.text(), "");
    // The host is shared by both workbenches, so this covers the refused read as well as the
    // writable window.
    EXPECT_TRUE(host.bodies.empty());

    auto waiting = test::workbench_for(svc, true, {{"QUORVELIN_INSPECT_JOB_ID", "0a1b"}});
    launch(apply_startup_inspection, *waiting, host, "0a1b", attempts_result(2));
    EXPECT_FALSE(waiting->connection.startup_inspection_done);  // nothing asked: the next result is examined again
}

}  // namespace
}  // namespace lw
