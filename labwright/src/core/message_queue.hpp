// The one road back from a worker thread to the view: a worker posts one UiMessage into the
// Workbench's MessageQueue, tagged with the generation it captured at its start (or
// untagged), and the pump takes the whole queue every 80 ms and applies it on the UI thread.
//
// The queue is bounded: when 256 or more entries wait, a post first drops 128 of them, event
// lines (ServiceEventLine, LiveEvent) before anything else, oldest first. Results such as a
// job's view and its result are posted once for a finished job and would never come again,
// while event lines only thin the log; dropped ServiceEventLine messages are counted in
// lost_event_lines, which the window shows as "queue lost".
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/cache_files.hpp"
#include "client/pending.hpp"
#include "client/workflow_cache.hpp"
#include "protocol/display_text.hpp"
#include "records/artifact_kind.hpp"
#include "records/job_ownership.hpp"
#include "records/job_phase.hpp"
#include "records/records.hpp"
#include "scene/scene_state.hpp"

namespace lw {

// Where the connection to the local service stands. The label says it in words; the views and
// the action rules decide on it (`connected()` in workbench.hpp).
enum class ServiceLink : std::uint8_t {
    Offline,       // not connected yet, or a connect failed
    Connecting,    // a connect is under way
    Connected,     // the service answered the connect or the last read
    Reconnecting,  // a read of the job on view failed
    Unavailable,   // a saved job could not be inspected: no client
};


enum class ArmSide : std::uint8_t { A, B };

namespace msg {

// A run chosen for the scenes, as job.get read it.
struct LoadedRun {
    std::string job_id;
    std::string operation;
    std::optional<Json> result;
};

struct RunLoaded {
    std::uint64_t scene_generation = 0;
    std::variant<LoadedRun, Shown> run;  // the run, or the error as shown (displayed once, by the worker)
};
struct LiveEvent {
    std::string job_id;
    std::uint64_t sequence = 0;
    ServiceWord<JobState> kind;
    std::optional<double> wall_time;
};
struct ScenePrepared {
    ScenePreparedAnswer answer;
    std::uint64_t scene_generation = 0;
    ArmSide side = ArmSide::A;
};
struct SceneFrameLoaded {
    std::string scene_id;
    SceneFrameAnswer answer;
    std::uint64_t scene_generation = 0;
    double t = 0.0;
    ArmSide side = ArmSide::A;
};
// The label the connect and the refresh post when the service answers.
inline constexpr Words connected_label = "connected · local service";
// Where the connection stands now, and the label that says it.
struct ConnectionLabel {
    ServiceLink link = ServiceLink::Offline;
    Shown text;
};
inline ConnectionLabel connected() { return {ServiceLink::Connected, connected_label}; }
struct DemoStep {
    std::uint8_t streaming = 0;
    std::uint8_t stage = 0;
};
struct EvidencePageText {
    Shown text;
};
struct WorkspaceOpened {
    Workspace workspace;
};
struct JobView {
    JobView() = default;
    JobView(std::string id, lw::JobPhase p, JobOwnership o, bool cancel, std::string op = {})
        : job_id(std::move(id)), phase(p), ownership(std::move(o)), can_cancel(cancel), operation(std::move(op)) {}
    std::string job_id;
    lw::JobPhase phase = lw::JobPhase::None;
    JobOwnership ownership;
    bool can_cancel = false;
    std::string operation;  // the service's word for what the job runs; empty where the read did not say
};
struct JobResult {
    std::string job_id;
    Json result;
};
struct JobPhase {
    lw::JobPhase phase = lw::JobPhase::None;
};
struct JobIdentityLine {
    std::string job_id;
    Shown text;
};
struct JobWorkspace {
    std::string job_id;
    Workspace workspace;
};
struct StatusLine {
    Shown text;
};
struct ServiceEventLine {
    Shown text;
};
struct CandidateReady {
    Candidate candidate;
};
struct EditorTextRecovered {
    std::string text;
};
struct ProposalReady {
    Proposal proposal;
};
struct ApprovalGranted {
    Approval approval;
};
struct CandidateCommitted {
    CandidateCommit commit;
};
struct SimulationPlanLoaded {
    SimulationPlan plan;
};
struct SimulationApproved {
    SimulationApproval approval;
};
struct CanonicalGatePassed {
    bool passed = false;
};
struct WorkflowStatus {
    Shown text;
};
// The saved change a retirement would set aside, for the user to confirm, and the text that asks.
struct RetirementAsked {
    WorkflowCache record;
    Shown text;
    std::optional<CacheFileIdentity> unreadable = std::nullopt;  // the record file, when it cannot be read
};
// The saved change was retired; the view lets go of its records.
struct WorkflowRetired {
    Shown text;
};
// The saved change is not the one the view shows (another window changed it): the view lets go
// of the change it showed.
struct ViewedChangeSuperseded {
    Shown text;
};
struct HistoryPage {
    JobPage page;
};
struct HistoryRefreshed {
    JobPage page;
};
struct HistoryError {
    Shown text;
};
struct EvidenceLines {
    std::vector<Shown> lines;
};
struct CachesLoaded {
    std::optional<Pending> pending;
    std::optional<WorkflowCache> workflow;
};
struct ArtifactMetadata {
    std::string job_id;
    std::string artifact_ref;
    Shown text;
    std::uint64_t request_generation = 0;
};
struct AttemptEvidence {
    AttemptInspection inspection;
    std::uint64_t request_generation = 0;
};
struct AttemptEvidenceError {
    std::string job_id;
    std::string control;
    ArtifactKind artifact_kind = ArtifactKind::Proof;
    Shown error;  // as error_text shows it
    std::uint32_t seed = 0;
    std::uint64_t request_generation = 0;
};
struct DiagnosticLoaded {
    std::string context_id;
    std::string source_hash;
    std::string environment_hash;
    std::vector<Shown> lines;
    std::uint64_t request_generation = 0;
};
// A read of the job on view that the service refused: the status line says so until the service
// reports the job again or the view shows another job.
struct JobReadRefused {
    std::string job_id;
    Shown text;
};

}  // namespace msg

// The 36 kinds, in their order of declaration.
using UiMessage = std::variant<
    msg::RunLoaded, msg::LiveEvent, msg::ScenePrepared, msg::SceneFrameLoaded, msg::ConnectionLabel, msg::DemoStep,
    msg::EvidencePageText, msg::WorkspaceOpened, msg::JobView, msg::JobResult, msg::JobPhase, msg::JobIdentityLine,
    msg::JobWorkspace, msg::StatusLine, msg::ServiceEventLine, msg::CandidateReady, msg::EditorTextRecovered,
    msg::ProposalReady, msg::ApprovalGranted, msg::CandidateCommitted, msg::SimulationPlanLoaded,
    msg::SimulationApproved, msg::CanonicalGatePassed, msg::WorkflowStatus, msg::RetirementAsked, msg::WorkflowRetired, msg::ViewedChangeSuperseded,
    msg::HistoryPage, msg::HistoryRefreshed,
    msg::HistoryError, msg::EvidenceLines, msg::CachesLoaded, msg::ArtifactMetadata, msg::AttemptEvidence,
    msg::AttemptEvidenceError, msg::DiagnosticLoaded, msg::JobReadRefused>;

// The counter a tagged entry answers to: the view's generation, or the connection's, which only
// a new connect moves (the connect's own reads after "connected": a submission that takes the
// view over does not void them).
enum class Gate : std::uint8_t { view, connection };

struct QueuedMessage {
    std::optional<std::uint64_t> generation;  // absent for an ungated post
    UiMessage message;
    Gate gate = Gate::view;
};

// The queue, shared by reference counting between the Workbench and every worker that may
// post. Its lock is poisoned when a post fails half-way (an allocation failure while it held
// the lock): posts then drop their messages, take_all reports it and purge_queue is fatal.
class MessageQueue {
public:
    // Entries waiting at most after any post, and how many a full queue drops at once.
    static constexpr std::size_t bound = 256;
    static constexpr std::size_t trim = 128;

    std::size_t size() const;

private:
    friend void post_entry(MessageQueue&, const std::atomic<std::uint64_t>*, std::optional<std::uint64_t>, UiMessage, Gate);
    friend std::uint64_t purge_queue(MessageQueue&, std::atomic<std::uint64_t>&);
    friend std::optional<std::vector<QueuedMessage>> take_all(MessageQueue&);
    friend void poison_for_test(MessageQueue&);

    mutable std::mutex mutex_;
    std::vector<QueuedMessage> entries_;
    bool poisoned_ = false;
};

using GenerationCounter = std::atomic<std::uint64_t>;

// The number of ServiceEventLine messages that the bound of any queue has dropped; shared by
// all windows, never reset.
extern std::atomic<std::uint64_t> lost_event_lines;

// A gated post: dropped when `generation` no longer holds `captured` (checked under the lock).
void post_message(MessageQueue& queue, const GenerationCounter& generation, std::uint64_t captured, UiMessage message);
// A post gated by the connection's generation (the connect's reads after "connected").
void post_connection_message(MessageQueue& queue, const GenerationCounter& connection_generation, std::uint64_t captured,
                             UiMessage message);
// An untagged post, queued whatever the generation is (scene, run-loading and demo workers).
void post_message_ungated(MessageQueue& queue, UiMessage message);

// Under the queue lock: moves the generation on by one and keeps only the run and scene
// answers (RunLoaded, ScenePrepared, SceneFrameLoaded) and the entries gated by the connection's
// generation, which that counter voids. Returns the new generation. A
// poisoned lock is fatal ("message queue poisoned").
std::uint64_t purge_queue(MessageQueue& queue, GenerationCounter& generation);

// The whole queue, oldest first, leaving it empty; nothing when the lock is poisoned.
std::optional<std::vector<QueuedMessage>> take_all(MessageQueue& queue);

// The shared post step behind every post (no generation test when `generation` is null).
void post_entry(MessageQueue& queue, const GenerationCounter* generation, std::optional<std::uint64_t> captured,
                UiMessage message, Gate gate = Gate::view);

// Marks the lock poisoned, as a post that failed half-way would.
void poison_for_test(MessageQueue& queue);

}  // namespace lw
