/*
 * Follows reads from a launch or click to the text a pane shows, and checks the smaller pieces
 * they are built on. The launch tests script a service, build a Workbench on it and hand launches
 * to a RecordingHost, which records worker bodies until the test runs them. That gap lets a test
 * look at progress texts, or move the view's generation, before an answer exists. Running the
 * bodies queues messages, and pumping or ticking applies them to the Workbench, so expectations on
 * answers must come after both steps. The remaining tests call the demo stream worker, the
 * generation and flag helpers, the error wording and the refresh pass directly.
 */
#include <gtest/gtest.h>

#include <future>

#include "workflow/click_listeners.hpp"
#include "core/refresh_pass.hpp"
#include "workflow/launch.hpp"
#include "workflow/read_workers.hpp"
#include "shown_texts.hpp"
#include "workflow_test_util.hpp"

namespace lw {
namespace {

using test::Reply;
using namespace std::chrono_literals;
namespace fx = test::fixtures;

// Attempt 0 can be read, while attempt 1 has a seed that is refused. The references hold one text
// and one number, so a test can ask for a listed reference, an unlisted one, or a number spelled
// as text.
Json result_with_attempts() {
    return Json{{"check", "paired_simulation"},
                {"attempts", Json::array({Json{{"control", "baseline"}, {"seed", 7}},
                                          Json{{"control", "faulty"}, {"seed", -1}}})},
                {"artifact_refs", Json::array({"ev1", 3})}};
}

// A Workbench connected to `svc` and showing job 0a1b with a result, ready for every read.
std::shared_ptr<Workbench> showing_job(const test::ScriptedService& svc) {
    auto wb = test::workbench_for(svc);
    wb->connection.workspace = test::fixture_workspace();
    wb->job.current_job_id = "0a1b";
    wb->job.selected_result = result_with_attempts();
    // Without a cursor load_history_page refuses to start, so the fixture has to carry one.
    wb->runs.next_cursor = "c2";
    return wb;
}

// Starts the four gated reads and the run loading at once.
void start_every_read(Workbench& wb, Host& host) {
    launch(read_attempt_artifact, wb, host, ArtifactKind::Log, 0);
    launch(read_artifact_metadata, wb, host, "ev1");
    launch(load_history_page, wb, host);
    // This read goes through the click dispatcher rather than launch, so the pane switch that
    // comes with the click is covered too.
    dispatch_click(wb, host, "retained-diagnostic");
    launch(load_run_scene, wb, host, "0a1b");
}

// With a start position of 0, rfind can match at index 0 alone, which makes this a prefix test
// that does not search the rest of the text.
bool starts_with(const Shown& text, const std::string& prefix) { return text.str().rfind(prefix, 0) == 0; }

// Looks at the same Workbench twice: first with the bodies recorded but not run, when progress
// texts must already stand, then after the workers ran and one pump applied their answers.
TEST(ReadLaunchers, ProgressAndInputs) {
    test::ScriptedService svc;
    fx::answer_everything(svc);
    auto wb = showing_job(svc);
    test::RecordingHost host;
    start_every_read(*wb, host);
    // The label is the control and seed of attempt 0 in result_with_attempts, baseline and 7.
    EXPECT_EQ(test::texts(wb->panes.arm_evidence_lines), std::vector<std::string>{"Reading log for baseline/7…"});
    EXPECT_EQ(wb->panes.arm_artifact_kind, ArtifactKind::Log);
    EXPECT_EQ(wb->panes.artifact_metadata_text, "Reading metadata for ev1…");
    EXPECT_EQ(wb->panes.selected_artifact_ref, "ev1");
    EXPECT_TRUE(wb->runs.history_loading);
    EXPECT_EQ(test::texts(wb->panes.diagnostic_lines), std::vector<std::string>{"Verifying pinned retained diagnostic…"});
    EXPECT_EQ(wb->panes.pane, Pane::RetainedDiagnostic);
    EXPECT_EQ(wb->scenes.scene_a.status.text, "loading run");
    EXPECT_EQ(wb->scenes.scene_a.status.phase, ScenePhase::LoadingRun);
    EXPECT_EQ(wb->scenes.scene_a.run_label, "Loading run…");
    EXPECT_EQ(host.bodies.size(), 5u);
    EXPECT_EQ(host.renders, 4);  // load_run_scene renders nothing itself
    // Reads must leave the flag for mutations alone, or reading would block a submission.
    EXPECT_FALSE(wb->handles.mutation_busy->load());

    // Up to here no worker has run, so everything checked above was set by the launches
    // themselves.
    host.run_workers_on_threads();
    EXPECT_EQ(test::operations(svc).size(), 5u);
    LauncherApplyHooks hooks(host);
    test::pump_once(*wb, hooks);
    // The read began at offset 0 and the scripted answer is complete after 5 bytes, hence the
    // range 0..5 of 5.
    EXPECT_EQ(wb->panes.arm_evidence_lines.front(),
              "baseline / 7 · log · integrity verified · bytes 0..5 of 5");
    EXPECT_EQ(wb->panes.artifact_metadata_text,
              "ev1 · referenced by selected job 0a1b · state verified · SHA aa · 10 bytes · assurance local · path "
              "/evidence/ev1");
    EXPECT_FALSE(wb->runs.history_loading);
    EXPECT_EQ(wb->panes.diagnostic_lines.front(),
              "RETAINED OFFLINE DIAGNOSTIC · incomplete · not a current job or repair proof");
    EXPECT_EQ(wb->scenes.scene_a.run_job_id, "0a1b");
}

// Each case spoils one precondition of a Workbench that is otherwise ready, then launches. A
// refusal must leave no trace: no render, no worker, no changed text and no moved generation.
TEST(ReadLaunchers, SilentRefusals) {
    test::ScriptedService svc;
    struct Case {
        std::string name;
        std::function<void(Workbench&)> setup;
        std::function<void(Workbench&, Host&)> launch;
    };
    const auto proof = [](Workbench& w, Host& h) { launch(read_attempt_artifact, w, h, ArtifactKind::Proof, 0); };
    const auto metadata = [](Workbench& w, Host& h) { launch(read_artifact_metadata, w, h, "ev1"); };
    const auto history = [](Workbench& w, Host& h) { launch(load_history_page, w, h); };
    // The limits behind the cases: the result has two attempts, so index 2 is the first one past
    // the end. The seed 4294967296 is one more than the largest unsigned 32-bit value, 4294967295.
    // The reference list holds the number 3, which must not match the text "3".
    const std::vector<Case> cases{
        {"proof without job", [](Workbench& w) { w.job.current_job_id.reset(); }, proof},
        {"proof without result", [](Workbench& w) { w.job.selected_result.reset(); }, proof},
        {"proof without attempts", [](Workbench& w) { w.job.selected_result = Json{{"attempts", 3}}; }, proof},
        {"proof past the attempts", [](Workbench& w) { w.panes.selected_attempt = 2; }, proof},
        {"proof with seed -1", [](Workbench& w) { w.panes.selected_attempt = 1; }, proof},
        {"proof with seed 2^32",
         [](Workbench& w) { (*w.job.selected_result)["attempts"][0]["seed"] = 4294967296ull; }, proof},
        {"proof with a control that is no text",
         [](Workbench& w) { (*w.job.selected_result)["attempts"][0]["control"] = 1; }, proof},
        {"metadata of an unlisted reference", [](Workbench&) {},
         [](Workbench& w, Host& h) { launch(read_artifact_metadata, w, h, "ev9"); }},
        {"metadata of a number", [](Workbench&) {}, [](Workbench& w, Host& h) { launch(read_artifact_metadata, w, h, "3"); }},
        {"metadata without job", [](Workbench& w) { w.job.current_job_id.reset(); }, metadata},
        {"history while loading", [](Workbench& w) { w.runs.history_loading = true; }, history},
        {"history without cursor", [](Workbench& w) { w.runs.next_cursor.reset(); }, history},
        {"demo still streaming",
         [](Workbench& w) {
             // The stream is at stage 2 and its running value is not zero, so a second start is
             // refused. At stage 6 a start is accepted even with a running value set, see
             // AcceptsANewStreamAtStageSix.
             w.panes.demo_started = true;
             w.panes.demo_stage = 2;
             w.handles.demo_running->store(4);
         },
         [](Workbench& w, Host& h) { start_demo_stream(w.handles, w.panes, h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Workbench for each case keeps one case's damage out of the next.
        auto wb = showing_job(svc);
        c.setup(*wb);
        // These copies are taken after the setup, so that the comparison below sees the launch's
        // effect and not the setup's.
        const auto lines = wb->panes.arm_evidence_lines;
        const auto text = wb->panes.artifact_metadata_text;
        const auto attempt = wb->panes.attempt_generation;
        const auto artifact = wb->panes.artifact_generation;
        test::RecordingHost host;
        c.launch(*wb, host);
        EXPECT_EQ(host.renders, 0);
        EXPECT_TRUE(host.bodies.empty());
        EXPECT_EQ(wb->panes.arm_evidence_lines, lines);
        EXPECT_EQ(wb->panes.artifact_metadata_text, text);
        EXPECT_EQ(wb->panes.attempt_generation, attempt);
        EXPECT_EQ(wb->panes.artifact_generation, artifact);
    }
}

// Unlike the silent refusals, a click on the diagnostic without a workspace answers the user: the
// pane changes and says what to do first, yet no worker is started.
TEST(ReadLaunchers, DiagnosticWithoutWorkspaceStillSwitchesThePane) {
    test::ScriptedService svc;
    auto wb = showing_job(svc);
    wb->connection.workspace.reset();
    test::RecordingHost host;
    dispatch_click(*wb, host, "retained-diagnostic");
    EXPECT_EQ(wb->panes.pane, Pane::RetainedDiagnostic);
    EXPECT_EQ(test::texts(wb->panes.diagnostic_lines),
              std::vector<std::string>{"Connect to a configured workspace before reading its pinned diagnostic"});
    EXPECT_EQ(wb->panes.diagnostic_generation, 1u);
    // One render is due because the pane and its lines changed, although nothing will be read.
    EXPECT_EQ(host.renders, 1);
    EXPECT_TRUE(host.bodies.empty());
}

// An offset above zero marks a continuation. The lines already read must stay while the next chunk
// is on its way, where a read from offset 0 would replace them with its progress text.
TEST(ReadLaunchers, ContinuationKeepsTheLinesAndReusesTheKind) {
    test::ScriptedService svc;
    fx::answer_everything(svc);
    auto wb = showing_job(svc);
    wb->panes.arm_evidence_lines = {"chunk one"};
    wb->panes.arm_evidence_offset = 8192;
    wb->panes.arm_artifact_kind = ArtifactKind::Verdict;
    test::RecordingHost host;
    launch(read_attempt_artifact, *wb, host, ArtifactKind::Verdict, 8192);
    EXPECT_EQ(test::texts(wb->panes.arm_evidence_lines), std::vector<std::string>{"chunk one"});
    EXPECT_EQ(wb->panes.arm_evidence_offset, 8192u);
    host.run_workers();
    // The request shows what the launch passed on: the kind and the offset as given, plus a limit
    // of 8192. The chunk asked for therefore begins where the first 8192 bytes ended and runs to
    // byte 16384 at most.
    const auto payload = svc.requests().at(0).value["payload"];
    EXPECT_EQ(payload["artifact"], "verdict");
    EXPECT_EQ(payload["offset"], 8192);
    EXPECT_EQ(payload["limit"], 8192);
}

// Every read at once against a service that fails each request in the same way: each ends in
// its own failure text and nothing stays loading.
void expect_failures(const Reply& fault) {
    test::ScriptedService svc;
    for (const char* op : {"job.inspect", "evidence.open", "job.list", "diagnostic.summary", "job.get",
                           "job.scene/summary"})
        svc.answer(op, fault);
    auto wb = showing_job(svc);
    test::RecordingHost host;
    start_every_read(*wb, host);
    // A sixth worker, for preparing a scene on side B, is handed to the host without a launcher.
    // Its link and scene generation are captured here, when the body is made, and not when it
    // runs. It names the same control and seed as attempt 0.
    host.start_worker([link = worker_link(wb->handles, wb->connection), generation = wb->scenes.scene_a.scene_generation] {
        scene_worker(link, SideRequest{PrepareRequest{"0a1b", "baseline", generation, 7}, ArmSide::B});
    });
    // On threads the waits for a silent service can overlap instead of adding up, which would be 6
    // × 4 s for the time-out case if each worker waited the full silence in turn.
    host.run_workers_on_threads();
    LauncherApplyHooks hooks(host);
    // The batch is taken by hand instead of pumped, because the prepared scene's answer is looked
    // at in the message itself before tick consumes the batch.
    auto batch = test::taken(*wb);
    // Six bodies must give six messages even when all of them fail. A worker that ended without
    // posting would leave its loading state standing.
    ASSERT_EQ(batch.size(), 6u);
    for (const auto& e : batch) {
        if (const auto* p = std::get_if<msg::ScenePrepared>(&e.message)) {
            // The answer is a variant, and std::get throws unless it holds the failure text, so a
            // prepared scene in its place fails the test as well.
            EXPECT_FALSE(std::get<Shown>(p->answer).empty());
        }
    }
    tick(*wb, std::move(batch), tick_time_now(), hooks);

    EXPECT_TRUE(starts_with(wb->connection.status_line.text(), "log read unavailable for baseline/7: ")) << wb->connection.status_line.text();
    // The prefix alone is not enough: a reason has to follow it.
    EXPECT_GT(wb->connection.status_line.text().size(), std::string("log read unavailable for baseline/7: ").size());
    // The evidence pane and the status line carry the same failure text, and the progress line is
    // replaced rather than added to.
    EXPECT_EQ(test::texts(wb->panes.arm_evidence_lines), std::vector<std::string>{wb->connection.status_line.text().str()});
    // A failed read leaves no offset, so there is no position to continue from.
    EXPECT_FALSE(wb->panes.arm_evidence_offset);
    EXPECT_TRUE(starts_with(wb->panes.artifact_metadata_text, "Artifact ev1 unavailable: ")) << wb->panes.artifact_metadata_text;
    EXPECT_TRUE(starts_with(wb->runs.history_status, "History page unavailable: ")) << wb->runs.history_status;
    EXPECT_FALSE(wb->runs.history_loading);
    ASSERT_EQ(wb->panes.diagnostic_lines.size(), 1u);
    EXPECT_TRUE(starts_with(wb->panes.diagnostic_lines[0], "Pinned retained diagnostic unavailable: "));
    EXPECT_TRUE(starts_with(wb->scenes.scene_a.status.text, "failed: ")) << wb->scenes.scene_a.status.text;
    EXPECT_EQ(wb->scenes.scene_a.status.phase, ScenePhase::Failed);
}

// The faults differ in how far the exchange gets: a reset connection, an answer held back for 4
// seconds, JSON that stops after its first member, and a well-formed refusal with a code and a
// message.
TEST(ReadWorkerFaults, Reset) { expect_failures(Reply::reset()); }
TEST(ReadWorkerFaults, TimeOut) { expect_failures(Reply::silence(4000ms)); }
TEST(ReadWorkerFaults, MalformedAnswer) { expect_failures(Reply::body("{\"protocol_version\":1,")); }
TEST(ReadWorkerFaults, Refusal) { expect_failures(Reply::refuse("unavailable", "down")); }

// A run the service refuses to load shows the refusal once: the worker displays the service's
// words, and the scene's status puts the program's words around them as they are (its isolate
// and its tab's marker, not the markers of those).
TEST(ReadWorkerFaults, ARunThatFailsToLoadShowsTheRefusalOnce) {
    const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", fsi = "\xe2\x81\xa8", pdi = "\xe2\x81\xa9";
    test::ScriptedService svc;
    // The right-to-left text calls for an isolate and the tab for a visible marker. Escaping the
    // worker's text a second time would change both, which is what the exact comparison below
    // detects.
    svc.answer("job.get", Reply::refuse("not_found", "no run " + hebrew + "\t"));
    auto wb = showing_job(svc);
    test::RecordingHost host;
    launch(load_run_scene, *wb, host, "0a1b");
    host.run_workers();
    LauncherApplyHooks hooks(host);
    tick(*wb, test::taken(*wb), tick_time_now(), hooks);
    EXPECT_EQ(wb->scenes.scene_a.status.phase, ScenePhase::Failed);
    // One isolate pair surrounds the code, the message and the tab's marker together, while the
    // program's own "failed: " stays outside it.
    EXPECT_EQ(wb->scenes.scene_a.status.text, "failed: " + fsi + "not_found: no run " + hebrew + "⟨U+0009⟩" + pdi);
}

// The client source itself fails, so the workers have no service to ask. They must still post a
// failure, and its words reach the panes behind each read's own prefix.
TEST(ReadWorkerFaults, ClientThatCannotBeBuilt) {
    test::ScriptedService svc;
    auto wb = showing_job(svc);
    wb->connection.client_source = [] {
        return Result<ServiceClient>(ClientError::make(ErrorKind::not_found, "QUORVELIN_SOCKET or XDG_RUNTIME_DIR required"));
    };
    test::RecordingHost host;
    start_every_read(*wb, host);
    host.run_workers();
    LauncherApplyHooks hooks(host);
    test::pump_once(*wb, hooks);
    EXPECT_EQ(wb->panes.artifact_metadata_text, "Artifact ev1 unavailable: QUORVELIN_SOCKET or XDG_RUNTIME_DIR required");
    EXPECT_EQ(wb->runs.history_status, "History page unavailable: QUORVELIN_SOCKET or XDG_RUNTIME_DIR required");
    EXPECT_EQ(test::texts(wb->panes.diagnostic_lines), std::vector<std::string>{
                                        "Pinned retained diagnostic unavailable: QUORVELIN_SOCKET or XDG_RUNTIME_DIR required"});
    // The service saw no request, so the texts above can come from the client source alone.
    EXPECT_TRUE(svc.requests().empty());
}

// A submission moves the generation while every read is on its way: the answers are dropped,
// and so is every loading state they left.
TEST(DroppedReads, MovedGenerationTakesTheProgressBack) {
    test::ScriptedService svc;
    fx::answer_everything(svc);
    auto wb = showing_job(svc);
    test::RecordingHost host;
    start_every_read(*wb, host);
    wb->handles.generation->fetch_add(1);  // a submitting worker takes the view over
    host.run_workers();
    LauncherApplyHooks hooks(host);
    test::pump_once(*wb, hooks);
    // The dropped answer can no longer clear this flag, so the pump has to do it. Left set, it
    // would refuse each later history load.
    EXPECT_FALSE(wb->runs.history_loading);
    EXPECT_EQ(wb->panes.artifact_metadata_text, "Select a current-job artifact reference to inspect service metadata");
    EXPECT_FALSE(wb->panes.selected_artifact_ref);
    EXPECT_TRUE(wb->panes.arm_evidence_lines.empty());
    EXPECT_EQ(test::texts(wb->panes.diagnostic_lines), std::vector<std::string>{"Select Retained diagnostic to verify its pinned evidence"});
    EXPECT_EQ(wb->scenes.scene_a.run_job_id, "0a1b");  // untagged run answers still arrive

    // "Load more runs" works again.
    launch(load_history_page, *wb, host);
    // run_workers has emptied the recorded bodies, so a count of one means this launch was
    // accepted.
    EXPECT_EQ(host.bodies.size(), 1u);
}

// Here the answers are applied first and the generation moves afterwards. The second pump finds no
// read in progress, so it must not reset texts that are already final.
TEST(DroppedReads, AnswersAppliedBeforeTheMoveStay) {
    test::ScriptedService svc;
    fx::answer_everything(svc);
    auto wb = showing_job(svc);
    test::RecordingHost host;
    start_every_read(*wb, host);
    host.run_workers();
    LauncherApplyHooks hooks(host);
    test::pump_once(*wb, hooks);
    const auto lines = wb->panes.arm_evidence_lines;
    const auto text = wb->panes.artifact_metadata_text;
    const auto diagnostic = wb->panes.diagnostic_lines;
    wb->handles.generation->fetch_add(1);
    test::pump_once(*wb, hooks);
    EXPECT_EQ(wb->panes.arm_evidence_lines, lines);
    EXPECT_EQ(wb->panes.artifact_metadata_text, text);
    EXPECT_EQ(wb->panes.diagnostic_lines, diagnostic);
    EXPECT_EQ(wb->panes.selected_artifact_ref, "ev1");
}

// A submission's bump while some reads have answered and the others still load: only those
// still loading go back to their resting texts.
TEST(DroppedReads, OnlyTheReadsStillLoadingAreSettled) {
    test::ScriptedService svc;
    fx::answer_everything(svc);
    auto wb = showing_job(svc);
    test::RecordingHost host;
    LauncherApplyHooks hooks(host);
    // Metadata and diagnostic are read and applied in full before the next two reads start, which
    // splits the four into answered and still loading at the moment of the bump.
    launch(read_artifact_metadata, *wb, host, "ev1");
    launch(verify_retained_diagnostic, *wb, host);
    host.run_workers();
    test::pump_once(*wb, hooks);
    // Copies of the applied answers, to be compared after the bump.
    const auto metadata = wb->panes.artifact_metadata_text;
    const auto diagnostic = wb->panes.diagnostic_lines;
    launch(read_attempt_artifact, *wb, host, ArtifactKind::Log, 0);
    launch(load_history_page, *wb, host);
    wb->handles.generation->fetch_add(1);  // a submitting worker takes the view over
    host.run_workers();
    test::pump_once(*wb, hooks);
    EXPECT_EQ(wb->panes.artifact_metadata_text, metadata);
    EXPECT_EQ(wb->panes.selected_artifact_ref, "ev1");
    EXPECT_EQ(wb->panes.diagnostic_lines, diagnostic);
    EXPECT_TRUE(wb->panes.arm_evidence_lines.empty());
    EXPECT_FALSE(wb->runs.history_loading);
}

// Settling an old read must not touch a newer one of the same kind, although both share the one
// history_loading flag.
TEST(DroppedReads, ANewerReadOfTheSameKindIsNotDisturbed) {
    test::ScriptedService svc;
    fx::answer_everything(svc);
    auto wb = showing_job(svc);
    test::RecordingHost host;
    LauncherApplyHooks hooks(host);
    launch(load_history_page, *wb, host);
    wb->handles.generation->fetch_add(1);
    // This pump settles the first read and clears history_loading, without which the second launch
    // would be refused.
    test::pump_once(*wb, hooks);
    launch(load_history_page, *wb, host);  // under the new generation
    // The old read is already settled, so this pump must leave the flag to the read that now owns
    // it.
    test::pump_once(*wb, hooks);
    EXPECT_TRUE(wb->runs.history_loading);
    host.bodies.erase(host.bodies.begin());  // the old read's answer would be dropped anyway
    host.run_workers();
    test::pump_once(*wb, hooks);
    EXPECT_FALSE(wb->runs.history_loading);
}

// --- the demo stream ----------------------------------------------------------------------

TEST(DemoStream, PostsFourStepsAndClearsItsRunningFlag) {
    auto queue = std::make_shared<MessageQueue>();
    auto demo = std::make_shared<GenerationCounter>(3);
    auto running = std::make_shared<GenerationCounter>(3);
    demo_stream_worker(DemoInputs{queue, demo, 3, running, 1ms});
    std::vector<int> stages;
    // The messages are moved out into a local vector, so the references taken in the loop stay
    // valid.
    const std::vector<QueuedMessage> batch = std::move(*take_all(*queue));
    for (const auto& e : batch) {
        const auto& step = std::get<msg::DemoStep>(e.message);
        // Demo steps carry no view generation.
        EXPECT_FALSE(e.generation);
        EXPECT_EQ(step.streaming, 1);
        stages.push_back(step.stage);
    }
    // Stages do not simply rise: the third step goes back to 1 before the stream ends at 6, the
    // stage at which start_demo_stream accepts a new start.
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 1, 6}));
    EXPECT_EQ(running->load(), 0u);
}

// The worker belongs to stream 3 while the counter already stands at 4. It posts nothing, and it
// clears the running value only if that is its own, so the 4 survives.
TEST(DemoStream, StopsWhenANewerStreamStartsAndLeavesItsFlag) {
    auto queue = std::make_shared<MessageQueue>();
    auto demo = std::make_shared<GenerationCounter>(4);
    auto running = std::make_shared<GenerationCounter>(4);
    demo_stream_worker(DemoInputs{queue, demo, 3, running, 1ms});
    EXPECT_TRUE(take_all(*queue)->empty());
    EXPECT_EQ(running->load(), 4u);  // the newer stream's value stays
}

// The stage alone cannot tell whether a stream has ended. If its last steps are dropped the stage
// never reaches 6, so a running value of 0 must also allow a restart.
TEST(DemoStream, RestartsWhenTheLastStepWasDropped) {
    test::ScriptedService svc;
    auto wb = test::workbench_for(svc);
    test::RecordingHost host;
    start_demo_stream(wb->handles, wb->panes, host);
    EXPECT_TRUE(wb->panes.demo_started);
    EXPECT_TRUE(wb->panes.demo_streaming);
    EXPECT_EQ(wb->panes.demo_stage, 0);
    EXPECT_EQ(wb->handles.demo_generation->load(), 1u);
    EXPECT_EQ(wb->handles.demo_running->load(), 1u);
    EXPECT_EQ(host.renders, 1);
    start_demo_stream(wb->handles, wb->panes, host);  // still running: refused
    EXPECT_EQ(host.bodies.size(), 1u);

    host.bodies.clear();  // the worker ends (here: never ran) ...
    wb->handles.demo_running->store(0);
    purge_queue(*wb->handles.message_queue, *wb->handles.generation);  // ... and a connect dropped its steps
    start_demo_stream(wb->handles, wb->panes, host);
    EXPECT_EQ(host.bodies.size(), 1u);
    // The restart takes a new generation, by which a leftover worker of the first stream would
    // know that it is outdated.
    EXPECT_EQ(wb->handles.demo_generation->load(), 2u);
}

// At stage 6 the last step has been shown, so a new stream may start although the running value,
// here 9, has not been cleared yet.
TEST(DemoStream, AcceptsANewStreamAtStageSix) {
    test::ScriptedService svc;
    auto wb = test::workbench_for(svc);
    test::RecordingHost host;
    wb->panes.demo_started = true;
    wb->panes.demo_stage = 6;
    wb->handles.demo_running->store(9);
    start_demo_stream(wb->handles, wb->panes, host);
    EXPECT_EQ(host.bodies.size(), 1u);
}

// --- the worker frame ---------------------------------------------------------------------

TEST(WorkerFrame, GenerationTakeOverIsOneCompareAndSwap) {
    auto queue = std::make_shared<MessageQueue>();
    auto generation = std::make_shared<GenerationCounter>(5);
    TakeoverLink link{{queue, generation, 5, {}}, generation};
    EXPECT_EQ(link.advance_generation(), 6u);
    EXPECT_EQ(link.captured, 6u);
    EXPECT_EQ(generation->load(), 6u);

    // This link still holds 5 while the counter is at 6, so it loses: it gets no value and keeps
    // its old capture.
    TakeoverLink stale{{queue, generation, 5, {}}, generation};
    EXPECT_FALSE(stale.advance_generation());
    EXPECT_EQ(generation->load(), 6u);  // a moved generation is not moved again
    EXPECT_EQ(stale.captured, 5u);
}

// Copies of a claim share one release. Whichever copy releases first frees the flag, and later
// releases or destructors do nothing, even if the flag has been claimed by someone else since.
TEST(WorkerFrame, FlagClaimIsReleasedExactlyOnce) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    {
        auto claim = FlagClaim::claim(flag);
        ASSERT_TRUE(claim);
        EXPECT_TRUE(flag->load());
        EXPECT_FALSE(FlagClaim::claim(flag));  // held: refused, untouched
        EXPECT_TRUE(flag->load());
        // Releasing through the copy also ends the original claim, as held() shows below.
        const FlagClaim copy = *claim;
        copy.release();
        EXPECT_FALSE(flag->load());
        EXPECT_FALSE(claim->held());
        flag->store(true);  // someone else's claim now
        claim->release();
        EXPECT_TRUE(flag->load());
    }
    EXPECT_TRUE(flag->load());  // the end of the old claim does not free the new one
    // The flag is freed by hand because the next claim must succeed: its optional is dereferenced
    // without a check.
    flag->store(false);
    {
        // std::function copies its captures, so a recorded worker body may exist several times.
        // The flag has to stay set until the last copy is destroyed.
        std::function<void()> body = [c = *FlagClaim::claim(flag)] {};
        auto copy = body;
        body = nullptr;
        EXPECT_TRUE(flag->load());
    }
    EXPECT_FALSE(flag->load());  // the last copy of a worker body that never ran frees it
}

// A refusal is worded as its code, a colon and its message, and a transport error as its message
// alone. Whether an error is a refusal depends on its kind, so the same wording under another kind
// does not count as one.
TEST(WorkerFrame, FailureWording) {
    const ClientError refusal = ClientError::refusal(ServiceError{"stale_source", "moved", false});
    const ClientError reset = ClientError::make(ErrorKind::connection_reset, "Connection reset by peer");
    EXPECT_EQ(error_text(refusal), "stale_source: moved");
    EXPECT_EQ(error_text(reset), "Connection reset by peer");
    EXPECT_TRUE(refusal.is_refusal());
    EXPECT_FALSE(ClientError::make(ErrorKind::other, "stale_source: moved").is_refusal());
    EXPECT_EQ(job_phase_text(acknowledgment_phase(false, reset)), "refused");
    EXPECT_EQ(job_phase_text(acknowledgment_phase(true, refusal)), "refused");
    // Of the three combinations, this one stays open: the first argument is true and the error is
    // no refusal, so the outcome cannot be told from it.
    EXPECT_EQ(job_phase_text(acknowledgment_phase(true, reset)), "acknowledgment unresolved");
}

// --- the refresh pass ---------------------------------------------------------------------

TEST(RefreshPaging, APageThatDoesNotAdvanceEndsThePaging) {
    test::ScriptedService svc;
    fx::answer_everything(svc);
    svc.answer("job.get", Reply::ok(fx::job("0a1b", "succeeded")));
    Json events = Json::array();
    for (int i = 1; i <= 50; ++i)
        events.push_back(Json{{"sequence", i}, {"job_id", "0a1b"}, {"kind", "k"}, {"payload", nullptr}});
    svc.answer("job.subscribe", Reply::ok(Json{{"events", events}, {"next_sequence", 0}, {"replay_available", true}}));
    auto queue = std::make_shared<MessageQueue>();
    auto generation = std::make_shared<GenerationCounter>(1);
    // The pass runs on its own thread so that the test can give up after 5 seconds instead of
    // hanging with it.
    auto pass = std::async(std::launch::async, [&] {
        refresh_job_view(ServiceClient(svc.socket_path(), "slice"), "0a1b", queue, generation, 1);
    });
    const bool ended = pass.wait_for(5s) == std::future_status::ready;
    if (!ended) generation->fetch_add(1);  // let a spinning pass go
    EXPECT_TRUE(ended);
    // The lambda refers to locals of this test and the requests are counted next, so the pass must
    // have ended in either case.
    pass.wait();
    std::size_t subscribes = 0;
    // The comparison adds 1 for a subscribe request and 0 for others.
    for (const auto& op : test::operations(svc)) subscribes += op == "job.subscribe";
    EXPECT_EQ(subscribes, 1u);
}

}  // namespace
}  // namespace lw
