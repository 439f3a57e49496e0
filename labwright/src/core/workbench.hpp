// The state of one window's main view: everything the home screen and the overlay panes
// show, every launcher changes and the pump applies worker results to. It lives on the UI
// thread; the queue, the two counters and the two flags are shared with worker threads
// through reference-counted handles that are created once here and never replaced.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/cache_files.hpp"
#include "client/pending.hpp"
#include "client/service_client.hpp"
#include "client/workflow_cache.hpp"
#include "core/environment.hpp"
#include "core/page_mover.hpp"
#include "core/panes.hpp"
#include "core/message_queue.hpp"
#include "protocol/display_text.hpp"
#include "protocol/one_writer.hpp"
#include "records/artifact_kind.hpp"
#include "records/job_ownership.hpp"
#include "records/job_phase.hpp"
#include "records/records.hpp"
#include "scene/live_watch.hpp"
#include "scene/scene_state.hpp"

namespace lw {

enum class Mode : std::uint8_t { Replay = 0, Live = 1, Compare = 2 };

// A text input as plain state; the window binds it to its widget.
struct TextInput {
    std::string text;
    Shown placeholder;
    std::uint32_t rows = 1;
    bool multi_line = false;
};

// A gated read on its way (a history page, artifact metadata, an attempt chunk, the retained
// diagnostic): the queue generation its worker captured and the progress lines it left in the
// view. Once the generation moves its answer can no longer arrive, so the apply step takes the
// progress back (settle_dropped_reads) instead of leaving it up until some later read.
struct ReadInFlight {
    std::uint64_t generation = 0;
    std::vector<Shown> progress;
};

// How a worker builds its service client: from_env, unless a test points it elsewhere.
using ClientSource = std::function<Result<ServiceClient>()>;

// A counter shared with worker threads whose constness follows its holder's: through a const
// ThreadHandles it is read, or shared for reading; only through a writable one is it moved or
// shared for moving. It is copied only from a writable holder, so a copy cannot undo the const.
class SharedCounter {
public:
    SharedCounter() = default;
    SharedCounter(SharedCounter&) = default;
    SharedCounter(SharedCounter&&) = default;
    SharedCounter& operator=(SharedCounter&) = default;
    SharedCounter& operator=(SharedCounter&&) = default;

    const GenerationCounter& operator*() const { return *counter_; }
    GenerationCounter& operator*() { return *counter_; }
    const GenerationCounter* operator->() const { return counter_.get(); }
    GenerationCounter* operator->() { return counter_.get(); }
    operator std::shared_ptr<const GenerationCounter>() const { return counter_; }
    operator std::shared_ptr<GenerationCounter>() { return counter_; }

private:
    std::shared_ptr<GenerationCounter> counter_ = std::make_shared<GenerationCounter>(0);
};

// The handles shared with worker threads: reference-counted and thread-safe.
struct ThreadHandles {
    std::shared_ptr<MessageQueue> message_queue = std::make_shared<MessageQueue>();
    SharedCounter generation;
    // Moved by each connect only: the gate of what the connect reads after "connected".
    SharedCounter connection_generation;
    SharedCounter demo_generation;
    std::shared_ptr<std::atomic<bool>> mutation_busy = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> cancel_in_flight = std::make_shared<std::atomic<bool>>(false);
    // The demo_generation value of the demo worker that is still running, 0 when none is: the
    // worker clears it as it ends, so a stream whose last step was dropped can start again.
    std::shared_ptr<GenerationCounter> demo_running = std::make_shared<GenerationCounter>(0);
};

// A line that reports a moment: a refusal that holds while another step runs or a job is
// active, a refused read of a job, a run's end. The rule of every such line on the status line
// and the workflow status: it says when it stops being true (`until`), and once that has come
// and the line still reads it, the line reads again what it read before (settle_moment_lines);
// a line that something else has written since stays. So no line speaks of a moment that is
// over. A refused read is worded as the service refused it: for now (a retryable refusal), or
// for good.
struct MomentLine {
    enum class Until : std::uint8_t {
        step_ends,     // mutation_busy is free again
        job_settles,   // the job on view is no longer active
        job_reported,  // a job view of `job_id` carries the service's answer again, or the view
                       // shows another job
        job_left,      // the view shows another job than `job_id`
    };
    Shown text;
    Shown before;
    Until until = Until::step_ends;
    std::string job_id;               // job_reported, job_left
    std::uint64_t reported_views = 0;  // job_reported: JobWatch::reported_views when written
};

// The status line, with what it reports and when that ends. Every write goes through one of
// its calls, each of which says which kind of line it is: one that holds until another is said,
// a passing moment (MomentLine), or a failed read of one attempt's artifact, which a read of
// the same artifact that succeeds takes away. A line ends by what it reports, never by
// comparing texts: another line said over a moment ends the moment.
class StatusLine {
public:
    // A failed read of one attempt's artifact.
    struct ArtifactRead {
        ArtifactKind kind = ArtifactKind::Proof;
        std::string control;
        std::uint32_t seed = 0;
        bool operator==(const ArtifactRead&) const = default;
    };

    const Shown& text() const { return text_; }
    // The moment the line reports now, if it reports one.
    const std::optional<MomentLine>& moment() const { return moment_; }

    // A line that holds until another is said.
    void say(Shown text);
    // A moment's text until the moment is over; then the line reads what it read before the
    // first of the moments said over one another.
    void say_for_now(MomentLine moment);
    void refuse_for_now(Shown text, MomentLine::Until until);
    // A failed read of `read`: holds until another line is said or a read of `read` succeeds.
    void say_read_failed(ArtifactRead read, Shown text);
    // A read of `read` succeeded: the line of its failure, if the line reads it now, goes.
    void read_succeeded(const ArtifactRead& read);
    // Ends the moment once `over` says it is: true when the line went back to its text from
    // before.
    template <class Over>
    bool settle(const Over& over) {
        if (!moment_ || !over(*moment_)) return false;
        text_ = std::move(moment_->before);
        moment_.reset();
        return true;
    }

private:
    Shown text_;
    std::optional<MomentLine> moment_;
    // The failed read the line reports, beneath any moment said over it.
    std::optional<ArtifactRead> failed_read_;
};

// A retirement the window asked the user to confirm: the saved record it would set aside. A
// second press retires that record only, and only while the workflow status still asks. A
// record file that cannot be read is asked about as the file it was judged (`unreadable`;
// `record` is then empty), and only that file is set aside.
struct RetirementQuestion {
    WorkflowCache record;
    std::optional<CacheFileIdentity> unreadable = std::nullopt;
};

// The workflow status: the one line of the reviewed change and the simulation evidence. Every
// write goes through one of its calls, each saying which kind of line it is; what it reports is
// read by that kind, never by comparing its text: a line that holds until another is said, a
// passing moment (as on the status line), or Retire saved change's question, which a second
// press confirms while the status still asks it.
class WorkflowStatus {
public:
    enum class Kind : std::uint8_t { Holds, Moment, AsksRetirement };

    explicit WorkflowStatus(Shown text) { line_.say(std::move(text)); }

    const Shown& text() const { return line_.text(); }
    const std::string& str() const { return line_.text().str(); }
    bool empty() const { return line_.text().empty(); }
    operator const Shown&() const { return line_.text(); }
    friend bool operator==(const WorkflowStatus& status, const Shown& text) { return status.text() == text; }
    friend bool operator==(const WorkflowStatus& status, std::string_view text) { return status.text() == text; }
    template <std::size_t N>
    friend bool operator==(const WorkflowStatus& status, const char (&text)[N]) {
        return status.text() == text;
    }
    friend std::ostream& operator<<(std::ostream& out, const WorkflowStatus& status) { return out << status.text(); }

    Kind kind() const {
        if (asked_) return Kind::AsksRetirement;
        return line_.moment() ? Kind::Moment : Kind::Holds;
    }
    const std::optional<MomentLine>& moment() const { return line_.moment(); }
    // The question the status asks now, none while it reads anything else.
    const RetirementQuestion* asked() const { return asked_ ? &*asked_ : nullptr; }

    // A line that holds until another is said.
    void say(Shown text) {
        asked_.reset();
        asked_before_moment_.reset();
        line_.say(std::move(text));
    }
    // A moment's text until the moment is over (StatusLine::say_for_now). Said over the
    // question, the question comes back with its text when the moment ends, and asks again.
    void say_for_now(MomentLine moment) {
        if (!line_.moment()) asked_before_moment_ = std::move(asked_);
        asked_.reset();
        line_.say_for_now(std::move(moment));
    }
    void refuse_for_now(Shown text, MomentLine::Until until) {
        say_for_now(MomentLine{std::move(text), Shown(), until, std::string(), 0});
    }
    // Retire saved change's question about `question`, in `text`.
    void ask(Shown text, RetirementQuestion question) {
        asked_before_moment_.reset();
        line_.say(std::move(text));
        asked_ = std::move(question);
    }
    // Ends the question, asked now or beneath a moment, with `text`, a line that holds: nothing
    // on screen asks any more (a new connection, after which a press asks again).
    void stop_asking(Shown text) {
        if (asked_ || asked_before_moment_) say(std::move(text));
    }
    template <class Over>
    bool settle(const Over& over) {
        if (!line_.settle(over)) return false;
        asked_ = std::move(asked_before_moment_);
        asked_before_moment_.reset();
        return true;
    }

private:
    StatusLine line_;
    std::optional<RetirementQuestion> asked_;
    // The question the line asked when the first of the moments said over it began.
    std::optional<RetirementQuestion> asked_before_moment_;
};

// The connection and the workspace it opened.
struct ConnectionState {
    ClientSource client_source = from_env;
    // Where the workbench reads its environment variables (the process environment unless a
    // test gives another).
    EnvLookup env;
    bool read_only = false;
    // In read-only inspection, the pane QUORVELIN_INSPECT_PANE names, read when the Workbench is
    // built; none otherwise and for a name that is no pane's.
    std::optional<Pane> inspect_pane;
    // Connecting while a connect is under way: from its start to the first connection label it
    // (or anything else) reports.
    ServiceLink link = ServiceLink::Offline;
    Shown label = "offline · cached fixture";
    std::optional<Workspace> workspace;
    std::optional<std::string> inspected_job_id;
    bool startup_inspection_done = false;
    StatusLine status_line;
    Shown evidence_page_text = "Evidence list unavailable until service connection";
    std::vector<Shown> evidence_lines;
};

// Scene A and scene B, and the mode that shows them.
struct SceneStates {
    SceneState scene_a;
    SceneState scene_b;
    Mode view_mode = Mode::Replay;
    std::optional<Mode> pending_mode;
};

// The home dock's workflow lanes, in the order of their entries ("home-task-0" …).
enum class DockLane : std::uint8_t { SlicePreflight, ReviewedChange, SimulationEvidence };
// The lane of an entry's index; an index past the last entry reads as the last lane.
constexpr DockLane dock_lane_at(std::size_t index) {
    constexpr std::size_t count = enum_count<DockLane>();
    return static_cast<DockLane>(index < count ? index : count - 1);
}

// The dock's lane whose results show, read as a lane. Only `show_result_lane` writes one
// (through ResultLaneWriter, workbench.cpp): no lane assigns it.
struct ResultLaneWriter;
using ResultLane = OneWriter<DockLane, ResultLaneWriter, StartsAt<DockLane::SlicePreflight>>;

// The live watch and the current job it follows: its phase, texts, events and result.
struct JobWatch {
    LiveJobWatch live_watch;
    std::optional<std::string> current_job_id;
    JobPhase phase = JobPhase::None;
    JobOwnership ownership = Ownership::Unknown;
    bool can_cancel = false;  // the service says this window may cancel the job
    bool view_loaded = false;
    std::optional<Workspace> workspace;
    Shown identity_line = "no job identity";
    Shown result_text = "No service job result yet";
    std::vector<Shown> result_json_lines;
    std::optional<Json> selected_result;
    std::optional<std::pair<Shown, Shown>> paired_notice;
    // The service's word for what the job on view runs, empty until a read of it says: only a
    // paired simulation's result brings the paired notice.
    std::string operation;
    ResultLane result_lane;
    std::vector<Shown> service_log_lines;
    std::uint64_t evicted_line_count = 0;
    // The job views applied that carried the service's answer: a refused read's line waits for
    // this count to move.
    std::uint64_t reported_views = 0;
};

// The runs list and the history pages it is read from.
struct RunsHistory {
    std::vector<JobSummary> list;
    std::optional<std::string> next_cursor;
    Shown history_status = "Connect for service history";
    bool history_loading = false;
    std::optional<ReadInFlight> history_read;
    std::optional<std::string> pending_run_id;
    Shown selected_job_line;
};

// The reviewed change and the simulation evidence, the cache states read at connect, and the
// review inputs.
struct ReviewWorkflow {
    WorkflowStatus status{"No candidate created; service editing is explicit"};
    std::optional<Candidate> current_candidate;
    std::optional<Proposal> current_proposal;
    std::optional<Approval> current_approval;
    std::optional<CandidateCommit> current_commit;
    std::optional<SimulationPlan> simulation_plan;
    std::vector<Shown> plan_json_lines;
    std::optional<SimulationApproval> canonical_approval;
    std::optional<SimulationApproval> paired_approval;
    bool canonical_gate_ok = false;
    bool focused_check_passed = false;
    std::optional<Pending> pending_state;
    std::optional<WorkflowCache> state;
    TextInput editor_input{"", "Create a candidate to load the bounded existing file", 16, true};
    TextInput reviewer_input{"", "Reviewer identity", 1, false};
    TextInput rationale_input{"", "Reason for approving this exact diff", 1, false};
    TextInput simulation_reviewer_input{"", "Simulation plan reviewer", 1, false};
    TextInput simulation_rationale_input{"", "Reason for this exact plan/action", 1, false};
    bool show_review_bindings = false;
};

// The transient overlay above the home screen: none, the command palette (the window owns its
// widgets and query) or the runs sheet. One value, so two are never open at once.
enum class HomeOverlay : std::uint8_t { None, Palette, RunsSheet };

// The overlay and its panes: which one is shown, the home screen's transient overlay, the demo
// stream, and the reads and selections of the inspection panes.
struct PaneState {
    // Set through show_pane(), which closes the transient overlay when the page changes.
    Pane pane = Pane::Home;
    HomeOverlay overlay = HomeOverlay::None;
    bool palette_open() const { return overlay == HomeOverlay::Palette; }
    bool sheet_open() const { return overlay == HomeOverlay::RunsSheet; }
    std::size_t list_index = 0;
    bool demo_streaming = false;
    bool demo_started = false;
    std::uint8_t demo_stage = 0;
    ArtifactKind arm_artifact_kind = ArtifactKind::Proof;
    std::size_t selected_attempt = 0;
    std::uint64_t attempt_generation = 0;
    std::optional<ReadInFlight> attempt_read;
    std::vector<Shown> arm_evidence_lines;
    std::optional<std::uint64_t> arm_evidence_offset;
    Shown artifact_metadata_text = "Select a current-job artifact reference to inspect service metadata";
    std::optional<std::string> selected_artifact_ref;
    std::uint64_t artifact_generation = 0;
    std::optional<ReadInFlight> artifact_read;
    std::vector<Shown> diagnostic_lines{"Connect to inspect a pinned retained diagnostic"};
    std::uint64_t diagnostic_generation = 0;
    std::optional<ReadInFlight> diagnostic_read;
    // Who moved the page, the keys held since an answer took an input away, the answers that
    // came after the user moved on.
    PageMover mover;
};

// The state of one window: the groups above, each a named member (wb.job.phase). A view model
// takes the groups it reads, by const reference; a launcher, a worker listener or an apply
// step takes the groups it changes.
struct Workbench {
    ThreadHandles handles;
    ConnectionState connection;
    SceneStates scenes;
    JobWatch job;
    RunsHistory runs;
    ReviewWorkflow workflow;
    PaneState panes;
};

// Whether G is one of the Workbench's groups, and that group of a Workbench, by its type.
template <class G>
constexpr bool is_workbench_group =
    std::is_same_v<G, ThreadHandles> || std::is_same_v<G, ConnectionState> || std::is_same_v<G, SceneStates> ||
    std::is_same_v<G, JobWatch> || std::is_same_v<G, RunsHistory> || std::is_same_v<G, ReviewWorkflow> || std::is_same_v<G, PaneState>;
template <class G>
    requires is_workbench_group<G>
G& group_of(Workbench& wb) {
    return std::get<G&>(std::tie(wb.handles, wb.connection, wb.scenes, wb.job, wb.runs, wb.workflow, wb.panes));
}

// A new Workbench in its initial state (shared, so that the pump can hold it weakly). Reads QUORVELIN_SCENE_MODE and, in read-only
// inspection only, QUORVELIN_INSPECT_PANE; connects to nothing.
std::shared_ptr<Workbench> build_workbench(bool read_only, EnvLookup env = process_env());

// As build_workbench, read-only exactly when QUORVELIN_READONLY_INSPECT is "1".
std::shared_ptr<Workbench> workbench_from_env(EnvLookup env = process_env());

// Back to attempt 0 with no arm evidence and no artifact selected; both request counters move,
// so answers still on their way for the old selection are not applied.
void clear_arm_and_artifact_selection(PaneState& panes);
// Shows `pane` as the user asked for it. A page change (another pane, the home screen and back)
// closes the transient overlay: it belongs to the page it opened over, and nothing it held may
// outlive that page. It counts as the user's move (page_mover.hpp).
void show_pane(PaneState& panes, Pane pane);
// Opens or closes the home screen's transient overlay as the user asked; a change counts as the
// user's move.
void show_overlay(PaneState& panes, HomeOverlay overlay);
// Shows `pane` because `answer` asks for it, when the user stayed where they asked from: when
// the page changes, `mover.moved_by` names the answer and the pane it opened. Otherwise the
// page stays and the answer is noted as late. True when the pane is shown.
bool answer_shows_pane(PaneState& panes, Pane pane, PageAnswer answer);
// What the pane of `answer` shows of it now (the candidate, the proposal, the plan, the artifact,
// the workspace, the job on view by their ids); none when it shows nothing of it.
std::optional<std::string> late_subject(const Workbench& wb, PageAnswer answer);
// Whether the late answer's note is true now: what it brought is still what its pane shows.
bool late_note_stands(const Workbench& wb);
// After a message is applied: a late note just made takes its subject, and one whose subject is
// gone goes.
void settle_late_note(Workbench& wb);

// The job on view as the prior-result line keeps it once another job takes its place:
// "job {id} · {identity line} · {result text}". The job must have an id.
Shown prior_job_line(const JobWatch& job);

// Another job takes the view: its result, identity, workspace and service log are not known
// yet (the texts say so), the arm and artifact selection start again, and the focused check
// no longer counts as passed.
void forget_job_on_view(JobWatch& job, ReviewWorkflow& workflow, PaneState& panes, Shown result_text,
                        Shown identity_line);

// The job on view is loaded, owned by this window and not finished.
// Connected: the service answered and a workspace is open. The views' look and the action
// rules' refusals both read it.
bool connected(const ConnectionState& connection);
// The dock's lane whose results show: the one writer of `JobWatch::result_lane`, for a result's
// check and a click on a lane's entry.
void show_result_lane(JobWatch& job, DockLane lane);
// A connect is under way.
inline bool connecting(const ConnectionState& connection) { return connection.link == ServiceLink::Connecting; }

bool is_owned_active_job(const JobWatch& job);

// Compare with scene B's summary "ready": the second side is taken.
bool compare_b_taken(const SceneStates& scenes);
// Compare with scene B showing a run, ready or not yet.
bool compare_active(const SceneStates& scenes);

// Where a palette arm item points now: the index of the first arm of scene A with its control
// and seed, none when the arm is gone.
std::optional<std::size_t> find_arm(const SceneStates& scenes, std::string_view control, std::uint32_t seed);
// The run with this id in the runs list now, none when it is gone.
const JobSummary* find_run(const RunsHistory& runs, std::string_view job_id);

}  // namespace lw
