// The typed records of the local service's answers, the job-state enumeration, and one
// reading entry point per record.
//
// Every entry point takes one JSON value (consumed: texts, lists and JSON values are moved
// into the record) and returns the record or a ClientError of kind invalid_data carrying the
// reader's one-line message. A record is accepted as an object (members by name, in any order,
// members of other names skipped) or as an array of its members' values in member order; each
// nesting level chooses its form on its own. The reading rules and the message texts live in
// records/mapping.hpp and records/messages.hpp.
//
// Field names are the wire names; fields stand in wire order. An optional member is a
// std::optional, a list a std::vector, any JSON value a Json, a word we decide on a ServiceWord.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/enum_rows.hpp"
#include "protocol/error.hpp"
#include "records/check_names.hpp"
#include "records/service_word.hpp"

namespace lw {

using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------------
// Job states, in their wire order; Succeeded and every state after it are finished.

enum class JobState : std::uint8_t {
    Accepted,
    Preparing,
    Running,
    Collecting,
    Evaluating,
    Succeeded,
    Failed,
    Invalid,
    Canceled,
    Interrupted,
};

struct JobStateRow {
    JobState value;
    std::string_view name;  // on the wire; one l in "canceled"
    std::string_view title;
    bool finished;
};

inline constexpr std::array job_state_rows{
    JobStateRow{JobState::Accepted, "accepted", "Accepted", false},
    JobStateRow{JobState::Preparing, "preparing", "Preparing", false},
    JobStateRow{JobState::Running, "running", "Running", false},
    JobStateRow{JobState::Collecting, "collecting", "Collecting", false},
    JobStateRow{JobState::Evaluating, "evaluating", "Evaluating", false},
    JobStateRow{JobState::Succeeded, "succeeded", "Succeeded", true},
    JobStateRow{JobState::Failed, "failed", "Failed", true},
    JobStateRow{JobState::Invalid, "invalid", "Invalid", true},
    JobStateRow{JobState::Canceled, "canceled", "Canceled", true},
    JobStateRow{JobState::Interrupted, "interrupted", "Interrupted", true},
};
static_assert(rows_in_enum_order<JobState>(job_state_rows));

inline constexpr std::size_t job_state_count = job_state_rows.size();

constexpr const JobStateRow& job_state_row(JobState state) { return row_of(job_state_rows, state); }
// "accepted" ... "interrupted".
constexpr std::string_view job_state_wire_name(JobState state) { return job_state_row(state).name; }
// "Accepted" ... "Interrupted".
constexpr bool job_state_finished(JobState state) { return job_state_row(state).finished; }

// An event's kind is a job state word.
template <>
struct WordRows<JobState> {
    static constexpr const auto& rows = job_state_rows;
};
// The first 8 bytes of a job id when it is longer and its ninth byte starts a character, else
// the whole id.
std::string short_job_id(std::string_view id);


// ---------------------------------------------------------------------------------------------
// Workspace and jobs.

struct Workspace {
    std::string context_id;
    std::string source_hash;
    std::string environment_hash;
    std::string source_scope;
    std::string assurance;
    bool operator==(const Workspace&) const = default;
};

// The identity of a workspace: context and both hashes, byte for byte.
inline bool same_identity(const Workspace& a, const Workspace& b) {
    return a.context_id == b.context_id && a.source_hash == b.source_hash && a.environment_hash == b.environment_hash;
}

struct Job {
    std::string id;
    std::string context_id;
    std::string operation;
    std::string source_hash;
    std::string environment_hash;
    JobState state = JobState::Accepted;
    std::optional<Json> result;
    std::string execution_backend;
    std::string ownership_state;
    bool can_cancel = false;
    bool operator==(const Job&) const = default;
};

struct JobSummary {
    std::string id;
    std::string context_id;
    ServiceWord<Check> operation;
    std::string source_hash;
    std::string environment_hash;
    JobState state = JobState::Accepted;
    double created_at = 0.0;
    double updated_at = 0.0;
    bool has_result = false;
    std::string execution_backend;
    std::string ownership_state;
    bool can_cancel = false;
    bool operator==(const JobSummary&) const = default;
};

struct JobPage {
    std::vector<JobSummary> jobs;
    std::optional<std::string> next_cursor;
    bool operator==(const JobPage&) const = default;
};

struct Event {
    std::uint64_t sequence = 0;
    std::string job_id;
    ServiceWord<JobState> kind;  // a job state word such as "running"; any other kind stays as it came
    Json payload;  // required, but null is a payload like any other
    std::optional<double> wall_time;
    bool operator==(const Event&) const = default;
};

struct EventPage {
    std::vector<Event> events;
    std::uint64_t next_sequence = 0;
    bool replay_available = false;
    bool operator==(const EventPage&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Evidence, attempts and diagnostics.

struct EvidenceRef {
    std::string id;
    std::string source_key;
    std::string sha256;
    std::uint64_t size_bytes = 0;
    std::string state;
    bool operator==(const EvidenceRef&) const = default;
};

struct EvidencePage {
    std::vector<EvidenceRef> items;
    std::optional<std::uint32_t> next_offset;
    bool operator==(const EvidencePage&) const = default;
};

struct OpenedEvidence {
    std::string artifact_id;
    std::string path;
    std::string sha256;
    std::uint64_t size_bytes = 0;
    std::string state;
    std::string assurance;
    bool operator==(const OpenedEvidence&) const = default;
};

struct AttemptInspection {
    std::string job_id;
    std::string control;
    std::uint32_t seed = 0;
    std::string artifact;
    std::string content;
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> next_offset;
    std::uint64_t total_bytes = 0;
    std::string sha256;
    std::optional<std::string> recorded_sha256;
    std::string integrity;
    std::optional<Json> summary;
    bool operator==(const AttemptInspection&) const = default;
};

struct DiagnosticSummary {
    std::string kind;
    std::string context_id;
    std::string source;
    std::string source_hash;
    std::string environment_hash;
    std::string manifest_sha256;
    std::string summary_sha256;
    std::uint32_t manifest_file_count = 0;
    std::uint64_t manifest_total_bytes = 0;
    std::string diagnostic_ref;
    std::string observation;
    std::string expected;
    std::string actual;
    std::vector<std::string> missing_evidence;
    std::vector<std::string> capped_evidence;
    std::vector<std::string> unverified_evidence;
    std::string next_safe_action;
    bool release_acceptance = false;
    std::string assurance;
    bool operator==(const DiagnosticSummary&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Reviewed change: candidate, proposal, approval, commit.

struct Candidate {
    std::string candidate_id;
    std::string base_commit;
    std::string base_source_hash;
    std::string source_hash;
    std::string environment_hash;
    std::string editable_file;
    std::string base_text;
    std::string old_sha256;
    std::string judge_hash;
    std::string plan_hash;
    std::string state;
    std::string assurance;
    bool operator==(const Candidate&) const = default;
};

struct Proposal {
    std::string proposal_id;
    std::string candidate_id;
    std::string patch_sha256;
    std::string diff;
    std::string old_sha256;
    std::string new_sha256;
    std::string source_hash;
    std::string environment_hash;
    std::string judge_hash;
    std::string plan_hash;
    std::string state;
    bool operator==(const Proposal&) const = default;
};

struct Approval {
    std::string approval_ref;
    std::string proposal_id;
    std::string patch_sha256;
    Json expires_at;  // required, null allowed
    bool grant_available = false;
    std::string state;
    bool operator==(const Approval&) const = default;
};

// plan_hash comes before judge_hash here, unlike Candidate and Proposal.
struct CandidateCommit {
    std::string candidate_id;
    std::string proposal_id;
    std::string candidate_commit;
    std::string base_commit;
    std::string plan_hash;
    std::string judge_hash;
    std::string state;
    std::string assurance;
    bool operator==(const CandidateCommit&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Simulation plan and approval.

// The plan status words the system acts on: a preparation may be submitted while the plan is
// unprepared or preparing, simulation actions approved and run once it is frozen. Any other
// word permits neither and is shown as it came.
enum class PlanStatus : std::uint8_t { Unprepared, Preparing, Frozen };

inline constexpr std::array plan_status_rows{
    WordRow<PlanStatus>{PlanStatus::Unprepared, "unprepared"},
    WordRow<PlanStatus>{PlanStatus::Preparing, "preparing"},
    WordRow<PlanStatus>{PlanStatus::Frozen, "frozen"},
};
static_assert(rows_in_enum_order<PlanStatus>(plan_status_rows));

template <>
struct WordRows<PlanStatus> {
    static constexpr const auto& rows = plan_status_rows;
};

struct SimulationPlan {
    std::string candidate_id;
    ServiceWord<PlanStatus> status;
    std::vector<std::string> blockers;
    std::optional<std::string> prepare_job_id;
    std::optional<std::string> plan_ref;
    std::optional<Json> bindings;
    std::string assurance;
    bool operator==(const SimulationPlan&) const = default;
};

struct SimulationApproval {
    std::string approval_ref;
    std::string candidate_id;
    std::string plan_ref;
    ServiceWord<SimulationAction> action;
    std::optional<std::string> canonical_job_id;
    Json expires_at;  // required, null allowed
    bool grant_available = false;
    std::string state;
    bool operator==(const SimulationApproval&) const = default;
};

// The plan as indented JSON text (two spaces per level), every member written, none as null;
// or the JSON writer's error.
Result<std::string> write_plan_json(const SimulationPlan& plan);

// The plan's status is "frozen", whatever its blockers and reference.
bool plan_status_frozen(const SimulationPlan& plan);
// Simulation actions may be approved and run against the plan: frozen, with a plan reference
// and no blockers.
bool frozen_plan(const SimulationPlan& plan);
// A simulation preparation may be submitted for the plan: "unprepared" or "preparing", with no
// blockers.
bool preparable_plan(const SimulationPlan& plan);

// ---------------------------------------------------------------------------------------------
// Scenes.

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

struct SceneRecording {
    std::string path;
    std::string sha256;
    std::uint64_t size_bytes = 0;
    std::string integrity;
    bool operator==(const SceneRecording&) const = default;
};

struct SceneTopic {
    std::string topic;
    std::uint64_t count = 0;
    double first_s = 0.0;
    std::optional<std::vector<std::uint64_t>> bins;
    bool operator==(const SceneTopic&) const = default;
};

struct SceneEdgeStat {
    std::uint64_t count = 0;
    std::optional<double> first_s;
    bool operator==(const SceneEdgeStat&) const = default;
};

struct SceneTf {
    std::optional<SceneEdgeStat> map_odom;
    std::optional<SceneEdgeStat> odom_base;
    std::vector<std::string> multi_parent;
    bool operator==(const SceneTf&) const = default;
};

struct SceneScanIndex {
    std::string topic;
    std::uint64_t total = 0;
    std::uint64_t retained = 0;
    std::uint64_t stride = 0;
    bool operator==(const SceneScanIndex&) const = default;
};

struct SceneClock {
    bool present = false;
    std::uint64_t regressions = 0;
    bool unreliable = false;
    bool operator==(const SceneClock&) const = default;
};

// How far the service has prepared a scene: a summary says "preparing" until the scene is
// "ready" to play, or that it "failed". Any other word is shown as a failure.
enum class SceneSummaryStatus : std::uint8_t { Preparing, Ready, Failed };

inline constexpr std::array scene_summary_status_rows{
    WordRow<SceneSummaryStatus>{SceneSummaryStatus::Preparing, "preparing"},
    WordRow<SceneSummaryStatus>{SceneSummaryStatus::Ready, "ready"},
    WordRow<SceneSummaryStatus>{SceneSummaryStatus::Failed, "failed"},
};
static_assert(rows_in_enum_order<SceneSummaryStatus>(scene_summary_status_rows));

template <>
struct WordRows<SceneSummaryStatus> {
    static constexpr const auto& rows = scene_summary_status_rows;
};

struct SceneSummary {
    ServiceWord<SceneSummaryStatus> status;
    std::optional<std::string> scene_id;
    std::optional<std::string> reason;
    std::optional<std::uint8_t> queue_position;
    std::optional<double> elapsed_s;
    std::optional<std::uint64_t> retry_after_ms;
    std::optional<SceneRecording> recording;
    std::optional<double> duration_s;
    std::optional<double> bin_s;
    std::vector<SceneTopic> topics;
    std::optional<SceneTf> tf;
    std::optional<SceneScanIndex> scan_index;
    std::optional<SceneClock> clock;
    std::vector<std::string> not_recorded;
    std::vector<std::string> absent_topics;
    bool operator==(const SceneSummary&) const = default;
};

// The frame of a pose that stands on the map; a pose in any other frame is drawn as off it.
inline constexpr std::string_view map_frame = "map";

struct RobotPose {
    bool on_map() const { return frame == map_frame; }
    std::string frame;
    std::string base_frame;
    double x = 0.0;
    double y = 0.0;
    double yaw = 0.0;
    double age_s = 0.0;
    bool operator==(const RobotPose&) const = default;
};

struct ScanFrame {
    double receive_t_s = 0.0;
    double age_s = 0.0;
    bool stale = false;
    bool downsampled = false;
    std::string sensor_frame;
    std::string frame;
    std::string placement;
    bool projection_warning = false;
    std::vector<Point> points;
    std::uint64_t points_dropped = 0;
    std::uint64_t points_omitted = 0;
    bool operator==(const ScanFrame&) const = default;
};

struct SceneFrame {
    std::string scene_id;
    double t_s = 0.0;
    std::optional<RobotPose> robot_pose;
    std::optional<ScanFrame> scan;
    std::vector<std::string> reasons;
    bool operator==(const SceneFrame&) const = default;
};

// ---------------------------------------------------------------------------------------------
// The response envelope (ServiceError is in protocol/error.hpp). Both refuse members of other
// names with "unknown field `{}`, expected one of ...".

struct Response {
    std::uint64_t protocol_version = 0;
    std::string request_id;
    bool ok = false;
    std::optional<Json> result;          // absent or null: none
    std::optional<ServiceError> error;   // absent or null: none
    bool operator==(const Response&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Entry points.

Result<Workspace> workspace_from_json(Json value);
Result<Job> job_from_json(Json value);
Result<JobSummary> job_summary_from_json(Json value);
Result<JobPage> job_page_from_json(Json value);
Result<EvidenceRef> evidence_ref_from_json(Json value);
Result<EvidencePage> evidence_page_from_json(Json value);
Result<OpenedEvidence> opened_evidence_from_json(Json value);
Result<AttemptInspection> attempt_inspection_from_json(Json value);
Result<DiagnosticSummary> diagnostic_summary_from_json(Json value);
Result<Event> event_from_json(Json value);
Result<EventPage> event_page_from_json(Json value);
Result<Candidate> candidate_from_json(Json value);
Result<Proposal> proposal_from_json(Json value);
Result<Approval> approval_from_json(Json value);
Result<CandidateCommit> candidate_commit_from_json(Json value);
Result<SimulationPlan> simulation_plan_from_json(Json value);
Result<SimulationApproval> simulation_approval_from_json(Json value);
Result<SceneSummary> scene_summary_from_json(Json value);
Result<SceneRecording> scene_recording_from_json(Json value);
Result<SceneTopic> scene_topic_from_json(Json value);
Result<SceneEdgeStat> scene_edge_stat_from_json(Json value);
Result<SceneTf> scene_tf_from_json(Json value);
Result<SceneScanIndex> scene_scan_index_from_json(Json value);
Result<SceneClock> scene_clock_from_json(Json value);
Result<RobotPose> robot_pose_from_json(Json value);
Result<ScanFrame> scan_frame_from_json(Json value);
Result<SceneFrame> scene_frame_from_json(Json value);
Result<ServiceError> service_error_from_json(Json value);
Result<Response> response_from_json(Json value);

}  // namespace lw
