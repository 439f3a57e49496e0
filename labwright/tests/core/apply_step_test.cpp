/*
 * Checks how messages queued for a workbench change it when a tick applies them, and what the tick
 * hands back: whether to render and which scene requests to send. Cases either post into the
 * workbench's own queue and run a tick over all it holds, or give a batch straight to
 * test::apply_all; then they read the workbench's state and the calls noted by the recording
 * hooks. Much of it turns on matching: a message counts only if its generation, scene generation
 * or job id is the current one, so the order of posting, moving a counter and ticking is what many
 * cases test. The last part covers pump_cycle, which drains a queue for a workbench held only
 * weakly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core_test_util.hpp"

namespace lw {
namespace {

using test::at;

// GoogleTest builds a new fixture for each test, so workbench and hooks start fresh there. A test
// that assigns a new workbench to wb keeps the same hooks, so calls recorded earlier stay in
// hooks.calls until they are cleared.
class ApplyStep : public ::testing::Test {
protected:
    std::shared_ptr<Workbench> wb = test::fresh_workbench();
    test::RecordingHooks hooks;

    // Empties the queue in one step and applies everything taken as a single batch, so messages
    // posted before one call share one tick. The result of take_all is dereferenced unchecked; the
    // queue must be in a state where it yields a batch.
    TickOutcome run_tick(TickTime time = at()) {
        auto taken = take_all(*wb->handles.message_queue);
        return tick(*wb, std::move(*taken), time, hooks);
    }
    // The generation is read at the moment of posting and goes with the message. Moving the
    // counter after this call therefore makes the message stale, while one posted after the move
    // is current.
    void post(UiMessage m) { post_message(*wb->handles.message_queue, *wb->handles.generation, wb->handles.generation->load(), std::move(m)); }
};

TEST_F(ApplyStep, IdleTickRendersNothing) {
    const TickOutcome out = run_tick();
    EXPECT_FALSE(out.render);
    EXPECT_TRUE(out.scene_requests.empty());
}

TEST_F(ApplyStep, LiveModeRendersEveryTick) {
    // Nothing is posted, so the mode alone has to ask for the render.
    wb->scenes.view_mode = Mode::Live;
    EXPECT_TRUE(run_tick().render);
}

TEST_F(ApplyStep, StaleMessagesAreDroppedAtApplyingAndTheBatchStillRenders) {
    // These two are posted under the first generation and the third under the next one. Applying
    // the batch must skip the first two, which is why the workflow status still reads as it does
    // on a fresh workbench.
    post(msg::StatusLine{"old generation"});
    post(msg::WorkflowStatus{"queued before the job was submitted"});
    // A worker that submitted a job moves the generation without purging.
    wb->handles.generation->fetch_add(1);
    post(msg::StatusLine{"current"});
    const TickOutcome out = run_tick();
    EXPECT_EQ(wb->connection.status_line.text(), "current");
    EXPECT_EQ(wb->workflow.status, "No candidate created; service editing is explicit");
    EXPECT_TRUE(out.render);
}

// What the connect reads after "connected" answers to the connection's generation: a job that
// takes the view over, or a purge, leaves it; only the next connect voids it.
TEST_F(ApplyStep, ConnectionGatedMessagesOutliveAViewMoveButNotTheNextConnect) {
    // Captured once and used for every post below, so a message posted after the counter moves
    // still carries the old connection's number.
    const std::uint64_t connection = wb->handles.connection_generation->load();
    const auto post_read = [&](Shown text) {
        post_connection_message(*wb->handles.message_queue, *wb->handles.connection_generation, connection,
                                msg::EvidenceLines{{std::move(text)}});
    };
    post_read("queued before the takeover");
    wb->handles.generation->fetch_add(1);
    // The purge works on the view's generation. The read queued above must survive both the moved
    // counter and the purge, and appear in the next tick.
    purge_queue(*wb->handles.message_queue, *wb->handles.generation);
    run_tick();
    EXPECT_EQ(wb->connection.evidence_lines, std::vector<Shown>{"queued before the takeover"});
    post_read("posted after the takeover");
    run_tick();
    EXPECT_EQ(wb->connection.evidence_lines, std::vector<Shown>{"posted after the takeover"});

    // Two ways to be too late: queued before the counter moved, and posted after it with the old
    // number. Neither may replace the evidence lines left by the earlier tick.
    post_read("queued before the next connect");
    wb->handles.connection_generation->fetch_add(1);
    post_read("posted after the next connect");
    run_tick();
    EXPECT_EQ(wb->connection.evidence_lines, std::vector<Shown>{"posted after the takeover"});
}

// A refusal of a passing moment leaves once the moment has passed, with the line's text from
// before it; a line written since keeps what was written.
TEST_F(ApplyStep, MomentLinesLeaveWhenTheirMomentHasPassed) {
    using Until = MomentLine::Until;
    wb->connection.status_line.say("before");
    wb->handles.mutation_busy->store(true);
    wb->connection.status_line.refuse_for_now("wait", Until::step_ends);
    // A second refusal over the first replaces the text but not what is kept beneath it: once the
    // step ends the line reads "before", not "wait".
    wb->connection.status_line.refuse_for_now("wait again", Until::step_ends);
    // The phase has to be an active one before the tick, or the job_settles moment would already
    // have passed and the refusal would leave at once.
    wb->job.phase = JobPhase::Running;
    wb->workflow.status.refuse_for_now("wait for the job", Until::job_settles);
    // Both moments are still open and no message is waiting, so neither line changes and there is
    // nothing to render.
    EXPECT_FALSE(run_tick().render);
    EXPECT_EQ(wb->connection.status_line.text(), "wait again");
    EXPECT_EQ(wb->workflow.status, "wait for the job");

    // Ends only the step_ends moment. Giving back the old text is a visible change, so this tick
    // renders without any message, while the line waiting for the job stays.
    wb->handles.mutation_busy->store(false);
    EXPECT_TRUE(run_tick().render);
    EXPECT_EQ(wb->connection.status_line.text(), "before");
    EXPECT_EQ(wb->workflow.status, "wait for the job");

    // The new line and the end of the job meet in the same tick. The posted text must win over the
    // text from before the refusal, and the status must end up holding a plain line.
    post(msg::WorkflowStatus{"the next step's own line"});
    wb->job.phase = JobPhase::Succeeded;
    run_tick();
    EXPECT_EQ(wb->workflow.status, "the next step's own line");
    EXPECT_EQ(wb->workflow.status.kind(), WorkflowStatus::Kind::Holds);
}

// A line said over a moment ends the moment, even a line of the same words: the line ends by
// what it reports, not by what it reads.
TEST_F(ApplyStep, ALineSaidOverAMomentEndsItWhateverItsWords) {
    wb->connection.status_line.say("before");
    wb->handles.mutation_busy->store(true);
    wb->connection.status_line.refuse_for_now("wait", MomentLine::Until::step_ends);
    // The words equal the refusal's, so comparing text could not tell the two apart; the moment
    // has to be cleared by the act of saying the line.
    post(msg::StatusLine{"wait"});
    run_tick();
    EXPECT_FALSE(wb->connection.status_line.moment());
    wb->handles.mutation_busy->store(false);
    // With the moment gone, the end of the step has nothing to give back: no render, and the text
    // does not return to "before".
    EXPECT_FALSE(run_tick().render);
    EXPECT_EQ(wb->connection.status_line.text(), "wait");
}

// Retire's question × what is said over it before the next press: a passing moment (one, or one
// over another) gives the question back, asking, when it passes; a line said since, or the
// reconnect's end of the question, leaves nothing asking.
TEST_F(ApplyStep, RetiresQuestionAsksWhereverItReadsAgain) {
    using Until = MomentLine::Until;
    const auto refusal = [](WorkflowStatus& s) { s.refuse_for_now("wait for the job", Until::job_settles); };
    // One way of writing over a pending question, with the text expected once the job has settled
    // and whether the question is then still open.
    struct Case {
        const char* name;
        std::function<void(WorkflowStatus&)> over;
        const char* reads;  // once the job settled
        bool asks;
    };
    // What matters is what lies directly under the refusal. Over the question it gives the
    // question back, even when refused twice; in the last case it lies over a plain line, so "the
    // job's end" returns and nothing asks.
    const Case cases[] = {
        {"nothing", [](WorkflowStatus&) {}, "question", true},
        {"a passing refusal", refusal, "question", true},
        {"a refusal over a refusal", [&](WorkflowStatus& s) { refusal(s); refusal(s); }, "question", true},
        {"a line said over the refusal", [&](WorkflowStatus& s) { refusal(s); s.say("the job's end"); }, "the job's end", false},
        {"a reconnect", [](WorkflowStatus& s) { s.stop_asking("ask again"); }, "ask again", false},
        {"a reconnect over the refusal", [&](WorkflowStatus& s) { refusal(s); s.stop_asking("ask again"); }, "ask again", false},
        {"a line, then a refusal over it", [&](WorkflowStatus& s) { s.say("the job's end"); refusal(s); }, "the job's end", false},
    };
    // The workbench is shared by all rounds, so each round asks the question anew and sets the job
    // running before it writes over the status. The job settles only after that, so a refusal is
    // still in force when the tick looks at it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkflowCache record;
        record.candidate_id = "cand-1";
        wb->workflow.status.ask("question", RetirementQuestion{record});
        wb->job.phase = JobPhase::Running;
        c.over(wb->workflow.status);
        wb->job.phase = JobPhase::Succeeded;
        run_tick();
        EXPECT_EQ(wb->workflow.status, c.reads);
        // An assertion that stops the test, because the check below dereferences asked().
        ASSERT_EQ(wb->workflow.status.asked() != nullptr, c.asks);
        if (c.asks) {
            // The question must come back with the candidate it was asked about, not just with its
            // words.
            EXPECT_EQ(wb->workflow.status.asked()->record, record);
        }
    }
    // A reconnect with nothing asked leaves the line as it reads.
    wb->workflow.status.say("a line");
    // Nothing is being asked here, so the replacement text is not used; compare the "a reconnect"
    // case, where it takes the question's place.
    wb->workflow.status.stop_asking("ask again");
    EXPECT_EQ(wb->workflow.status, "a line");
}

TEST_F(ApplyStep, UngatedMessagesApplyWhateverTheGeneration) {
    post_message_ungated(*wb->handles.message_queue, msg::DemoStep{1, 3});
    // Moving the counter by 7 would make any message posted through the view's generation stale;
    // this one carries none to compare.
    wb->handles.generation->fetch_add(7);
    run_tick();
    EXPECT_TRUE(wb->panes.demo_streaming);
    EXPECT_EQ(wb->panes.demo_stage, 3);
}

TEST_F(ApplyStep, SceneRequestsComeBackTaggedWithTheirSide) {
    // Each selection leaves its scene wanting a recording prepared, and one tick collects the
    // wishes of both sides, A before B.
    set_scene_selection(wb->scenes.scene_a, std::string("ja"), "A", {SceneArm{"healthy", 1}}, at().now);
    set_scene_selection(wb->scenes.scene_b, std::string("jb"), "B", {SceneArm{"faulty", 2}}, at().now);
    const TickOutcome out = run_tick();
    // The size is asserted first because the lines below index both entries.
    ASSERT_EQ(out.scene_requests.size(), 2u);
    EXPECT_EQ(out.scene_requests[0].side, ArmSide::A);
    EXPECT_EQ(std::get<PrepareRequest>(out.scene_requests[0].request).job_id, "ja");
    EXPECT_EQ(out.scene_requests[1].side, ArmSide::B);
    EXPECT_EQ(std::get<PrepareRequest>(out.scene_requests[1].request).control, "faulty");
    EXPECT_TRUE(out.render);
}

TEST_F(ApplyStep, PendingModeAppliesOnceWhenSceneAIsReady) {
    // The environment asks for Compare at startup, but the mode is held in pending_mode until side
    // A has something to show.
    wb = test::fresh_workbench(false, {{"QUORVELIN_SCENE_MODE", "compare"}});
    run_tick();
    EXPECT_TRUE(hooks.calls.empty());
    // Two ticks follow, yet only one set_mode call is expected: the first applies the pending mode
    // and clears it, so the second finds nothing to do.
    test::make_ready(wb->scenes.scene_a, 10.0);
    run_tick();
    run_tick();
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"set_mode 2"});
    EXPECT_FALSE(wb->scenes.pending_mode);
}

TEST_F(ApplyStep, CompareKeepsSideBOnSideACursor) {
    struct Case {
        double a;
        double b;
        double duration;
        double expected_b;
        bool seeks;
    };
    // Side B follows side A's cursor while that lies within B's duration. At 12.0 of 10.0 B is
    // left alone at 11.0, not pulled to its end; at 10.0000005 the excess is small enough to count
    // as the end, so B goes to 10.0. A negative cursor becomes 0.0. A gap of 1e-9 is not yet large
    // enough to seek.
    const Case cases[] = {
        {12.0, 11.0, 10.0, 11.0, false},   // past the end of side B
        {12.0, 11.0, 20.0, 12.0, true},
        {-0.5, 3.0, 10.0, 0.0, true},      // clamped to the start
        {0.0, 1e-9, 10.0, 1e-9, false},      // a difference of exactly 1e-9
        {10.0000005, 1.0, 10.0, 10.0, true},  // within the tolerance of the end
    };
    for (const Case& c : cases) {
        wb = test::fresh_workbench();
        test::make_ready(wb->scenes.scene_b, c.duration);
        // Cleared so that a target found after the tick can only have been set by it.
        wb->scenes.scene_b.seek_target.reset();
        wb->scenes.view_mode = Mode::Compare;
        wb->scenes.scene_a.playback_cursor = c.a;
        wb->scenes.scene_b.playback_cursor = c.b;
        const auto out = run_tick();
        EXPECT_DOUBLE_EQ(wb->scenes.scene_b.playback_cursor, c.expected_b) << c.a << " " << c.b;
        if (c.seeks) {
            EXPECT_FALSE(out.scene_requests.empty()) << c.a;
        } else {
            EXPECT_FALSE(wb->scenes.scene_b.seek_target) << c.a;
        }
    }
}

TEST_F(ApplyStep, CompareSyncNeedsCompareModeAndAReadySideB) {
    // Side B is ready and the cursors differ by 2.0, so only the mode keeps the tick from moving
    // B.
    test::make_ready(wb->scenes.scene_b, 20.0);
    wb->scenes.scene_b.seek_target.reset();
    wb->scenes.scene_a.playback_cursor = 3.0;
    wb->scenes.scene_b.playback_cursor = 1.0;
    run_tick();  // Replay
    EXPECT_DOUBLE_EQ(wb->scenes.scene_b.playback_cursor, 1.0);
}

// --- RunLoaded --------------------------------------------------------------------------------

Json attempts_of(std::size_t n, std::size_t bad_first_control_length = 0) {
    // Makes n attempts with controls arm0, arm1 and so on, and seeds counting from 0. A non-zero
    // second argument replaces the first control by that many letters c, to test the length limit.
    Json attempts = Json::array();
    for (std::size_t i = 0; i < n; ++i)
        attempts.push_back(Json{{"control", i == 0 && bad_first_control_length ? std::string(bad_first_control_length, 'c')
                                                                              : "arm" + std::to_string(i)},
                                {"seed", i}});
    return attempts;
}

TEST_F(ApplyStep, RunLoadedTakesTheValidArmsAmongTheFirstSixteen) {
    struct Case {
        Json attempts;
        std::size_t arms;
        std::string first;
    };
    // One attempt for each reason to refuse an arm: a negative seed, an empty control, a seed of
    // 2^32, a floating-point seed and an entry that is no object. Only 4294967295, the largest
    // value of 32 unsigned bits, passes.
    Json mixed = Json::array({Json{{"control", "ok"}, {"seed", -1}}, Json{{"control", ""}, {"seed", 1}},
                              Json{{"control", "big"}, {"seed", 4294967296ull}}, Json{{"control", "x"}, {"seed", 1.0}},
                              Json{{"control", "max"}, {"seed", 4294967295ull}}, Json("not an object")});
    // The limit of sixteen counts attempts looked at, not arms kept. With a 65-letter first
    // control, attempts 0 to 15 are read and one is refused, leaving 15 arms from arm1 on; the
    // seventeenth attempt does not fill the gap. 64 letters are still accepted.
    const Case cases[] = {
        {attempts_of(20), 16, "arm0"},
        {attempts_of(20, 65), 15, "arm1"},
        {attempts_of(3, 64), 3, std::string(64, 'c')},
        {mixed, 1, "max"},
    };
    for (const Case& c : cases) {
        wb = test::fresh_workbench();
        wb->scenes.view_mode = Mode::Live;
        // Read from the workbench just created, since a message with another scene generation
        // would be dropped.
        const auto gen = wb->scenes.scene_a.scene_generation;
        test::apply_all(*wb, {msg::RunLoaded{gen, msg::LoadedRun{"0123456789abcdef", "paired_simulation",
                                                                 Json{{"attempts", c.attempts}}}}},
                        hooks);
        ASSERT_EQ(wb->scenes.scene_a.arms.size(), c.arms);
        EXPECT_EQ(wb->scenes.scene_a.arms[0].control, c.first);
        // The label shows the first eight characters of the sixteen-character id, while run_job_id
        // keeps all of it.
        EXPECT_EQ(wb->scenes.scene_a.run_label, "Paired simulation · 01234567");
        EXPECT_EQ(wb->scenes.scene_a.run_job_id, "0123456789abcdef");
        EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    }
}

TEST_F(ApplyStep, RunLoadedLabelKeepsShortOrSplitIds) {
    // Ids of up to eight bytes are shown whole. In the third one the two-byte character takes the
    // eighth and ninth bytes, so a cut after eight would split it and leave invalid UTF-8; the
    // whole id is shown instead.
    for (const auto& [id, shown] : std::vector<std::pair<std::string, std::string>>{
             {"abc", "abc"}, {"abcdefgh", "abcdefgh"}, {"abcdefg\xC3\xA9xyz", "abcdefg\xC3\xA9xyz"}}) {
        wb = test::fresh_workbench();
        // No run description comes with this job, which must read as "no recording" and not as a
        // failure.
        test::apply_all(*wb, {msg::RunLoaded{wb->scenes.scene_a.scene_generation, msg::LoadedRun{id, "canonical_gate", std::nullopt}}},
                        hooks);
        EXPECT_EQ(wb->scenes.scene_a.run_label, "Canonical gate · " + shown);
        EXPECT_EQ(wb->scenes.scene_a.status.text, "no recording: this job kept no simulation attempt");
        EXPECT_EQ(wb->scenes.scene_a.status.phase, ScenePhase::NoRecording);
    }
}

TEST_F(ApplyStep, RunLoadedOfAnotherSceneGenerationIsDropped) {
    wb->scenes.view_mode = Mode::Live;
    // One generation off is enough. Neither the error text nor the switch to Replay may get
    // through.
    test::apply_all(*wb, {msg::RunLoaded{wb->scenes.scene_a.scene_generation + 1, Shown("boom")}}, hooks);
    EXPECT_EQ(wb->scenes.view_mode, Mode::Live);
    EXPECT_NE(wb->scenes.scene_a.status.text, "failed: boom");
}

TEST_F(ApplyStep, FailedRunLoadedStillSwitchesToReplay) {
    wb->scenes.view_mode = Mode::Compare;
    set_scene_selection(wb->scenes.scene_b, std::string("b"), "B", {SceneArm{"x", 1}}, at().now);
    // The payload is an error text in place of a loaded run. It marks side A as failed and still
    // leaves Compare, but side B keeps its selection.
    test::apply_all(*wb, {msg::RunLoaded{wb->scenes.scene_a.scene_generation, Shown("job.get timed out")}}, hooks);
    EXPECT_EQ(wb->scenes.scene_a.status.text, "failed: job.get timed out");
    EXPECT_EQ(wb->scenes.scene_a.status.phase, ScenePhase::Failed);
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    EXPECT_EQ(wb->scenes.scene_b.run_job_id, "b");
}

TEST_F(ApplyStep, LiveEventsReachTheWatchWithTheWallClock) {
    // The view comes first in the batch because it points the live watch at j1; the event after it
    // is for that same job.
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Running, Ownership::Owned, true},
                          msg::LiveEvent{"j1", 4, "progress", std::nullopt}},
                    hooks, at(2.0));
    ASSERT_EQ(wb->job.live_watch.events.size(), 1u);
    EXPECT_EQ(wb->job.live_watch.events[0].sequence, 4u);
}

// --- plain texts, workspace, job view, event lines --------------------------------------------

TEST_F(ApplyStep, PlainTextKindsReplaceTheirMember) {
    test::apply_all(*wb, {msg::connected(), msg::EvidencePageText{"{}"},
                          msg::JobPhase{JobPhase::Submitting}, msg::StatusLine{"s"}, msg::HistoryError{"History page unavailable: x"},
                          msg::EvidenceLines{{"a", "b"}}},
                    hooks);
    EXPECT_EQ(wb->connection.label, "connected · local service");
    EXPECT_EQ(wb->connection.evidence_page_text, "{}");
    EXPECT_EQ(job_phase_text(wb->job.phase), "submitting");
    EXPECT_EQ(wb->connection.status_line.text(), "s");
    EXPECT_EQ(wb->runs.history_status, "History page unavailable: x");
    EXPECT_FALSE(wb->runs.history_loading);
    EXPECT_EQ(wb->connection.evidence_lines, (std::vector<Shown>{"a", "b"}));
}

TEST_F(ApplyStep, CachesLoadedReplacesBothStatesEvenWithNothing) {
    wb->workflow.pending_state = Pending{"slice", "s", "e", "a", "k", std::nullopt, std::nullopt};
    // An absent pending state is a value here, not "no news": it must clear the one set above,
    // while the other half of the same message is stored.
    test::apply_all(*wb, {msg::CachesLoaded{std::nullopt, new_workflow_cache("slice", "s", "e", "candidate-1")}}, hooks);
    EXPECT_FALSE(wb->workflow.pending_state);
    ASSERT_TRUE(wb->workflow.state);
    EXPECT_EQ(wb->workflow.state->create_key, "candidate-1");
}

TEST_F(ApplyStep, HistoryPagesGoThroughTheRunsListSteps) {
    JobPage page;
    page.jobs.resize(2);
    // Both messages take the same two steps, merge and then auto-load. They differ in the merge: a
    // further page is appended, a refresh replaces the list.
    test::apply_all(*wb, {msg::HistoryPage{page}, msg::HistoryRefreshed{page}}, hooks);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"merge_runs_page append 2", "auto_load_run",
                                                     "merge_runs_page replace 2", "auto_load_run"}));
}

// Fills each part of a review that a change of workspace may hide, so a test can see what was
// cleared. The candidate's hashes s1 and e1 agree with the default test workspace; with others,
// opening the same workspace again would already count as a change.
void give_review_state(Workbench& wb) {
    wb.connection.workspace = test::workspace();
    Candidate c;
    c.candidate_id = "c1";
    c.source_hash = "s1";
    c.environment_hash = "e1";
    wb.workflow.current_candidate = c;
    wb.workflow.current_proposal = Proposal{};
    wb.workflow.current_approval = Approval{};
    wb.workflow.current_commit = CandidateCommit{};
    wb.workflow.simulation_plan = SimulationPlan{};
    wb.workflow.plan_json_lines = {"{"};
    wb.workflow.canonical_approval = SimulationApproval{};
    wb.workflow.paired_approval = SimulationApproval{};
    wb.workflow.canonical_gate_ok = true;
    wb.workflow.focused_check_passed = true;
    test::type_review_inputs(wb.workflow);
}

TEST_F(ApplyStep, WorkspaceOpenedWithTheSameIdentityKeepsTheReview) {
    give_review_state(*wb);
    // Same identity as the stored workspace, so approvals, gate result and half-typed input all
    // have to survive the reopening.
    test::apply_all(*wb, {msg::WorkspaceOpened{test::workspace("s1", "e1")}}, hooks);
    EXPECT_TRUE(wb->workflow.current_candidate && wb->workflow.current_approval && wb->workflow.paired_approval);
    EXPECT_TRUE(wb->workflow.canonical_gate_ok);
    EXPECT_EQ(wb->workflow.status, "No candidate created; service editing is explicit");
    EXPECT_EQ(wb->workflow.editor_input.text, "typed");
    EXPECT_FALSE(test::review_inputs_empty(wb->workflow));
    EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(ApplyStep, WorkspaceOpenedWithAnotherIdentityHidesTheReview) {
    // Each workspace differs from the stored one in a single argument, which shows that any one of
    // the three is enough to hide the review.
    for (const Workspace& next : {test::workspace("s2", "e1"), test::workspace("s1", "e2"), test::workspace("s1", "e1", "other")}) {
        wb = test::fresh_workbench();
        give_review_state(*wb);
        test::apply_all(*wb, {msg::WorkspaceOpened{next}}, hooks);
        EXPECT_FALSE(wb->workflow.current_candidate || wb->workflow.current_proposal || wb->workflow.current_approval || wb->workflow.current_commit ||
                     wb->workflow.simulation_plan || wb->workflow.canonical_approval || wb->workflow.paired_approval);
        EXPECT_TRUE(wb->workflow.plan_json_lines.empty());
        EXPECT_FALSE(wb->workflow.canonical_gate_ok || wb->workflow.focused_check_passed);
        EXPECT_EQ(wb->workflow.editor_input.text, "");
        EXPECT_TRUE(test::review_inputs_empty(wb->workflow));
        EXPECT_EQ(wb->workflow.status,
                  "Workspace identity changed; prior review authority hidden, saved keys retained for investigation");
        EXPECT_EQ(wb->connection.workspace, next);
    }
}

TEST_F(ApplyStep, WorkspaceOpenedChecksTheCandidateWithoutAStoredWorkspace) {
    give_review_state(*wb);
    // With no stored workspace to compare against, the candidate's own hashes decide: s9 against
    // its s1 hides the review although the environment hash still agrees.
    wb->connection.workspace.reset();
    test::apply_all(*wb, {msg::WorkspaceOpened{test::workspace("s9", "e1")}}, hooks);
    EXPECT_FALSE(wb->workflow.current_candidate);
}

TEST_F(ApplyStep, WorkspaceOpenedStartsTheDiagnosticReadInReadOnlyInspection) {
    const std::map<std::string, std::string> vars{{"QUORVELIN_INSPECT_PANE", "diagnostic"}};
    wb = test::fresh_workbench(true, vars);
    // Opened twice on purpose: the diagnostic read starts at each opening, not just at the first.
    test::apply_all(*wb, {msg::WorkspaceOpened{test::workspace()}, msg::WorkspaceOpened{test::workspace()}}, hooks);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"verify_retained_diagnostic", "verify_retained_diagnostic"}));
    // The hooks outlive the replaced workbench, so the two earlier calls must go before the second
    // half can expect none.
    hooks.calls.clear();
    wb = test::fresh_workbench(false, vars);
    test::apply_all(*wb, {msg::WorkspaceOpened{test::workspace()}}, hooks);
    EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(ApplyStep, JobViewOfTheCurrentJobKeepsItsView) {
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Running, Ownership::Owned, true}, msg::JobIdentityLine{"j1", "identity"},
                          msg::ServiceEventLine{"e1"}, msg::JobResult{"j1", Json{{"check", "focused_check"}}}},
                    hooks);
    const auto attempt_generation = wb->panes.attempt_generation;
    // The same job id with a new phase. Only the phase and the right to cancel follow the message;
    // identity, log, result and attempt generation stay, and no previous job is noted because none
    // was left.
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Collecting, Ownership::Owned, false}}, hooks);
    EXPECT_EQ(wb->job.identity_line, "identity");
    EXPECT_EQ(wb->job.service_log_lines, std::vector<Shown>{"e1"});
    EXPECT_TRUE(wb->job.selected_result);
    EXPECT_EQ(wb->panes.attempt_generation, attempt_generation);
    EXPECT_EQ(job_phase_text(wb->job.phase), "collecting");
    EXPECT_FALSE(wb->job.can_cancel);
    EXPECT_TRUE(wb->runs.selected_job_line.empty());
}

TEST_F(ApplyStep, JobViewOfAnotherJobResetsTheViewAndRemembersThePreviousJob) {
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Running, Ownership::Owned, true}, msg::JobIdentityLine{"j1", "identity one"},
                          msg::ServiceEventLine{"e1"}},
                    hooks);
    wb->job.result_text = "summary one";
    wb->panes.selected_attempt = 2;
    wb->panes.arm_evidence_lines = {"x"};
    wb->panes.arm_evidence_offset = 10;
    wb->panes.selected_artifact_ref = "ref";
    wb->workflow.canonical_gate_ok = true;
    wb->workflow.focused_check_passed = true;
    wb->job.workspace = test::workspace();
    wb->job.evicted_line_count = 500;
    const auto attempt_generation = wb->panes.attempt_generation;
    const auto artifact_generation = wb->panes.artifact_generation;
    test::apply_all(*wb, {msg::JobView{"j2", JobPhase::Accepted, JobOwnership::parse("observed"), false}}, hooks);
    // The line for the job being left is put together from its id, identity and result text, so it
    // has to be built before the reset overwrites them with the placeholders checked below.
    EXPECT_EQ(wb->runs.selected_job_line, "job j1 · identity one · summary one");
    EXPECT_EQ(wb->job.result_text, "Awaiting this job's result");
    EXPECT_EQ(wb->job.identity_line, "identity pending service read");
    EXPECT_TRUE(wb->job.service_log_lines.empty());
    EXPECT_EQ(wb->job.evicted_line_count, 0u);
    EXPECT_EQ(wb->panes.selected_attempt, 0u);
    EXPECT_TRUE(wb->panes.arm_evidence_lines.empty());
    EXPECT_FALSE(wb->panes.arm_evidence_offset || wb->panes.selected_artifact_ref || wb->job.workspace || wb->job.selected_result);
    EXPECT_EQ(wb->panes.attempt_generation, attempt_generation + 1);
    EXPECT_EQ(wb->panes.artifact_generation, artifact_generation + 1);
    // The focused check belongs to the job's view and goes with it, whereas the canonical gate's
    // result must outlast a change of job.
    EXPECT_FALSE(wb->workflow.focused_check_passed);
    EXPECT_TRUE(wb->workflow.canonical_gate_ok);
    EXPECT_EQ(wb->job.current_job_id, "j2");
    EXPECT_EQ(wb->job.ownership.text(), "observed");
    EXPECT_EQ(wb->job.live_watch.job_id, "j2");
    EXPECT_TRUE(wb->job.view_loaded);
}

TEST_F(ApplyStep, JobViewWithATerminalPhaseEndsLiveMode) {
    wb->scenes.view_mode = Mode::Live;
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Succeeded, Ownership::Owned, false}}, hooks);
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    // A terminal phase seen in Live does three things: it leaves for Replay, says how the run
    // ended and asks for its scene. With no result stored, the workflow status is made from the
    // phase alone.
    EXPECT_EQ(wb->connection.status_line.text(), "The run ended (succeeded); its recording opens in Replay when one was kept.");
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"load_run_scene j1"});
    EXPECT_EQ(wb->workflow.status, "Service job · Succeeded · terminal result unavailable");

    hooks.calls.clear();
    // The same message on a workbench already in Replay: no status line and no scene load.
    wb = test::fresh_workbench();
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Succeeded, Ownership::Owned, false}}, hooks);
    EXPECT_EQ(wb->scenes.view_mode, Mode::Replay);
    EXPECT_TRUE(wb->connection.status_line.text().empty());
    EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(ApplyStep, JobViewWorkflowStatusFollowsTheStoredResult) {
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Running, Ownership::Owned, true},
                          msg::JobResult{"j1", Json{{"check", "focused_check"}, {"outcome", "fail"}}}},
                    hooks);
    // Evaluating is still an active phase, so this text must stay. Failed is terminal and rewrites
    // it from the stored result, where check "focused_check" and outcome "fail" read "Focused
    // check · Fail". Reconnecting then leaves that as it is.
    wb->workflow.status.say("kept while active");
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Evaluating, Ownership::Owned, true}}, hooks);
    EXPECT_EQ(wb->workflow.status, "kept while active");
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Failed, Ownership::Owned, false}}, hooks);
    EXPECT_EQ(wb->workflow.status, "Focused check · Fail");
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Reconnecting, Ownership::Uncertain, false}}, hooks);
    EXPECT_EQ(wb->workflow.status, "Focused check · Fail");
}

TEST_F(ApplyStep, IdentityAndWorkspaceOnlyForTheCurrentJob) {
    // With no current job even a matching pair of messages has nothing to belong to, so both are
    // dropped.
    test::apply_all(*wb, {msg::JobIdentityLine{"j1", "no current job"}, msg::JobWorkspace{"j1", test::workspace()}}, hooks);
    EXPECT_EQ(wb->job.identity_line, "no job identity");
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Running, Ownership::Owned, true}, msg::JobIdentityLine{"j2", "other"},
                          msg::JobWorkspace{"j2", test::workspace()}},
                    hooks);
    EXPECT_EQ(wb->job.identity_line, "identity pending service read");
    EXPECT_FALSE(wb->job.workspace);
    test::apply_all(*wb, {msg::JobIdentityLine{"j1", "mine"}, msg::JobWorkspace{"j1", test::workspace()}}, hooks);
    EXPECT_EQ(wb->job.identity_line, "mine");
    EXPECT_EQ(wb->job.workspace, test::workspace());
}

TEST_F(ApplyStep, ServiceLogEvictsFiveHundredAtATime) {
    wb->job.service_log_lines.assign(999, "old");
    test::apply_all(*wb, {msg::ServiceEventLine{"new"}}, hooks);
    EXPECT_EQ(wb->job.service_log_lines.size(), 1000u);
    EXPECT_EQ(wb->job.evicted_line_count, 0u);
    test::apply_all(*wb, {msg::ServiceEventLine{"newest"}}, hooks);
    EXPECT_EQ(wb->job.service_log_lines.size(), 501u);
    EXPECT_EQ(wb->job.evicted_line_count, 500u);
    EXPECT_EQ(wb->job.service_log_lines[498], "old");
    EXPECT_EQ(wb->job.service_log_lines[499], "new");
    EXPECT_EQ(wb->job.service_log_lines[500], "newest");
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

TEST(PumpCycle, EndsWhenTheWorkbenchIsGoneOrTheQueuePoisoned) {
    test::RecordingHooks hooks;
    auto wb = test::fresh_workbench();
    // A handle of its own keeps the queue usable whatever happens to the workbench; the second
    // half below depends on this.
    auto queue = wb->handles.message_queue;
    post_message(*queue, *wb->handles.generation, 0, msg::StatusLine{"hello"});
    const std::weak_ptr<Workbench> weak = wb;
    auto out = pump_cycle(*queue, weak, hooks, test::at());
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->render);
    EXPECT_EQ(wb->connection.status_line.text(), "hello");
    // An empty queue is no reason to stop: the cycle still returns an outcome.
    EXPECT_TRUE(pump_cycle(*queue, weak, hooks, test::at()));

    // The workbench is still alive here, so the poisoned queue alone must end the pump.
    poison_for_test(*queue);
    EXPECT_FALSE(pump_cycle(*queue, weak, hooks, test::at()));

    auto other = test::fresh_workbench();
    const std::weak_ptr<Workbench> gone = other;
    auto other_queue = other->handles.message_queue;
    // Drops the workbench while its queue lives on. The message is still taken off the queue,
    // leaving it empty, but with nobody to apply it to the cycle reports the end.
    other.reset();
    post_message_ungated(*other_queue, msg::DemoStep{1, 1});
    EXPECT_FALSE(pump_cycle(*other_queue, gone, hooks, test::at()));
    EXPECT_EQ(other_queue->size(), 0u);
}

// What a job runs comes with the service's read of it, stays while a read says nothing of it,
// and goes with the job.
TEST_F(ApplyStep, TheJobsOperationComesWithItsViewAndGoesWithTheJob) {
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Running, Ownership::Owned, true, "focused_check"}}, hooks);
    EXPECT_EQ(wb->job.operation, "focused_check");
    // This read of the same job names no operation, so the known one stays. The next message names
    // none either, but for j2, and there the old job's operation must not carry over.
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Reconnecting, Ownership::Uncertain, false}}, hooks);
    EXPECT_EQ(wb->job.operation, "focused_check");
    test::apply_all(*wb, {msg::JobView{"j2", JobPhase::Unavailable, Ownership::Unreported, false}}, hooks);
    EXPECT_EQ(wb->job.operation, "");
    test::apply_all(*wb, {msg::JobView{"j2", JobPhase::Accepted, Ownership::Owned, false, "paired_simulation"}}, hooks);
    EXPECT_EQ(wb->job.operation, "paired_simulation");
}

}  // namespace
}  // namespace lw
