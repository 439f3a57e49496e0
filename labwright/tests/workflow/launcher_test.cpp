// The job, reviewed-change and simulation launchers: their checks in order, the member each
// refusal goes to, the flag they claim and what their worker is started with.
#include <gtest/gtest.h>

#include <functional>

#include "core/core_test_util.hpp"
#include "review_world.hpp"
#include "workflow/launch.hpp"
#include "workflow/launchers.hpp"

namespace lw::test {
namespace {

using Setup = std::function<void(Workbench&)>;
using Launch = std::function<void(Workbench&, Host&)>;

// One row of the table that `ChecksInOrder` runs. Rows are filled by position, so a new field
// belongs at the end or in every initializer. The name does double work: gtest takes it as the
// test's name, which must be unique and made of letters, digits and underscores, and the test
// searches it for words such as "prepare" to decide whether the job phase should read submitting.
struct LauncherCase {
    std::string name;
    // Applied to a freshly built workbench before the launch, so a row states just its difference
    // from that state.
    Setup setup;
    Launch launch;
    // Compared as it stands, unlike the next field: an empty value demands an empty status line. A
    // message sent to the wrong one of the two members therefore fails the row twice, once for the
    // missing text and once for the stray one.
    std::string status_line;      // expected afterwards
    std::string workflow_status;  // expected afterwards ("" keeps the initial text)
    // True when the launch must hand exactly one worker body to the host. The table test never
    // runs that body, so it sees the state between launch and answer.
    bool started = false;
    // Read for started rows alone; a refused row is compared with the flag's value before the
    // launch. `cancel_starts` keeps it false because a cancellation claims `cancel_in_flight`
    // instead.
    bool busy_after = false;  // mutation_busy afterwards
};

// The text a new workbench must show in its workflow status. Each row with an empty
// `workflow_status` is compared with it, so a change of the starting text fails all of those rows
// together.
const std::string initial_workflow = "No candidate created; service editing is explicit";
const std::string read_only = "Read-only inspection: service mutations are disabled";
const std::string in_flight = "Another service/cache operation is in flight";

// Leaves `read_only`, the environment and the job alone, so a setup may set `read_only` before or
// after calling it.
void connected(Workbench& wb) {
    wb.connection.link = ServiceLink::Connected;
    wb.connection.workspace = fixture_workspace();
}
// A job of this window's, running, while the window is connected.
void owned_running(Workbench& wb) {
    connected(wb);
    wb.job.view_loaded = true;
    wb.job.current_job_id = "0a1b";
    wb.job.can_cancel = true;
    wb.job.ownership = Ownership::Owned;
    wb.job.phase = JobPhase::Running;
}
// A keyed submission whose answer was lost: no job to wait for.
void unresolved(Workbench& wb) {
    // Touches the job alone and overrides what `owned_running` sets, so it goes after the helpers
    // that connect or fill in a review. With no job id left, the phase and ownership have to carry
    // the refusal.
    wb.job.current_job_id.reset();
    wb.job.phase = JobPhase::AcknowledgmentUnresolved;
    wb.job.ownership = Ownership::AwaitingAcknowledgment;
}
// Builds the refusal shared by several launchers, which differ in the last words:
// `recover_before("preparation")` ends in "before preparation". The arrow and menu words are
// compared byte for byte with what the launcher shows.
std::string recover_before(const std::string& step) {
    return "Acknowledgment unresolved: recover the saved key (Recovery → Recover saved keys) before " + step;
}
// A review in which nothing is missing for approval or the focused check: `focused_starts` uses it
// unchanged. Rows for refusals take one piece away or spoil it, so the message they expect can be
// traced to that piece.
void reviewing(Workbench& wb) {
    connected(wb);
    wb.workflow.current_candidate = fixture_candidate();
    wb.workflow.current_proposal = fixture_proposal();
    wb.workflow.current_approval = fixture_approval();
    wb.panes.pane = Pane::Review;
    wb.workflow.reviewer_input.text = "alice";
    wb.workflow.rationale_input.text = "bounded change";
}
// A plan without blockers for candidate c1. The status is the caller's choice because the actions
// need different ones: preparation starts from "unprepared" and is refused on "frozen", while
// grants and runs start from "frozen".
SimulationPlan plan(const std::string& status) {
    SimulationPlan p;
    p.candidate_id = "c1";
    p.status = status;
    p.plan_ref = "plan1";
    p.assurance = "local";
    return p;
}
// Extends `reviewing` to a committed change with a plan on display. Rows that alter the pane,
// reviewer, rationale, plan or commit must do so after this call, which would overwrite them.
void planned(Workbench& wb, const std::string& status) {
    reviewing(wb);
    // The commit carries c1, the candidate the plan is for. `prepare_commit_of_another_candidate`
    // changes it to c9 and expects preparation to be blocked.
    wb.workflow.current_commit = CandidateCommit{"c1", "p1", "cc1", "b1", "h1", "j1", "committed", "local"};
    wb.workflow.simulation_plan = plan(status);
    // Has to follow `reviewing`, which selects the Review pane; on that pane a simulation grant is
    // refused even for a frozen plan.
    wb.panes.pane = Pane::SimulationPlan;
    wb.workflow.simulation_reviewer_input.text = " carol ";
    wb.workflow.simulation_rationale_input.text = "gate on plan1";
}
// The action is written into the grant itself, independently of the workflow member the grant is
// stored in. `run_canonical_with_paired_action` uses this to put a paired_simulation grant in the
// canonical slot and expects a refusal, so the slot alone does not authorise a run.
SimulationApproval grant(const std::string& action) {
    SimulationApproval a;
    a.approval_ref = "grant-" + action;
    a.candidate_id = "c1";
    a.plan_ref = "plan1";
    a.action = action;
    a.grant_available = true;
    return a;
}

// A refusal shown on the status line. The empty workflow text makes the row also check that the
// workflow status kept its initial text, and no worker may start.
LauncherCase refused_status(std::string name, Setup setup, Launch launch, std::string text) {
    return {std::move(name), std::move(setup), std::move(launch), std::move(text), "", false, false};
}
// The mirror of `refused_status`: the text goes to the workflow status and the status line must
// stay empty.
LauncherCase refused_workflow(std::string name, Setup setup, Launch launch, std::string text) {
    return {std::move(name), std::move(setup), std::move(launch), "", std::move(text), false, false};
}

// A launcher as the action rows and click listeners call it, with the groups it names.
template <class... P, class... A>
Launch call(void (*f)(P...), A... own) {
    // `P` comes from the launcher's signature and `A` from the trailing arguments, so
    // `call(run_simulation, SimulationAction::PairedSimulation)` fixes just the action and leaves
    // the rest to `launch`. The pointer and the arguments are captured by copy, because the rows
    // are run after `cases()` has returned.
    return [f, own...](Workbench& wb, Host& h) { launch(f, wb, h, own...); };
}

// Where a row breaks two checks at once, its expected text fixes which one comes first.
// `focused_without_grant_before_read_only` is read-only and lacks a grant, and expects the grant
// message; `candidate_without_workspace` is read-only and unconnected, and expects the workspace
// message. Reordering checks in a launcher fails such rows even if every check is still there.
std::vector<LauncherCase> cases() {
    // One byte above the limit: 32 KiB is 32 * 1024 = 32768. `propose_exactly_32_kib_starts`
    // covers the other side with exactly 32768 bytes.
    const std::string big(32769, 'x');
    return {
        refused_status("cancel_read_only", [](Workbench& wb) { wb.connection.read_only = true; }, call(cancel_job), read_only),
        {"cancel_without_owned_job_is_silent", [](Workbench& wb) { wb.job.phase = JobPhase::Running; }, call(cancel_job), "", "",
         false, false},
        refused_status("cancel_in_flight", [](Workbench& wb) { owned_running(wb); wb.handles.cancel_in_flight->store(true); },
                       call(cancel_job), "Cancellation request already in flight"),
        {"cancel_starts", owned_running, call(cancel_job), "", "", true, false},
        refused_status("preflight_read_only", [](Workbench& wb) { wb.connection.read_only = true; connected(wb); },
                       call(on_submit_preflight), read_only),
        refused_status("preflight_while_submitting", [](Workbench& wb) { connected(wb); wb.job.phase = JobPhase::Submitting; },
                       call(on_submit_preflight), "Existing job is still active or reconnecting; use R to inspect it"),
        refused_status("preflight_while_unresolved", [](Workbench& wb) { connected(wb); unresolved(wb); },
                       call(on_submit_preflight), recover_before("another submission")),
        refused_status("preflight_busy", [](Workbench& wb) { connected(wb); wb.handles.mutation_busy->store(true); },
                       call(on_submit_preflight), "Another submission or reviewed attempt is still being checked"),
        refused_status("preflight_without_workspace", [](Workbench&) {}, call(on_submit_preflight),
                       "Connect and open a workspace first"),
        refused_status("preflight_without_approval_ref",
                       [](Workbench& wb) { connected(wb); wb.connection.env = env_of({}); }, call(on_submit_preflight),
                       "QUORVELIN_APPROVAL_REF is required for reviewed preflight"),
        {"preflight_with_empty_approval_ref_starts",
         [](Workbench& wb) { connected(wb); wb.connection.env = env_of({{"QUORVELIN_APPROVAL_REF", ""}}); },
         call(on_submit_preflight), "", "", true, true},
        {"resolve_starts", [](Workbench&) {}, call(resolve_prior),
         "Resolving the stored idempotency key against the local service…", "", true, true},
        refused_status("new_attempt_without_workspace", [](Workbench&) {}, call(new_reviewed_attempt),
                       "Connect to review workspace identity first"),
        refused_status("new_attempt_without_approval_ref",
                       [](Workbench& wb) { connected(wb); wb.connection.env = env_of({}); }, call(new_reviewed_attempt),
                       "Set QUORVELIN_APPROVAL_REF for the new reviewed attempt"),
        refused_workflow("candidate_without_workspace", [](Workbench& wb) { wb.connection.read_only = true; },
                         call(start_candidate), "Connect and inspect workspace identity first"),
        refused_status("candidate_read_only", [](Workbench& wb) { wb.connection.read_only = true; connected(wb); },
                       call(start_candidate), read_only),
        refused_workflow("candidate_busy", [](Workbench& wb) { connected(wb); wb.handles.mutation_busy->store(true); },
                         call(start_candidate), in_flight),
        {"candidate_starts", connected, call(start_candidate), "", "Creating or recovering the bounded candidate lease…",
         true, true},
        refused_workflow("propose_without_candidate", connected, call(on_propose_edit), "Create or recover a candidate first"),
        refused_workflow("propose_unchanged_even_when_large",
                         [big](Workbench& wb) {
                             // Base and edited text are both 32769 bytes, so the size check would
                             // refuse as well. Expecting the "No edit" text proves that the
                             // comparison with the base comes before the size limit.
                             reviewing(wb);
                             wb.workflow.current_candidate->base_text = big;
                             wb.workflow.editor_input.text = big;
                         },
                         call(on_propose_edit), "No edit to propose; the file still matches its base text"),
        refused_workflow("propose_too_large", [big](Workbench& wb) { reviewing(wb); wb.workflow.editor_input.text = big; },
                         call(on_propose_edit), "Edited file exceeds the 32 KiB service limit"),
        {"propose_exactly_32_kib_starts",
         [](Workbench& wb) { reviewing(wb); wb.workflow.editor_input.text = std::string(32768, 'x'); }, call(on_propose_edit), "",
         "Proposing the visible single-file edit; awaiting bounded diff…", true, true},
        refused_workflow("approve_without_proposal", connected, call(approve_edit), "Propose and inspect the diff first"),
        refused_workflow("approve_on_editor_pane", [](Workbench& wb) { reviewing(wb); wb.panes.pane = Pane::Editor; },
                         call(approve_edit), "Open the Review pane and inspect the exact diff first"),
        refused_workflow("approve_blank_reviewer", [](Workbench& wb) { reviewing(wb); wb.workflow.reviewer_input.text = " \t "; },
                         call(approve_edit),
                         "Patch review input blocked before saving a key: reviewer and rationale are required and "
                         "limited to 128/1024 UTF-8 bytes"),
        refused_workflow("focused_while_running", [](Workbench& wb) { reviewing(wb); wb.job.phase = JobPhase::Running; },
                         call(run_focused_check), "Wait for the active service job or reconnect before another check"),
        refused_workflow("focused_while_unresolved", [](Workbench& wb) { reviewing(wb); unresolved(wb); },
                         call(run_focused_check), recover_before("another check")),
        refused_workflow("focused_without_approval", [](Workbench& wb) { reviewing(wb); wb.workflow.current_approval.reset(); },
                         call(run_focused_check), "An explicit reviewed approval is required before focused check"),
        refused_workflow("focused_without_grant_before_read_only",
                         [](Workbench& wb) { reviewing(wb); wb.connection.read_only = true; wb.workflow.current_approval->grant_available = false; },
                         call(run_focused_check), "Approval grant is unavailable; do not start a new check"),
        {"focused_starts", reviewing, call(run_focused_check), "", "Submitting the one-use approved focused check…", true,
         true},
        refused_workflow("commit_without_job", reviewing, call(commit_reviewed),
                         "Candidate, proposal and focused job are required"),
        refused_workflow("commit_after_a_failed_check",
                         [](Workbench& wb) {
                             reviewing(wb);
                             // A job id is needed to get past the earlier refusal that
                             // `commit_without_job` expects.
                             wb.job.current_job_id = "0f01";
                             // The flag says passed while the phase says failed: a passed flag
                             // must not be enough to commit when the job did not succeed.
                             wb.workflow.focused_check_passed = true;
                             wb.job.phase = JobPhase::Failed;
                         },
                         call(commit_reviewed),
                         "Focused check must pass with applied mutation and verified cleanup before commit"),
        refused_workflow("recover_without_workspace", [](Workbench&) {}, call(recover_workflow),
                         "Connect and review workspace identity before recovery"),
        {"recover_starts", connected, call(recover_workflow), "",
         "Replaying only saved operation keys; no new candidate or grant requested…", true, true},
        refused_workflow("retire_without_workspace", [](Workbench&) {}, call(retire_workflow),
                         "Connect and review workspace identity before retiring a saved change"),
        refused_workflow("retire_while_running", [](Workbench& wb) { connected(wb); owned_running(wb); }, call(retire_workflow),
                         "Wait for the active service job before retiring the saved change"),
        refused_workflow("retire_while_unresolved", [](Workbench& wb) { connected(wb); unresolved(wb); }, call(retire_workflow),
                         recover_before("retiring the saved change")),
        refused_workflow("retire_while_a_step_is_in_flight", [](Workbench& wb) { connected(wb); wb.handles.mutation_busy->store(true); },
                         call(retire_workflow), in_flight),
        refused_status("retire_read_only", [](Workbench& wb) { wb.connection.read_only = true; connected(wb); },
                       call(retire_workflow), read_only),
        {"retire_starts_asking", connected, call(retire_workflow), "",
         "Checking that nothing of the saved change is in flight…", true, true},
        {"retire_confirms_while_the_status_asks",
         [](Workbench& wb) {
             connected(wb);
             // The question is held by the status itself. The same launcher then takes the call as
             // the answer to it and starts the retirement, where `retire_starts_asking`, with no
             // question open, starts the check.
             wb.workflow.status.ask("asks", RetirementQuestion{*saved_through("approve")});
         },
         call(retire_workflow), "", "Retiring the confirmed saved change…", true, true},
        {"retire_asks_again_once_the_status_moved_on",
         [](Workbench& wb) {
             connected(wb);
             wb.workflow.status.ask("asks", RetirementQuestion{*saved_through("approve")});
             // A later message replaces the open question, so the next call has to ask again.
             // Without this, a confirmation could apply to a question no longer on screen.
             wb.workflow.status.say("candidate ready · edit the single declared file");
         },
         call(retire_workflow), "", "Checking that nothing of the saved change is in flight…", true, true},
        refused_workflow("plan_without_candidate", connected, call(refresh_simulation_plan),
                         "Recover a candidate before inspecting its simulation plan"),
        {"plan_read_only_starts", [](Workbench& wb) { reviewing(wb); wb.connection.read_only = true; }, call(refresh_simulation_plan),
         "", "Reading candidate simulation readiness from the service…", true, true},
        refused_workflow("plan_busy", [](Workbench& wb) { reviewing(wb); wb.handles.mutation_busy->store(true); },
                         call(refresh_simulation_plan), in_flight),
        refused_workflow("prepare_frozen_plan", [](Workbench& wb) { planned(wb, "frozen"); }, call(on_prepare_simulation),
                         "Simulation preparation is blocked by the displayed plan or candidate identity"),
        refused_workflow("prepare_commit_of_another_candidate",
                         [](Workbench& wb) { planned(wb, "unprepared"); wb.workflow.current_commit->candidate_id = "c9"; },
                         call(on_prepare_simulation),
                         "Simulation preparation is blocked by the displayed plan or candidate identity"),
        {"prepare_starts", [](Workbench& wb) { planned(wb, "unprepared"); }, call(on_prepare_simulation), "",
         "Submitting the explicit, cancellable simulation preparation job…", true, true},
        refused_workflow("approve_canonical_on_review_pane",
                         [](Workbench& wb) { planned(wb, "frozen"); wb.panes.pane = Pane::Review; },
                         call(on_approve_simulation, SimulationAction::CanonicalGate),
                         "Open and review a blocker-free frozen plan before granting this action"),
        refused_workflow("approve_paired_long_reviewer",
                         [](Workbench& wb) { planned(wb, "frozen"); wb.workflow.simulation_reviewer_input.text = std::string(129, 'r'); },
                         call(on_approve_simulation, SimulationAction::PairedSimulation),
                         "Bounded simulation reviewer and rationale are required"),
        {"approve_paired_limits_pass",
         [](Workbench& wb) {
             planned(wb, "frozen");
             // Both inputs sit exactly on their limits, 128 and 1024 bytes, and must pass;
             // `approve_paired_long_reviewer` is refused with 129.
             wb.workflow.simulation_reviewer_input.text = std::string(128, 'r');
             wb.workflow.simulation_rationale_input.text = std::string(1024, 'w');
         },
         call(on_approve_simulation, SimulationAction::PairedSimulation), "",
         "Requesting an explicit one-use paired_simulation grant for frozen plan plan1…", true, true},
        refused_workflow("approve_without_plan_ref",
                         [](Workbench& wb) { planned(wb, "frozen"); wb.workflow.simulation_plan->plan_ref.reset(); },
                         call(on_approve_simulation, SimulationAction::CanonicalGate), "Backend has not frozen a plan reference"),
        refused_workflow("run_while_running", [](Workbench& wb) { planned(wb, "frozen"); wb.job.phase = JobPhase::Running; },
                         call(run_simulation, SimulationAction::CanonicalGate),
                         "Wait for the active service job before another simulation action"),
        refused_workflow("run_while_unresolved", [](Workbench& wb) { planned(wb, "frozen"); unresolved(wb); },
                         call(run_simulation, SimulationAction::PairedSimulation), recover_before("another simulation action")),
        refused_workflow("prepare_while_unresolved", [](Workbench& wb) { planned(wb, "unprepared"); unresolved(wb); },
                         call(on_prepare_simulation), recover_before("preparation")),
        refused_workflow("run_paired_with_only_canonical_grant",
                         [](Workbench& wb) { planned(wb, "frozen"); wb.workflow.canonical_approval = grant("canonical_gate"); },
                         call(run_simulation, SimulationAction::PairedSimulation), "Explicit paired_simulation approval required"),
        refused_workflow("run_canonical_with_paired_action",
                         [](Workbench& wb) { planned(wb, "frozen"); wb.workflow.canonical_approval = grant("paired_simulation"); },
                         call(run_simulation, SimulationAction::CanonicalGate),
                         "canonical_gate is blocked by plan or grant state; refresh and review"),
        refused_workflow("run_with_blocker",
                         [](Workbench& wb) {
                             planned(wb, "frozen");
                             // With a frozen plan and a matching grant, as in
                             // `run_canonical_starts`, the blocker added next is the one thing
                             // left to refuse the run.
                             wb.workflow.canonical_approval = grant("canonical_gate");
                             wb.workflow.simulation_plan->blockers = {"world missing"};
                         },
                         call(run_simulation, SimulationAction::CanonicalGate),
                         "canonical_gate is blocked by plan or grant state; refresh and review"),
        {"run_canonical_starts",
         [](Workbench& wb) { planned(wb, "frozen"); wb.workflow.canonical_approval = grant("canonical_gate"); },
         call(run_simulation, SimulationAction::CanonicalGate), "", "Submitting approved canonical_gate against frozen plan plan1…", true,
         true},
    };
}

// Has no members on purpose: each row builds its own workbench and host, so a flag one row leaves
// set cannot reach the next.
class Launchers : public ::testing::TestWithParam<LauncherCase> {};

// Sets up the row, notes the busy flag, launches once and then compares both texts, the number of
// worker bodies, the job phase, the flag and whether anything was rendered.
TEST_P(Launchers, ChecksInOrder) {
    const LauncherCase& c = GetParam();
    // The approval reference is present by default, so rows that need it missing replace the whole
    // environment.
    auto wb = build_workbench(false, env_of({{"QUORVELIN_APPROVAL_REF", "approval-7"}}));
    c.setup(*wb);
    // Read after the setup, since some setups raise the flag themselves. In `preflight_busy` it is
    // true here and must still be true after the refusal: a launcher that cleared it would release
    // another operation's claim.
    const bool busy_before = wb->handles.mutation_busy->load();
    // Keeps started bodies without running them, so a flag claimed for a worker is still held when
    // it is checked below. Being declared after `wb`, it is destroyed first, and its bodies go
    // before the workbench.
    RecordingHost host;
    c.launch(*wb, host);
    EXPECT_EQ(wb->connection.status_line.text(), c.status_line);
    EXPECT_EQ(wb->workflow.status, c.workflow_status.empty() ? initial_workflow : c.workflow_status);
    EXPECT_EQ(host.bodies.size(), c.started ? 1u : 0u);
    if (c.started) {
        // Only the launchers that submit a job show the "submitting" placeholder.
        const bool submits = c.name.find("focused") != std::string::npos || c.name.find("preflight") != std::string::npos ||
                             c.name.find("prepare") != std::string::npos || c.name.find("run_") != std::string::npos;
        // Checked in both directions: a started row without one of those words must not show the
        // placeholder. `run_canonical_starts` matches through "run_", while
        // `approve_paired_limits_pass` matches nothing. A new row that starts a worker has to be
        // named with this in mind.
        EXPECT_EQ(wb->job.phase == JobPhase::Submitting, submits);
    }
    // A refusal leaves a flag held by someone else as it was and frees a flag it claimed.
    EXPECT_EQ(wb->handles.mutation_busy->load(), c.started ? c.busy_after : busy_before);
    // True for a row that expects no text and no start, which is
    // `cancel_without_owned_job_is_silent`. Such a launch must not render at all; `cancel_starts`
    // also expects no text, but it starts a worker and so must render.
    const bool silent = c.status_line.empty() && c.workflow_status.empty() && !c.started;
    EXPECT_EQ(host.renders > 0, !silent);
}

// Uses the row's name in place of an index, so a failure names its case and a filter can select
// it.
INSTANTIATE_TEST_SUITE_P(JobReviewAndSimulation, Launchers, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// Looks at what the table leaves out: the phase a cancellation shows, the separate flag it claims,
// and the job view a submission resets.
TEST(LauncherEffects, CancelAndSubmissionsChangeTheJobView) {
    auto wb = build_workbench(false, env_of({{"QUORVELIN_APPROVAL_REF", "approval-7"}}));
    owned_running(*wb);
    RecordingHost host;
    launch(cancel_job, *wb, host);
    EXPECT_EQ(job_phase_text(wb->job.phase), "cancel requested");
    EXPECT_TRUE(wb->handles.cancel_in_flight->load());
    EXPECT_FALSE(wb->handles.mutation_busy->load());
    host.bodies.clear();  // a body never run still frees its flag
    // The body was destroyed without being run, so the claim must be tied to the body's lifetime
    // and not to code inside it. Otherwise a worker that never got to run would block later
    // cancellations for good.
    EXPECT_FALSE(wb->handles.cancel_in_flight->load());

    // Ends the job the cancellation left behind; a simulation run is refused while a service job
    // is active.
    wb->job.phase = JobPhase::Succeeded;
    planned(*wb, "frozen");
    wb->workflow.canonical_approval = grant("canonical_gate");
    launch(run_simulation, *wb, host, SimulationAction::CanonicalGate);
    EXPECT_EQ(job_phase_text(wb->job.phase), "submitting");
    // The id 0a1b set by `owned_running` must be gone, so the view does not show the old job under
    // the new submission.
    EXPECT_FALSE(wb->job.current_job_id);
}

// Follows the reviewer's name from the input field to the request the service receives.
TEST(LauncherEffects, ApprovalWorkerGetsTheTrimmedReviewer) {
    ReviewWorld world;
    world.save_workflow(*saved_through("approve"));
    auto wb = build_workbench(false, env_of({}));
    reviewing(*wb);
    wb->workflow.reviewer_input.text = "  alice  ";
    wb->connection.client_source = world.client_source();
    RecordingHost host;
    // The worker body runs inside `launch`, so its request has been recorded by the time `launch`
    // returns and no waiting is needed.
    host.run_inline = true;
    launch(approve_edit, *wb, host);
    const auto requests = world.svc.requests();
    // Stops the test on any other count, which keeps the index below valid and shows that the
    // approval was sent once.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value["payload"]["reviewer"], "alice");
    // Trimming applies to the value given to the worker; the field keeps what was typed, spaces
    // included.
    EXPECT_EQ(wb->workflow.reviewer_input.text, "  alice  ");
    // The body has finished here, so the claim is released. The table rows see the flag still set
    // because their bodies have not run.
    EXPECT_FALSE(wb->handles.mutation_busy->load());
}

// Runs the cancellation worker by hand, so that the test can choose what happens between the
// launch and the answer. The first round leaves the connection generation alone; the second
// changes it in that gap.
TEST(LauncherEffects, CancellationWorkerPostsTheAnswerOnlyWhileCurrent) {
    ReviewWorld world;
    world.svc.answer("job.cancel", Reply::ok(Json{{"state", "canceled"}}));
    auto wb = build_workbench(false, env_of({}));
    owned_running(*wb);
    wb->connection.client_source = world.client_source();
    RecordingHost host;
    launch(cancel_job, *wb, host);
    ASSERT_EQ(host.bodies.size(), 1u);
    host.bodies[0]();
    // Takes the messages out of the queue, so the emptiness check further down concerns the second
    // cancellation alone.
    auto posted = *take_all(*wb->handles.message_queue);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(std::get<msg::StatusLine>(posted[0].message).text, R"(Cancel response: {"state":"canceled"})");
    // The body is still stored in the host, so here it is running to the end that frees the flag,
    // not destruction as in the effects test above.
    EXPECT_FALSE(wb->handles.cancel_in_flight->load());

    world.svc.answer("job.cancel", Reply::refuse("not_owned", "job belongs to another client"));
    // The first launch moved the phase on to "cancel requested"; a new cancellation needs a
    // running job again.
    wb->job.phase = JobPhase::Running;
    launch(cancel_job, *wb, host);
    // Has to stand between the launch and the run of the body. Raised before the launch, the new
    // number would be the one the worker belongs to, and its answer would count as current.
    wb->handles.generation->fetch_add(1);  // a reconnect while the answer is on its way
    // Index 1, because the first body stays in the list after it has run.
    host.bodies[1]();
    EXPECT_TRUE(take_all(*wb->handles.message_queue)->empty());
    // Dropping a stale answer must still free the flag; left set, it would make the next attempt
    // end in "Cancellation request already in flight".
    EXPECT_FALSE(wb->handles.cancel_in_flight->load());
}

}  // namespace
}  // namespace lw::test
