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
#include <string>
#include <utility>
#include <vector>

#include "client/pending.hpp"
#include "client/service_client.hpp"
#include "client/workflow_cache.hpp"
#include "core/environment.hpp"
#include "core/message_queue.hpp"
#include "records/job_phase.hpp"
#include "records/records.hpp"
#include "scene/live_watch.hpp"
#include "scene/scene_state.hpp"

namespace lw {

enum class Mode : std::uint8_t { Replay = 0, Live = 1, Compare = 2 };

enum class Pane : std::uint8_t {
    Home = 0,
    ServiceLogs = 1,
    CandidateDiff = 2,
    DemoLog = 3,
    DemoDiff = 4,
    Editor = 5,
    Review = 6,
    ServiceResult = 7,
    SimulationPlan = 8,
    PairedArmInspector = 9,
    Recovery = 10,
    ServiceArtifacts = 11,
    EvidenceGaps = 12,
    RetainedDiagnostic = 13,
};

// A text input as plain state; the window binds it to its widget.
struct TextInput {
    std::string text;
    std::string placeholder;
    std::uint32_t rows = 1;
    bool multi_line = false;
};

// A gated read on its way (a history page, artifact metadata, an attempt chunk, the retained
// diagnostic): the queue generation its worker captured and the progress lines it left in the
// view. Once the generation moves its answer can no longer arrive, so the apply step takes the
// progress back (settle_dropped_reads) instead of leaving it up until some later read.
struct ReadInFlight {
    std::uint64_t generation = 0;
    std::vector<std::string> progress;
};

// How a worker builds its service client: from_env, unless a test points it elsewhere.
using ClientSource = std::function<Result<ServiceClient>()>;

struct Workbench {
    // Shared with workers.
    std::shared_ptr<MessageQueue> message_queue = std::make_shared<MessageQueue>();
    std::shared_ptr<GenerationCounter> generation = std::make_shared<GenerationCounter>(0);
    std::shared_ptr<GenerationCounter> demo_generation = std::make_shared<GenerationCounter>(0);
    std::shared_ptr<std::atomic<bool>> mutation_busy = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> cancel_in_flight = std::make_shared<std::atomic<bool>>(false);
    // The demo_generation value of the demo worker that is still running, 0 when none is: the
    // worker clears it as it ends, so a stream whose last step was dropped can start again.
    std::shared_ptr<GenerationCounter> demo_running = std::make_shared<GenerationCounter>(0);
    ClientSource client_source = from_env;

    // Where the workbench reads its environment variables (the process environment unless a
    // test gives another).
    EnvLookup env;

    std::optional<std::uint64_t> arm_evidence_offset;
    SceneState scene_a;
    SceneState scene_b;
    std::string connection_label = "offline · cached fixture";
    // A connect is under way: set when it starts, cleared by the first connection label it
    // (or anything else) reports.
    bool connecting = false;
    std::string evidence_page_text = "Evidence list unavailable until service connection";
    JobPhase job_phase = JobPhase::None;
    std::string job_ownership = "unknown";
    std::string job_result_text = "No service job result yet";
    std::vector<std::string> result_json_lines;
    std::string job_identity_line = "no job identity";
    std::string selected_job_line;
    std::string status_line;
    std::vector<std::string> service_log_lines;
    std::vector<std::string> plan_json_lines;
    std::string workflow_status = "No candidate created; service editing is explicit";
    std::vector<JobSummary> runs_list;
    std::string history_status = "Connect for service history";
    std::vector<std::string> evidence_lines;
    std::string artifact_metadata_text = "Select a current-job artifact reference to inspect service metadata";
    std::string arm_artifact_kind = "proof";
    std::vector<std::string> arm_evidence_lines;
    std::vector<std::string> diagnostic_lines{"Connect to inspect a pinned retained diagnostic"};
    LiveJobWatch live_watch;
    std::optional<std::string> inspected_job_id;
    std::optional<Workspace> job_workspace;
    std::optional<Workspace> workspace;
    std::optional<std::string> current_job_id;
    std::optional<std::pair<std::string, std::string>> paired_notice;
    std::optional<Candidate> current_candidate;
    std::optional<Proposal> current_proposal;
    std::optional<Approval> current_approval;
    std::optional<CandidateCommit> current_commit;
    std::optional<SimulationPlan> simulation_plan;
    std::optional<SimulationApproval> canonical_approval;
    std::optional<SimulationApproval> paired_approval;
    std::optional<std::string> pending_editor_text;
    std::optional<std::string> runs_next_cursor;
    std::optional<std::string> selected_artifact_ref;
    std::optional<Pending> pending_state;
    std::optional<WorkflowCache> workflow_state;
    std::optional<std::string> pending_run_id;
    std::optional<Json> selected_result;
    std::optional<ReadInFlight> history_read;
    std::optional<ReadInFlight> artifact_read;
    std::optional<ReadInFlight> attempt_read;
    std::optional<ReadInFlight> diagnostic_read;

    TextInput editor_input{"", "Create a candidate to load the bounded existing file", 16, true};
    TextInput reviewer_input{"", "Reviewer identity", 1, false};
    TextInput rationale_input{"", "Reason for approving this exact diff", 1, false};
    TextInput simulation_reviewer_input{"", "Simulation plan reviewer", 1, false};
    TextInput simulation_rationale_input{"", "Reason for this exact plan/action", 1, false};

    std::size_t list_index = 0;
    std::size_t result_lane = 0;
    std::uint64_t evicted_line_count = 0;
    std::uint64_t artifact_generation = 0;
    std::size_t selected_attempt = 0;
    std::uint64_t attempt_generation = 0;
    std::uint64_t diagnostic_generation = 0;
    // Whether the command palette is open (the window owns its widgets and query).
    bool palette_open = false;

    bool read_only = false;
    bool job_view_loaded = false;
    bool demo_streaming = false;
    bool job_owned = false;
    bool demo_started = false;
    bool canonical_gate_ok = false;
    bool focused_check_passed = false;
    bool show_review_bindings = false;
    bool reset_review_inputs = false;
    bool history_loading = false;
    bool startup_inspection_done = false;
    bool runs_sheet_open = false;
    Mode view_mode = Mode::Replay;
    std::optional<Mode> pending_mode;
    std::uint8_t demo_stage = 0;
    Pane pane = Pane::Home;
};

// A new Workbench in its initial state (shared, so that the pump can hold it weakly). Reads QUORVELIN_SCENE_MODE and, in read-only
// inspection only, QUORVELIN_INSPECT_PANE; connects to nothing.
std::shared_ptr<Workbench> build_workbench(bool read_only, EnvLookup env = process_env());

// As build_workbench, read-only exactly when QUORVELIN_READONLY_INSPECT is "1".
std::shared_ptr<Workbench> workbench_from_env(EnvLookup env = process_env());

// Back to attempt 0 with no arm evidence and no artifact selected; both request counters move,
// so answers still on their way for the old selection are not applied.
void clear_arm_and_artifact_selection(Workbench& wb);

// The job on view is loaded, owned by this window and not finished.
bool is_owned_active_job(const Workbench& wb);

// Where a palette arm item points now: the index of the first arm of scene A with its control
// and seed, none when the arm is gone.
std::optional<std::size_t> find_arm(const Workbench& wb, std::string_view control, std::uint32_t seed);
// The run with this id in the runs list now, none when it is gone.
const JobSummary* find_run(const Workbench& wb, std::string_view job_id);

}  // namespace lw
