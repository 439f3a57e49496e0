/*
 * Builds a window's Workbench and holds the rules by which its groups change together. The
 * environment is read once at construction, for the opening pane and a pending scene mode, and the
 * lookup is then kept in the connection group. Page changes by the user and by arriving answers
 * end in the same pane setter, but only the user's count as a move; an answer that finds the user
 * gone leaves a late note, which is settled against what its pane shows. The rest keeps the status
 * line's layers, resets the view for another job and answers small questions about state.
 */
#include "core/workbench.hpp"

#include "protocol/display_text.hpp"
#include "protocol/utf8.hpp"

namespace lw {

std::shared_ptr<Workbench> build_workbench(bool read_only, EnvLookup env) {
    auto wb = std::make_shared<Workbench>();
    wb->connection.read_only = read_only;
    if (read_only && env)
        if (const std::optional<std::string> name = env("QUORVELIN_INSPECT_PANE")) wb->connection.inspect_pane = inspect_pane(*name);
    // Only the retained diagnostic changes the opening page; another inspect pane is just
    // remembered. The field is written directly, so start-up does not count as a user's move.
    if (wb->connection.inspect_pane == Pane::RetainedDiagnostic) wb->panes.pane = Pane::RetainedDiagnostic;
    if (env_is(env, "QUORVELIN_SCENE_MODE", "compare")) wb->scenes.pending_mode = Mode::Compare;
    // Moved last, because the reads above still call it.
    wb->connection.env = std::move(env);
    return wb;
}

std::shared_ptr<Workbench> workbench_from_env(EnvLookup env) {
    const bool read_only = env_is(env, "QUORVELIN_READONLY_INSPECT", "1");
    return build_workbench(read_only, std::move(env));
}

namespace {

void set_pane(PaneState& panes, Pane pane) {
    // Compared before the pane is overwritten: showing the same page again leaves its overlay
    // open.
    if (panes.pane != pane) panes.overlay = HomeOverlay::None;
    panes.pane = pane;
    pane_seen(panes.mover, pane);
}

}  // namespace

void show_pane(PaneState& panes, Pane pane) {
    if (panes.pane != pane) user_moved_page(panes.mover);
    set_pane(panes, pane);
}

void show_overlay(PaneState& panes, HomeOverlay overlay) {
    if (panes.overlay == overlay) return;
    user_moved_page(panes.mover);
    panes.overlay = overlay;
}

bool answer_shows_pane(PaneState& panes, Pane pane, PageAnswer answer) {
    // The page is already there, so the overlay and the moved_by text stay as they are.
    if (panes.pane == pane) {
        pane_seen(panes.mover, pane);
        return true;
    }
    if (!user_stayed(panes.mover, answer)) {
        note_late(panes.mover, answer, pane);
        return false;
    }
    set_pane(panes, pane);
    // The pane's own title up to its first " · ", as the pane column heads it.
    const Shown title = pane_row(pane).title;
    panes.mover.moved_by = Shown(row_of(page_answer_rows, answer).what) + " opened " + title.piece(0, title.str().find(" · "));
    return true;
}

// The newline keeps joined ids apart: job "7" with artifact "a" gives "7\na", and its result alone
// "7\n". A plan without a plan_ref gives an empty string, which still counts as a subject, unlike
// none.
std::optional<std::string> late_subject(const Workbench& wb, PageAnswer answer) {
    const ReviewWorkflow& workflow = wb.workflow;
    const auto job_and = [&](const std::string& what) -> std::optional<std::string> {
        if (!wb.job.current_job_id) return std::nullopt;
        return *wb.job.current_job_id + "\n" + what;
    };
    switch (answer) {
    case PageAnswer::Candidate:
        if (!workflow.current_candidate) return std::nullopt;
        return workflow.current_candidate->candidate_id;
    case PageAnswer::Proposal:
        if (!workflow.current_proposal) return std::nullopt;
        return workflow.current_proposal->candidate_id + "\n" + workflow.current_proposal->proposal_id;
    case PageAnswer::Plan:
        if (!workflow.simulation_plan) return std::nullopt;
        return workflow.simulation_plan->plan_ref.value_or(std::string());
    case PageAnswer::Artifact:
        if (!wb.panes.selected_artifact_ref) return std::nullopt;
        return job_and(*wb.panes.selected_artifact_ref);
    case PageAnswer::Workspace: {
        if (!wb.connection.workspace) return std::nullopt;
        const Workspace& w = *wb.connection.workspace;
        return w.context_id + "\n" + w.source_hash + "\n" + w.environment_hash;
    }
    case PageAnswer::JobResult:
        if (!wb.job.selected_result) return std::nullopt;
        return job_and(std::string());
    }
    return std::nullopt;
}

bool late_note_stands(const Workbench& wb) {
    const std::optional<LateAnswer>& late = wb.panes.mover.late;
    return late && (!late->subject || late_subject(wb, late->answer) == late->subject);
}

void settle_late_note(Workbench& wb) {
    std::optional<LateAnswer>& late = wb.panes.mover.late;
    if (!late) return;
    // A fresh note has no subject yet, so this call fills it in, or drops the note when the pane
    // shows nothing. Later calls only compare.
    if (!late->subject) {
        late->subject = late_subject(wb, late->answer);
        if (!late->subject) late.reset();
    } else if (!late_note_stands(wb)) {
        late.reset();
    }
}

void StatusLine::say(Shown text) {
    text_ = std::move(text);
    moment_.reset();
    failed_read_.reset();
}

void StatusLine::say_for_now(MomentLine moment) {
    // Over an earlier moment its saved text is carried on: "A" covered by "B" and then "C" goes
    // back to "A", never to "B". failed_read_ is kept, since the failure's line may be what comes
    // back.
    moment.before = moment_ ? std::move(moment_->before) : std::move(text_);
    text_ = moment.text;
    moment_ = std::move(moment);
}

void StatusLine::refuse_for_now(Shown text, MomentLine::Until until) {
    say_for_now(MomentLine{std::move(text), Shown(), until, std::string(), 0});
}

void StatusLine::say_read_failed(ArtifactRead read, Shown text) {
    say(std::move(text));
    // Set after say(), which clears it.
    failed_read_ = std::move(read);
}

void StatusLine::read_succeeded(const ArtifactRead& read) {
    // With no failed read recorded the optional differs from every read, so an unrelated line is
    // not wiped.
    if (moment_ || failed_read_ != read) return;
    say(Shown());
}

void clear_arm_and_artifact_selection(PaneState& panes) {
    panes.selected_attempt = 0;
    panes.arm_evidence_lines.clear();
    panes.arm_evidence_offset.reset();
    ++panes.attempt_generation;
    panes.selected_artifact_ref.reset();
    ++panes.artifact_generation;
}

Shown prior_job_line(const JobWatch& job) {
    return "job " + display_value(*job.current_job_id) + " · " + job.identity_line + " · " + job.result_text;
}

// Take prior_job_line first if it is wanted, because both texts it quotes are overwritten here.
// The job's id, phase and ownership are left for the caller to set.
void forget_job_on_view(JobWatch& job, ReviewWorkflow& workflow, PaneState& panes, Shown result_text,
                        Shown identity_line) {
    job.result_text = std::move(result_text);
    job.paired_notice.reset();
    job.result_json_lines.clear();
    job.selected_result.reset();
    clear_arm_and_artifact_selection(panes);
    workflow.focused_check_passed = false;
    job.identity_line = std::move(identity_line);
    job.workspace.reset();
    job.service_log_lines.clear();
    job.evicted_line_count = 0;
}

bool compare_b_taken(const SceneStates& scenes) { return scenes.view_mode == Mode::Compare && scene_ready(scenes.scene_b); }

bool compare_active(const SceneStates& scenes) {
    return scenes.view_mode == Mode::Compare && scenes.scene_b.run_job_id.has_value();
}

bool connected(const ConnectionState& connection) {
    return connection.link == ServiceLink::Connected && connection.workspace.has_value();
}

// The one hand that stores the result lane, for show_result_lane.
struct ResultLaneWriter {
    static void write(ResultLane& shown, DockLane lane) { shown.value_ = lane; }
};

void show_result_lane(JobWatch& job, DockLane lane) { ResultLaneWriter::write(job.result_lane, lane); }

bool is_owned_active_job(const JobWatch& job) {
    // Ownership alone is not enough: an owned, running job with can_cancel false also gives false.
    if (!job.view_loaded || !job.current_job_id || !job.can_cancel || !job.ownership.is(Ownership::Owned)) return false;
    return job_phase_active(job.phase);
}

std::optional<std::size_t> find_arm(const SceneStates& scenes, std::string_view control, std::uint32_t seed) {
    const auto& arms = scenes.scene_a.arms;
    for (std::size_t i = 0; i < arms.size(); ++i)
        if (arms[i].control == control && arms[i].seed == seed) return i;
    return std::nullopt;
}

// The pointer leads into runs.list, so it must not be kept across a change of that list.
const JobSummary* find_run(const RunsHistory& runs, std::string_view job_id) {
    for (const JobSummary& run : runs.list)
        if (run.id == job_id) return &run;
    return nullptr;
}

}  // namespace lw
