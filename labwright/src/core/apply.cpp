/*
 * Carries queued messages into the Workbench and moves its scenes on by one tick. pump_cycle
 * empties the queue and hands the batch to tick, which advances the scenes, clears reads that can
 * no longer be answered, and then passes on the messages whose generation still holds.
 * apply_message unpacks a message, whose type picks one apply overload; the overload's first
 * parameter names the groups it may change. Many overloads first compare a job, a generation or an
 * identity and drop an answer that comes too late. Lines that hold for a while are settled after
 * the batch, when its changes are in.
 */
#include "core/apply.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <concepts>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/visible_text.hpp"
#include "protocol/display_text.hpp"
#include "core/result_texts.hpp"
#include "protocol/utf8.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/number_text.hpp"
#include "records/records.hpp"
#include "records/check_names.hpp"
#include "records/result_words.hpp"

namespace lw {

namespace {

// The groups an apply overload changes when it changes several, bound by name in its body
// (`auto& [job, workflow] = changes;`); an overload that changes one group takes it as a plain reference.
template <class... G>
using Changes = std::tuple<G&...>;

// Answers can arrive after the window has moved on, so overloads for one job's data go through
// this test. With no current job it is false and the answer is dropped.
bool is_current_job(const JobWatch& job, const std::string& job_id) {
    return job.current_job_id && *job.current_job_id == job_id;
}

SceneState& scene_of(SceneStates& scenes, ArmSide side) { return side == ArmSide::A ? scenes.scene_a : scenes.scene_b; }

// Clears what was proposed, granted or proven for the current candidate. The candidate itself and
// the typed inputs stay, so a caller that gives those up too must reset them besides.
void forget_review_authority(ReviewWorkflow& workflow) {
    workflow.current_proposal.reset();
    workflow.current_approval.reset();
    workflow.current_commit.reset();
    workflow.focused_check_passed = false;
    workflow.simulation_plan.reset();
    workflow.plan_json_lines.clear();
    workflow.canonical_approval.reset();
    workflow.paired_approval.reset();
    workflow.canonical_gate_ok = false;
}

// A new candidate, or none, starts the editor on `editor_text` and the reviewer fields empty;
// the widgets copy the texts on their next render, whichever pane shows.
void restart_review_inputs(ReviewWorkflow& workflow, std::string editor_text) {
    workflow.editor_input.text = std::move(editor_text);
    for (TextInput* input : {&workflow.reviewer_input, &workflow.rationale_input, &workflow.simulation_reviewer_input,
                             &workflow.simulation_rationale_input})
        input->text.clear();
}

// --- scenes, demo, connection and job view -------------------------------------------------

void apply(SceneStates& scenes, msg::RunLoaded m, TickTime time, ApplyHooks&) {
    // Scene A's generation speaks for the whole message, scene B included: a load overtaken by a
    // newer selection changes neither the scenes nor the view mode.
    if (m.scene_generation != scenes.scene_a.scene_generation) return;
    if (auto* error = std::get_if<Shown>(&m.run)) {
        scenes.scene_a.status = {ScenePhase::Failed, "failed: " + *error};
    } else {
        auto& run = std::get<msg::LoadedRun>(m.run);
        std::vector<SceneArm> arms;
        // A missing result, or attempts that are not an array, leave arms empty and end as "no
        // recording" below.
        if (run.result)
            if (const Json* attempts = json_member(*run.result, "attempts"); attempts && attempts->is_array())
                arms = collect_arms(*attempts);
        const bool no_arm = arms.empty();
        Shown label = display_value(humanize(run.operation)) + " · " + display_value(short_job_id(run.job_id));
        set_scene_selection(scenes.scene_a, run.job_id, std::move(label), std::move(arms), time.now);
        // Scene B is emptied along with the load, so a comparison cannot go on with an arm of the
        // earlier run.
        set_scene_selection(scenes.scene_b, std::nullopt, Shown(), {}, time.now);
        // Written after the selection is set, so that this status is the one that stays. no_arm
        // was taken earlier because arms has been moved from by now.
        if (no_arm) scenes.scene_a.status = {ScenePhase::NoRecording, "no recording: this job kept no simulation attempt"};
    }
    scenes.view_mode = Mode::Replay;
}

void apply(JobWatch& job, msg::LiveEvent m, TickTime time, ApplyHooks&) {
    push_live_event(job.live_watch, m.job_id, m.sequence, m.kind, m.wall_time, time.unix_seconds, time.now);
}

void apply(SceneStates& scenes, msg::ScenePrepared m, TickTime time, ApplyHooks&) {
    on_scene_prepared(scene_of(scenes, m.side), m.scene_generation, std::move(m.answer), time.now);
}

void apply(SceneStates& scenes, msg::SceneFrameLoaded m, TickTime time, ApplyHooks&) {
    on_scene_frame(scene_of(scenes, m.side), m.scene_generation, m.scene_id, std::move(m.answer), m.t, time.now);
}

void apply(ConnectionState& connection, msg::ConnectionLabel m, TickTime, ApplyHooks&) {
    connection.link = m.link;
    connection.label = std::move(m.text);
}

void apply(PaneState& panes, msg::DemoStep m, TickTime, ApplyHooks&) {
    panes.demo_streaming = m.streaming != 0;
    panes.demo_stage = m.stage;
}

void apply(ConnectionState& connection, msg::EvidencePageText m, TickTime, ApplyHooks&) {
    connection.evidence_page_text = std::move(m.text);
}

void apply(Changes<ConnectionState, ReviewWorkflow, PaneState> changes, const Workbench& wb, msg::WorkspaceOpened m, TickTime,
           ApplyHooks& hooks) {
    auto& [connection, workflow, panes] = changes;
    const Workspace& next = m.workspace;
    // Two things count as a change: another identity than that of the open workspace, or a
    // candidate whose source or environment hash differs from the new one. A first workspace with
    // no candidate is no change, so nothing is cleared.
    const bool changed =
        (connection.workspace && !same_identity(*connection.workspace, next)) ||
        (workflow.current_candidate && (workflow.current_candidate->source_hash != next.source_hash ||
                                        workflow.current_candidate->environment_hash != next.environment_hash));
    if (changed) {
        workflow.current_candidate.reset();
        forget_review_authority(workflow);
        restart_review_inputs(workflow, std::string());
        workflow.status.say("Workspace identity changed; prior review authority hidden, saved keys retained for investigation");
    }
    // next refers to m.workspace and must not be read after this move. wb is a const view of the
    // same Workbench, so the hook below already sees the new workspace.
    connection.workspace = std::move(m.workspace);
    if (connection.inspect_pane == Pane::RetainedDiagnostic) {
        // The diagnostic is verified again wherever the user is; its pane opens only where
        // they stayed.
        answer_shows_pane(panes, Pane::RetainedDiagnostic, PageAnswer::Workspace);
        hooks.verify_retained_diagnostic(panes, wb);
    }
}

void apply(Changes<ConnectionState, SceneStates, JobWatch, RunsHistory, ReviewWorkflow, PaneState> changes, const Workbench& wb,
           msg::JobView m, TickTime time, ApplyHooks& hooks) {
    auto& [connection, scenes, job, runs, workflow, panes] = changes;
    job.view_loaded = true;
    // Must be worked out before current_job_id is replaced further down. A first job is not
    // another job: the view is reset for it too, but no line about a prior job is kept.
    const bool other_job = job.current_job_id && *job.current_job_id != m.job_id;
    // Taken before forget_job_on_view, while the fields of the job being left are still in place.
    if (other_job) runs.selected_job_line = prior_job_line(job);
    if (!job.current_job_id || other_job) {
        forget_job_on_view(job, workflow, panes, "Awaiting this job's result", "identity pending service read");
        job.operation.clear();
    }
    // An empty operation leaves the known one of the same job standing.
    if (!m.operation.empty()) job.operation = std::move(m.operation);
    const Shown phase = job_phase_word(m.phase);
    watch_live_job(job.live_watch, m.job_id, m.phase, m.ownership, time.now);
    // A line held until job_reported carries the count at which it was said and ends once the two
    // differ: said at 3, it goes when the next reported view makes 4. The count is raised before
    // the Unavailable line below is stamped with it.
    if (job_phase_reported(m.phase)) ++job.reported_views;
    // Leaving Live makes this happen once: a further view of the finished job finds Replay and
    // does not load the scene again. The block needs m.job_id, so the move into current_job_id has
    // to come after it.
    if (scenes.view_mode == Mode::Live && job_phase_finished(m.phase)) {
        scenes.view_mode = Mode::Replay;
        // True of this run only: the line goes once the window follows another job.
        connection.status_line.say_for_now(MomentLine{"The run ended (" + phase + "); its recording opens in Replay when one was kept.",
                                                      Shown(), MomentLine::Until::job_left, m.job_id, 0});
        hooks.load_run_scene(scenes, wb, m.job_id);
    }
    job.current_job_id = std::move(m.job_id);
    job.phase = m.phase;
    job.can_cancel = m.can_cancel;
    job.ownership = std::move(m.ownership);
    if (!is_active_status(job.phase)) {
        Shown status = job.selected_result ? job_outcome_label(*job.selected_result, phase.str())
                                           : "Service job · " + display_value(humanize(phase.str())) + " · terminal result unavailable";
        // A job the service no longer reports may be reported again: that line holds until then.
        if (job.phase == JobPhase::Unavailable)
            workflow.status.say_for_now(MomentLine{std::move(status), Shown(), MomentLine::Until::job_reported, *job.current_job_id,
                                   job.reported_views});
        else
            workflow.status.say(std::move(status));
    }
}

void apply(JobWatch& job, msg::JobPhase m, TickTime, ApplyHooks&) { job.phase = m.phase; }

void apply(JobWatch& job, msg::JobIdentityLine m, TickTime, ApplyHooks&) {
    if (is_current_job(job, m.job_id)) job.identity_line = std::move(m.text);
}

void apply(JobWatch& job, msg::JobWorkspace m, TickTime, ApplyHooks&) {
    if (is_current_job(job, m.job_id)) job.workspace = std::move(m.workspace);
}

void apply(ConnectionState& connection, msg::StatusLine m, TickTime, ApplyHooks&) {
    connection.status_line.say(std::move(m.text));
}

void apply(ConnectionState& connection, const Workbench& wb, msg::JobReadRefused m, TickTime, ApplyHooks&) {
    // Stamped with the present count of reported views, so the refusal stays until the service
    // reports the job or the window moves to another.
    connection.status_line.say_for_now(
        MomentLine{std::move(m.text), Shown(), MomentLine::Until::job_reported, std::move(m.job_id), wb.job.reported_views});
}

void apply(JobWatch& job, msg::ServiceEventLine m, TickTime, ApplyHooks&) {
    constexpr std::size_t held = 1000;
    constexpr std::size_t evict = 500;
    auto& lines = job.service_log_lines;
    // At 1000 lines the oldest 500 go at once, so the vector is not shifted for each new line. The
    // 1001st line leaves 501 held and adds 500 to evicted_line_count, so the two still add up to
    // the lines received.
    if (lines.size() >= held) {
        lines.erase(lines.begin(), lines.begin() + evict);
        job.evicted_line_count += evict;
    }
    lines.push_back(std::move(m.text));
}

void apply(Changes<SceneStates, RunsHistory> changes, const Workbench& wb, msg::HistoryPage m, TickTime, ApplyHooks& hooks) {
    auto& [scenes, runs] = changes;
    hooks.merge_runs_page(runs, wb.connection, std::move(m.page), false);
    hooks.auto_load_run(scenes, runs, wb);
}

void apply(Changes<SceneStates, RunsHistory> changes, const Workbench& wb, msg::HistoryRefreshed m, TickTime, ApplyHooks& hooks) {
    auto& [scenes, runs] = changes;
    // The last argument is true for a refresh and false for HistoryPage. The merge comes first, so
    // that auto_load_run works on the merged rows.
    hooks.merge_runs_page(runs, wb.connection, std::move(m.page), true);
    hooks.auto_load_run(scenes, runs, wb);
}

void apply(RunsHistory& runs, msg::HistoryError m, TickTime, ApplyHooks&) {
    runs.history_status = std::move(m.text);
    runs.history_loading = false;
}

void apply(ConnectionState& connection, msg::EvidenceLines m, TickTime, ApplyHooks&) {
    connection.evidence_lines = std::move(m.lines);
}

void apply(ReviewWorkflow& workflow, msg::CachesLoaded m, TickTime, ApplyHooks&) {
    workflow.pending_state = std::move(m.pending);
    workflow.state = std::move(m.workflow);
}

// --- job results ----------------------------------------------------------------------------

Shown count_or_unreported(const Json& result, std::string_view name) {
    const Json* v = json_member(result, name);
    // An empty array gives 0, while a missing member or one of another type gives "unreported": a
    // result that says nothing is not shown as having none.
    return v && v->is_array() ? shown_uint(v->size()) : Shown("unreported");
}

Shown bool_or_unreported(const Json& result, std::string_view name) {
    const Json* v = json_member(result, name);
    // The text "true" is not a boolean and counts as unreported too.
    if (!v || !v->is_boolean()) return "unreported";
    return v->get<bool>() ? Shown("true") : Shown("false");
}

Shown text_or(const Json& result, std::string_view name, std::string_view absent) {
    return display_value(member_text(result, name).value_or(std::string(absent)));
}

Shown result_line(const Json& r) {
    // The status lies one level down, in sensor_slice, and stays "unreported" if either the slice
    // or its status is missing.
    std::string sensor = "unreported";
    if (const Json* slice = json_member(r, "sensor_slice"))
        if (auto status = member_text(*slice, "status")) sensor = *status;
    return text_or(r, "check", "unknown check") + " · outcome: " + text_or(r, "outcome", "unknown") +
           " · behavior: " + text_or(r, "behavioral_result", "unreported") +
           " · mutation: " + text_or(r, "mutation", "unreported") +
           " · missing: " + count_or_unreported(r, "missing_files") + " · sensor: " + display_value(sensor) +
           " · scope: " + text_or(r, "scope", "unreported") + " · plan: " + text_or(r, "plan_ref", "unreported") +
           " · attempts: " + count_or_unreported(r, "attempts") +
           " · cleanup: " + bool_or_unreported(r, "cleanup_verified") +
           " · artifacts: " + count_or_unreported(r, "artifact_refs") +
           " · assurance: " + text_or(r, "assurance", "unreported");
}

std::pair<Shown, Shown> paired_lines(const Json& r) {
    Shown observations = "unreported";
    // More than 8 entries, or one without a boolean established, make the whole count unreported
    // rather than partial. Five entries of which three are true give "3/5 established"; an empty
    // array gives "0/0 established".
    if (const Json* obs = json_member(r, "observations"); obs && obs->is_array() && obs->size() <= 8) {
        std::size_t established = 0;
        bool well_formed = true;
        for (const Json& o : *obs) {
            const Json* e = json_member(o, "established");
            if (!e || !e->is_boolean()) {
                well_formed = false;
                break;
            }
            if (e->get<bool>()) ++established;
        }
        if (well_formed) observations = shown_uint(established) + "/" + shown_uint(obs->size()) + " established";
    }
    Shown frozen = "unreported";
    // An explicit null is told apart from a missing member: the first says that no comparison was
    // computed, the second that nothing was reported. A value of another type counts as
    // unreported.
    if (const Json* f = json_member(r, "frozen_comparison")) {
        if (f->is_object()) frozen = "computed";
        else if (f->is_null()) frozen = "null (no computed comparison)";
    }
    return {"Paired observations: " + observations + " · frozen comparison: " + frozen +
                " · cleanup verified: " + bool_or_unreported(r, "cleanup_verified"),
            "Paired scope (service reported): " + text_or(r, "scope", "unreported")};
}

void apply(Changes<ConnectionState, JobWatch, ReviewWorkflow, PaneState> changes, const Workbench& wb, msg::JobResult m, TickTime,
           ApplyHooks& hooks) {
    auto& [connection, job, workflow, panes] = changes;
    if (!is_current_job(job, m.job_id)) return;
    const Json& r = m.result;
    const std::optional<Outcome> outcome = result_value<Outcome>(r, "outcome");
    // The phase comes from the job's state and not from the result, so the view that reports
    // success has to be applied first: a result that arrives while the job is still running passes
    // no check.
    const bool succeeded = job.phase == JobPhase::Succeeded;
    const bool cleaned = json_member_true(r, "cleanup_verified");

    if (const auto lane = check_of(r)) show_result_lane(job, *lane);
    const std::optional<Check> known = result_check(r);
    // Set anew by each result of the current job, so a result of another check turns it off again.
    workflow.focused_check_passed = known == Check::FocusedCheck && outcome == Outcome::Pass &&
                                    result_value<Mutation>(r, "mutation") == Mutation::Applied && cleaned && succeeded;
    // Touched for a gate result alone, so the result of a paired run leaves an earlier pass
    // standing. A gate result that names another plan than the loaded one does not pass.
    if (known == Check::CanonicalGate) {
        const std::optional<std::string> result_ref = member_text(r, "plan_ref");
        const std::optional<std::string> plan_ref = workflow.simulation_plan ? workflow.simulation_plan->plan_ref : std::nullopt;
        workflow.canonical_gate_ok = outcome == Outcome::Pass && cleaned && succeeded && result_ref == plan_ref;
    }
    job.result_text = result_line(r);
    if (!is_active_status(job.phase)) workflow.status.say(job_outcome_label(r, job_phase_text(job.phase)));

    // A copy, because r is still read below. The message's job ID is written in, so the stored
    // result names its job whatever the service put there; a result that is not an object is kept
    // as it is.
    Json selected = r;
    if (selected.is_object()) selected["job_id"] = m.job_id;
    job.selected_result = std::move(selected);

    // Reset for the other checks, so that the lines of an earlier paired run do not stand beside
    // this result.
    if (known == Check::PairedSimulation) job.paired_notice = paired_lines(r);
    else job.paired_notice.reset();

    if (auto text = write_indented_json(r)) job.result_json_lines = displayed_rows(*text);
    else job.result_json_lines = {"Result JSON unavailable"};

    // Comes last, when the fields set above are in place and the hook can see them through wb.
    if (connection.read_only) hooks.apply_startup_inspection(connection, panes, wb, m.job_id, r);
}

// --- reviewed-change workflow -----------------------------------------------------------------

void apply(Changes<RunsHistory, ReviewWorkflow, PaneState> changes, const Workbench& wb, msg::CandidateReady m, TickTime,
           ApplyHooks&) {
    auto& [runs, workflow, panes] = changes;
    Candidate& c = m.candidate;
    // Both hashes must match the open workspace, and without a workspace no candidate is taken. A
    // candidate turned away here changes the status line and nothing else.
    if (!wb.connection.workspace || c.source_hash != wb.connection.workspace->source_hash ||
        c.environment_hash != wb.connection.workspace->environment_hash) {
        workflow.status.say("Candidate belongs to another workspace identity; review authority remains hidden");
        return;
    }
    // The same candidate again is a refresh: the typed text, the proposal and the approvals stay.
    // Another ID starts the review over.
    if (workflow.current_candidate && workflow.current_candidate->candidate_id == c.candidate_id) {
        workflow.current_candidate = std::move(c);
    } else {
        if (workflow.current_candidate)
            runs.selected_job_line = "candidate " + display_value(workflow.current_candidate->candidate_id) + " · job " +
                                     display_value(wb.job.current_job_id.value_or("none")) + " · " + wb.job.identity_line +
                                     " · " + wb.job.result_text;
        // The base text is copied before c is moved from below. The line about the earlier
        // candidate is built above, before that candidate is overwritten.
        restart_review_inputs(workflow, c.base_text);
        forget_review_authority(workflow);
        workflow.current_candidate = std::move(c);
    }
    workflow.status.say("candidate ready · edit the single declared file");
    answer_shows_pane(panes, Pane::Editor, PageAnswer::Candidate);
}

void apply(ReviewWorkflow& workflow, msg::EditorTextRecovered m, TickTime, ApplyHooks&) {
    // Has to follow the CandidateReady of a new candidate, which sets the editor to the base text
    // and would overwrite the recovered one.
    workflow.editor_input.text = std::move(m.text);
}

void apply(Changes<ReviewWorkflow, PaneState> changes, msg::ProposalReady m, TickTime, ApplyHooks&) {
    auto& [workflow, panes] = changes;
    workflow.current_proposal = std::move(m.proposal);
    workflow.status.say("proposal ready · review complete diff before approval");
    answer_shows_pane(panes, Pane::Review, PageAnswer::Proposal);
}

void apply(ReviewWorkflow& workflow, msg::ApprovalGranted m, TickTime, ApplyHooks&) {
    workflow.status.say("approval " + display_value(m.approval.approval_ref) +
                         " · grant available: " + (m.approval.grant_available ? Shown("true") : Shown("false")));
    workflow.current_approval = std::move(m.approval);
}

void apply(ReviewWorkflow& workflow, msg::CandidateCommitted m, TickTime, ApplyHooks&) {
    workflow.status.say("Candidate committed " + display_value(m.commit.candidate_commit) + " · source landing remains separate");
    workflow.current_commit = std::move(m.commit);
}

void apply(Changes<ReviewWorkflow, PaneState> changes, msg::SimulationPlanLoaded m, TickTime, ApplyHooks&) {
    auto& [workflow, panes] = changes;
    SimulationPlan& plan = m.plan;
    const std::optional<std::string> stored_ref = workflow.simulation_plan ? workflow.simulation_plan->plan_ref : std::nullopt;
    // The gate result and the two approvals belong to one plan_ref, so a plan with another ref
    // drops them, while loading the same plan again keeps them.
    if (plan.plan_ref != stored_ref) {
        workflow.canonical_gate_ok = false;
        workflow.canonical_approval.reset();
        workflow.paired_approval.reset();
    }
    Shown blockers;
    for (const std::string& b : plan.blockers) {
        if (!blockers.empty()) blockers += ", ";
        blockers += display_value(b);
    }
    workflow.status.say("Simulation plan: " + display_value(plan.status.text()) + " · blockers: " + blockers + " · assurance: " +
        display_value(plan.assurance));
    // Written out before plan is moved from. A plan that cannot be written is still stored; the
    // pane then shows one line in place of its JSON.
    if (auto text = write_plan_json(plan)) workflow.plan_json_lines = displayed_rows(*text);
    else workflow.plan_json_lines = {"Plan JSON unavailable"};
    workflow.simulation_plan = std::move(plan);
    answer_shows_pane(panes, Pane::SimulationPlan, PageAnswer::Plan);
}

void apply(ReviewWorkflow& workflow, msg::SimulationApproved m, TickTime, ApplyHooks&) {
    SimulationApproval& a = m.approval;
    workflow.status.say(display_value(a.action.text()) + " approval " + display_value(a.approval_ref) + " · available: " + (a.grant_available ? Shown("true") : Shown("false")));
    // Kept only as one of our two actions: an approval is only ever run as the action it names.
    const std::optional<SimulationAction> action = a.action.value();
    // An action word outside the two has been shown in the status line above but is stored
    // nowhere.
    if (!action) return;
    switch (*action) {
    case SimulationAction::CanonicalGate: workflow.canonical_approval = std::move(a); return;
    case SimulationAction::PairedSimulation: workflow.paired_approval = std::move(a); return;
    }
}

void apply(ReviewWorkflow& workflow, msg::CanonicalGatePassed m, TickTime, ApplyHooks&) {
    workflow.canonical_gate_ok = m.passed;
}

void apply(ReviewWorkflow& workflow, msg::WorkflowStatus m, TickTime, ApplyHooks&) {
    workflow.status.say(std::move(m.text));
}

void apply(ReviewWorkflow& workflow, msg::RetirementAsked m, TickTime, ApplyHooks&) {
    workflow.status.ask(std::move(m.text), RetirementQuestion{std::move(m.record), m.unreadable});
}

namespace {

// The view lets go of the change it showed: its records, and a question asked about it.
void let_go_of_change(ReviewWorkflow& workflow, Shown status) {
    forget_review_authority(workflow);
    workflow.current_candidate.reset();
    workflow.status.say(std::move(status));
}

}  // namespace

void apply(ReviewWorkflow& workflow, msg::WorkflowRetired m, TickTime, ApplyHooks&) {
    // Empties the typed inputs as well, which ViewedChangeSuperseded below leaves alone.
    restart_review_inputs(workflow, std::string());
    let_go_of_change(workflow, std::move(m.text));
}

// The inputs stay as typed: nothing of this window's change was set aside.
void apply(ReviewWorkflow& workflow, msg::ViewedChangeSuperseded m, TickTime, ApplyHooks&) {
    let_go_of_change(workflow, std::move(m.text));
}

// --- evidence readers -------------------------------------------------------------------------

void apply(PaneState& panes, const Workbench& wb, msg::ArtifactMetadata m, TickTime, ApplyHooks&) {
    // The request must be the latest, its job the current one and the artifact the one selected.
    // An answer for an earlier selection would otherwise replace the text of the present one.
    if (m.request_generation != panes.artifact_generation || !is_current_job(wb.job, m.job_id) ||
        panes.selected_artifact_ref != m.artifact_ref)
        return;
    panes.artifact_metadata_text = std::move(m.text);
    answer_shows_pane(panes, Pane::ServiceArtifacts, PageAnswer::Artifact);
}

// Whether an attempt read still fits the selection it was made for.
bool attempt_read_fits(const Workbench& wb, std::uint64_t request_generation, const std::string& job_id,
                       std::optional<ArtifactKind> artifact_kind, const std::string& control, std::uint32_t seed) {
    if (!wb.job.current_job_id || request_generation != wb.panes.attempt_generation || job_id != *wb.job.current_job_id ||
        artifact_kind != wb.panes.arm_artifact_kind || !wb.job.selected_result)
        return false;
    const Json* attempts = json_member(*wb.job.selected_result, "attempts");
    // The result on view may hold fewer attempts than the one the selection was made in, so the
    // index is checked before it is used.
    if (!attempts || !attempts->is_array() || attempts->size() <= wb.panes.selected_attempt) return false;
    // The index alone is not enough: in another result the same position can hold a different
    // attempt, so control and seed are compared too.
    return attempt_matches(control, seed, (*attempts)[wb.panes.selected_attempt]);
}

// "{kind} read unavailable for {control}/{seed}: ": how a failed attempt read's status begins.
Shown attempt_read_failure_head(ArtifactKind kind, const std::string& control, std::uint32_t seed) {
    return Shown(artifact_kind_word(kind)) + " read unavailable for " + display_value(control) + "/" + shown_uint(seed) + ": ";
}

void apply(Changes<ConnectionState, PaneState> changes, const Workbench& wb, msg::AttemptEvidence m, TickTime, ApplyHooks&) {
    auto& [connection, panes] = changes;
    const AttemptInspection& in = m.inspection;
    const std::optional<ArtifactKind> kind = parse_artifact_kind(in.artifact);
    if (!attempt_read_fits(wb, m.request_generation, in.job_id, kind, in.control, in.seed)) return;
    // A read that succeeds resolves an earlier failure of the same artifact: its text goes.
    if (kind) connection.status_line.read_succeeded({*kind, in.control, in.seed});
    // Offset 0 starts the text over; a later page is appended, its header lines included.
    // next_offset then says where the following page begins.
    if (in.offset == 0) panes.arm_evidence_lines.clear();
    for (Shown& line : evidence_header_lines(in)) panes.arm_evidence_lines.push_back(std::move(line));
    panes.arm_evidence_offset = in.next_offset;
}

void apply(Changes<ConnectionState, PaneState> changes, const Workbench& wb, msg::AttemptEvidenceError m, TickTime, ApplyHooks&) {
    auto& [connection, panes] = changes;
    if (!attempt_read_fits(wb, m.request_generation, m.job_id, m.artifact_kind, m.control, m.seed)) return;
    connection.status_line.say_read_failed({m.artifact_kind, m.control, m.seed},
                                           attempt_read_failure_head(m.artifact_kind, m.control, m.seed) + m.error);
    // Reads the text back from the status line just set, so the pane and that line show the same
    // words. With the offset cleared, no position is left to read on from.
    panes.arm_evidence_lines = {connection.status_line.text()};
    panes.arm_evidence_offset.reset();
}

void apply(PaneState& panes, const Workbench& wb, msg::DiagnosticLoaded m, TickTime, ApplyHooks&) {
    const std::optional<Workspace>& workspace = wb.connection.workspace;
    // The lines belong to one workspace identity. If the context or a hash has changed since the
    // request, they would be shown for a workspace they were not read for.
    if (m.request_generation != panes.diagnostic_generation || !workspace || m.context_id != workspace->context_id ||
        m.source_hash != workspace->source_hash || m.environment_hash != workspace->environment_hash)
        return;
    panes.diagnostic_lines = std::move(m.lines);
}

// The Workbench handed to apply overloads group by group: it converts to the group an
// overload's first parameter names (`JobWatch&`), or to the several ones of its Changes. The
// overload's own signature thus says what it changes, and overload resolution picks it: a
// message with no overload, or with two, fails to compile. The thread handles are no group to
// change: they are created once and never replaced.
template <class G>
concept changeable = is_workbench_group<G> && !std::same_as<G, ThreadHandles>;

struct Groups {
    Workbench& wb;

    template <changeable G>
    G& group() const {
        return group_of<G>(wb);
    }
    // G is deduced from the parameter that Groups is passed to: for a parameter JobWatch& the
    // compiler chooses G = JobWatch and gets that part of wb.
    template <changeable G>
    operator G&() const {
        return group<G>();
    }
    // Builds a tuple of references, so an overload that takes its Changes by value still writes
    // into the Workbench itself.
    template <changeable... G>
    operator Changes<G...>() const {
        return {group<G>()...};
    }
};

// Whether a message has an overload that only changes groups, or one that also reads the rest of
// the Workbench through a const reference.
template <class M>
concept changes_only = requires(Groups groups, M m, TickTime time, ApplyHooks& hooks) {
    apply(groups, std::move(m), time, hooks);
};
template <class M>
concept changes_reading = requires(Groups groups, const Workbench& wb, M m, TickTime time, ApplyHooks& hooks) {
    apply(groups, wb, std::move(m), time, hooks);
};

// The groups to change and the const view are the same object, so an overload that gets both sees
// its own writes through wb.
template <class M>
void apply_to_groups(Workbench& wb, M m, TickTime time, ApplyHooks& hooks) {
    // Two overloads of the same shape make the call ambiguous, which turns the concept false and
    // the sum to 0; one overload of each shape gives 2. Both stop the compile, as does a message
    // without an overload.
    static_assert(int(changes_only<M>) + int(changes_reading<M>) == 1, "one apply overload per message");
    if constexpr (changes_only<M>) apply(Groups{wb}, std::move(m), time, hooks);
    else if constexpr (changes_reading<M>) apply(Groups{wb}, std::as_const(wb), std::move(m), time, hooks);
}

}  // namespace

// Takes two clocks: the steady one does not jump when the system time is set and so drives
// playback and pauses, while the system one is set against the wall times of live events. A system
// time before the epoch counts as 0.
TickTime tick_time_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const double unix_seconds = since_epoch.count() < 0 ? 0.0 : duration_seconds(std::chrono::duration_cast<Duration>(since_epoch));
    return TickTime{SteadyClock::now(), unix_seconds};
}

void apply_message(Workbench& wb, UiMessage message, TickTime time, ApplyHooks& hooks) {
    std::visit([&](auto&& m) { apply_to_groups(wb, std::move(m), time, hooks); }, std::move(message));
    // A late note is true only while its pane shows what the answer brought.
    settle_late_note(wb);
}

// A read begun under an earlier generation has its answer turned away by tick, so its progress
// text would stand with nothing to replace it. This gives up such reads and puts their panes back
// to the resting texts.
void settle_dropped_reads(RunsHistory& runs, PaneState& panes, const ThreadHandles& handles) {
    const std::uint64_t current = handles.generation->load();
    // The read of `slot` can no longer be answered; true when its progress is still what it left.
    const auto dropped = [&](std::optional<ReadInFlight>& slot, const std::vector<Shown>& shown) {
        if (!slot || slot->generation == current) return false;
        // The caller clears the text just when it is still the progress the read left; what has
        // been written over it since stays. The slot is emptied in both cases.
        const bool untouched = shown == slot->progress;
        slot.reset();
        return untouched;
    };
    // The history read shows its progress by a flag and not by a text, so there is nothing to
    // compare: the flag is lowered along with the slot.
    if (runs.history_read && runs.history_read->generation != current) {
        runs.history_read.reset();
        runs.history_loading = false;
    }
    // The single text is wrapped in a list, so that it can be compared as the lists of the other
    // panes are. The selection goes too, as its metadata did not come.
    if (dropped(panes.artifact_read, {panes.artifact_metadata_text})) {
        panes.artifact_metadata_text = "Select a current-job artifact reference to inspect service metadata";
        panes.selected_artifact_ref.reset();
    }
    if (dropped(panes.attempt_read, panes.arm_evidence_lines)) panes.arm_evidence_lines.clear();
    if (dropped(panes.diagnostic_read, panes.diagnostic_lines))
        panes.diagnostic_lines = {"Select Retained diagnostic to verify its pinned evidence"};
}

bool moment_over(const MomentLine& moment, const JobWatch& job, const ThreadHandles& handles) {
    // With no current job this is false, so a line about a job is not ended by the mere absence of
    // one.
    const bool other_job = job.current_job_id && *job.current_job_id != moment.job_id;
    // A job_reported line ends in two ways, by a new reported view or by a move to another job; a
    // job_left line waits for the move alone.
    switch (moment.until) {
    case MomentLine::Until::step_ends: return !handles.mutation_busy->load();
    case MomentLine::Until::job_settles: return !is_active_status(job.phase);
    case MomentLine::Until::job_reported: return other_job || job.reported_views != moment.reported_views;
    case MomentLine::Until::job_left: return other_job;
    }
    return false;
}

bool settle_moment_lines(ConnectionState& connection, ReviewWorkflow& workflow, const JobWatch& job,
                         const ThreadHandles& handles) {
    const auto over = [&](const MomentLine& moment) { return moment_over(moment, job, handles); };
    // Settled into a variable first: with both calls in one || expression, a change in the first
    // line would keep the second from being settled.
    const bool status_line = connection.status_line.settle(over);
    return workflow.status.settle(over) || status_line;
}

TickOutcome tick(Workbench& wb, std::vector<QueuedMessage> batch, TickTime time, ApplyHooks& hooks) {
    const Instant now = time.now;
    TickOutcome out;
    // A mode asked for before scene A was ready waits here. It is copied and cleared before the
    // hook runs, so that a mode the hook might set as pending is not wiped.
    if (wb.scenes.pending_mode && ready_duration(wb.scenes.scene_a)) {
        const Mode mode = *wb.scenes.pending_mode;
        wb.scenes.pending_mode.reset();
        hooks.set_mode(wb.scenes, wb.job, mode);
    }
    // Scene A goes first, because in Compare its advanced cursor is copied to scene B before B's
    // own tick.
    for (SceneRequest& r : scene_tick(wb.scenes.scene_a, now)) out.scene_requests.push_back({std::move(r), ArmSide::A});
    if (wb.scenes.view_mode == Mode::Compare) {
        const double a = wb.scenes.scene_a.playback_cursor;
        const double b = wb.scenes.scene_b.playback_cursor;
        const std::optional<double> d = ready_duration(wb.scenes.scene_b);
        // B follows as far as its recording reaches: with A at 4.0 and B at 3.5 of a duration of
        // 10, B goes to 4.0; with A at 12 it is left where it is. The 1e-9 skips rounding noise,
        // and the 1e-6 lets A pass B's end by a hair, which the clamp below takes back.
        if (std::abs(b - a) > 1e-9 && d && a <= *d + 1e-6) {
            // A negative duration leaves no range to clamp into; the start is the only sane place.
            const double cursor = std::max(0.0, std::min(a, *d));
            wb.scenes.scene_b.playback_cursor = cursor;
            // Moves along with the cursor, so that B's tick below does not find a target from
            // before the jump.
            wb.scenes.scene_b.seek_target = cursor;
        }
    }
    for (SceneRequest& r : scene_tick(wb.scenes.scene_b, now)) out.scene_requests.push_back({std::move(r), ArmSide::B});
    // Starts from what the scenes need; the steps below can turn it on but not off.
    out.render = wb.scenes.scene_a.playing || wb.scenes.view_mode == Mode::Live || !out.scene_requests.empty();

    // Done before the batch, so that what is cleared is the progress of an old read and not an
    // answer that this batch brings.
    settle_dropped_reads(wb.runs, wb.panes, wb.handles);
    // The page and what moved it are noted before the batch, so that the state after the last
    // message is compared and not the stages between.
    const Pane pane = wb.panes.pane;
    const HomeOverlay overlay = wb.panes.overlay;
    Shown moved_by = wb.panes.mover.moved_by;
    for (QueuedMessage& entry : batch) {
        // The generation is loaded anew for each entry: if applying one message raises it, later
        // entries from the old one are dropped within the same batch. An entry without a
        // generation is applied regardless.
        const GenerationCounter& gate =
            entry.gate == Gate::connection ? *wb.handles.connection_generation : *wb.handles.generation;
        if (entry.generation && *entry.generation != gate.load()) continue;
        apply_message(wb, std::move(entry.message), time, hooks);
    }
    // Answers that moved the page and back within one batch (recovery's stages) moved nothing
    // the user saw: the page keeps the note of what moved it here.
    out.page_moved = wb.panes.pane != pane || wb.panes.overlay != overlay;
    if (wb.panes.pane == pane) wb.panes.mover.moved_by = std::move(moved_by);
    if (pause_over(wb.panes.mover, now)) out.render = true;
    // Comes after the batch, so that a reported view or a change of job that arrived in it ends
    // the lines waiting for it in this same tick.
    const bool settled = settle_moment_lines(wb.connection, wb.workflow, wb.job, wb.handles);
    if (!batch.empty() || settled) out.render = true;
    return out;
}

// None comes back in two cases: take_all gave no batch, or the Workbench is gone. An empty batch
// is not none and still runs a tick, so the scenes move on without messages.
std::optional<TickOutcome> pump_cycle(MessageQueue& queue, const std::weak_ptr<Workbench>& workbench,
                                      ApplyHooks& hooks, TickTime time) {
    std::optional<std::vector<QueuedMessage>> batch = take_all(queue);
    if (!batch) return std::nullopt;
    // Keeps the Workbench alive until the tick has returned; between cycles the weak pointer does
    // not hold it.
    const std::shared_ptr<Workbench> wb = workbench.lock();
    if (!wb) return std::nullopt;
    return tick(*wb, std::move(*batch), time, hooks);
}

// A missing member, or a seed that json_u32 turns down, matches nothing rather than passing for
// some default such as 0.
bool attempt_matches(const std::string& control, std::uint32_t seed, const Json& attempt) {
    const auto c = member_text(attempt, "control");
    if (!c || *c != control) return false;
    const Json* s = json_member(attempt, "seed");
    if (!s) return false;
    const auto value = json_u32(*s);
    return value && *value == seed;
}

std::vector<SceneArm> collect_arms(const Json& attempts) {
    std::vector<SceneArm> arms;
    if (!attempts.is_array()) return arms;
    // The limit is on the attempts looked at and not on the arms kept: of 20 attempts with two
    // unusable ones among the first 16, 14 arms come out and the last four are not read.
    const std::size_t n = std::min<std::size_t>(attempts.size(), 16);
    for (std::size_t i = 0; i < n; ++i) {
        const Json& a = attempts[i];
        const auto control = member_text(a, "control");
        const Json* seed = json_member(a, "seed");
        // A skipped attempt leaves no gap, so an arm's place in the list may differ from the index
        // of its attempt. The 64 counts bytes.
        if (!control || control->empty() || control->size() > 64 || !seed) continue;
        const auto value = json_u32(*seed);
        if (!value) continue;
        arms.push_back(SceneArm{*control, *value});
    }
    return arms;
}

// Splits at \n and drops a \r before it. Blank lines within are kept, but a newline at the end
// opens no further row: a\r\n\nb\n gives a, an empty row and b. An empty text gives no row.
std::vector<std::string> collect_owned_texts(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::size_t stop = end;
        // A last row that no newline ends keeps its trailing \r, as there it is not part of a line
        // end.
        if (!last && stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text.substr(start, stop - start));
        // For a last row without a newline this goes past the size of the text, which ends the
        // loop.
        start = end + 1;
    }
    return lines;
}

std::vector<Shown> displayed_rows(const std::string& text) {
    std::vector<Shown> rows;
    for (const std::string& row : collect_owned_texts(text)) rows.push_back(display_json(row));
    return rows;
}

std::vector<Shown> evidence_header_lines(const AttemptInspection& in) {
    std::vector<Shown> rows;
    // No next offset means that the page reaches the end: a page from 8192 of 10000 bytes then
    // reads "8192..10000".
    const std::uint64_t end = in.next_offset.value_or(in.total_bytes);
    // The values are isolated: the line keeps its left-to-right order whatever their script.
    rows.push_back(display_value(in.control) + " / " + shown_uint(in.seed) + " · " + display_value(in.artifact) + " · integrity " +
                   display_value(in.integrity) + " · bytes " + shown_uint(in.offset) + ".." + shown_uint(end) + " of " +
                   shown_uint(in.total_bytes));
    rows.push_back("Current SHA-256 " + display_value(in.sha256) + " · recorded SHA-256 " +
                   (in.recorded_sha256 ? display_value(*in.recorded_sha256) : Shown("unreported")));
    if (parse_artifact_kind(in.artifact) == ArtifactKind::Verdict) {
        std::optional<std::uint64_t> gap_ns;
        std::optional<std::string_view> beyond;  // an integer past the 64 bits the gap is computed in
        if (in.summary)
            if (const Json* g = json_member(*in.summary, "clock_max_boundary_gap_ns")) {
                gap_ns = json_uint(*g);
                beyond = json_big_integer(*g);
            }
        // Tested before gap_ns, so that a number past 64 bits is shown by its digits and not
        // computed with. When neither is set, the gap was missing or no usable integer and is
        // called unreported.
        if (beyond) {
            rows.push_back("Scenario clock gap " + display_value(*beyond) +
                           " ns is beyond the unsigned 64-bit bound (18446744073709551615) · criterion unreported · "
                           "no acceptance inference");
        } else if (gap_ns) {
            // Turns nanoseconds into milliseconds: 2500000 reads "2.50ms".
            rows.push_back("UNVERIFIED scenario clock gap " + shown_fixed(static_cast<double>(*gap_ns) / 1e6, 2) +
                           "ms · criterion unreported for this job · no acceptance inference");
        } else {
            rows.emplace_back("Scenario clock gap unreported · criterion unreported · no acceptance inference");
        }
    }
    rows.emplace_back("── Bounded excerpt ──");

    constexpr std::size_t max_lines = 80;
    constexpr std::size_t max_chars = 3000;
    const std::vector<std::string> lines = collect_owned_texts(in.content);
    // Blank lines are skipped below yet count towards the 80, so fewer rows may be shown. The
    // length limit counts characters and not bytes.
    for (std::size_t i = 0; i < lines.size() && i < max_lines; ++i) {
        // Whole lines: the pane breaks them, once shown, into rows as wide as it paints them.
        const std::string_view line = utf8::first_chars(lines[i], max_chars);
        if (line.empty()) continue;
        rows.push_back(display_text(line));
    }
    return rows;
}

}  // namespace lw
