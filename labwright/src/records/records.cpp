// The descriptor table of every record and the entry points that read them.
#include "records/records.hpp"

#include <array>
#include <cstring>

#include "protocol/json_writer.hpp"
#include "protocol/utf8.hpp"
#include "records/mapping.hpp"
#include "records/check_names.hpp"

namespace lw {

using mapping::member;
using mapping::MemberDesc;
using mapping::RecordDesc;

namespace {

// Short names that keep the tables below readable as columns: record, member, presence.
constexpr auto req = mapping::Presence::required;
constexpr auto opt = mapping::Presence::optional;
constexpr auto dflt = mapping::Presence::defaulting;

// The field token is used twice, as a member pointer and as text: LW_MEMBER(Job, id, req) becomes
// member<&Job::id>("id", req). Renaming a struct member therefore changes its descriptor name too,
// while a misspelt one does not compile.
#define LW_MEMBER(R, field, presence) member<&R::field>(#field, presence)

// Copies the name column of job_state_rows at compile time, so that the names lie side by side and
// can be passed as a span to unknown_variant. Entry i belongs to row i, and find_job_state relies
// on this when it returns an index.
constexpr std::array<std::string_view, job_state_count> wire_names = [] {
    std::array<std::string_view, job_state_count> names{};
    for (std::size_t i = 0; i < job_state_count; ++i) names[i] = job_state_rows[i].name;
    return names;
}();

// Row order matters in these tables as well as the names: the array form of a record carries no
// names, so its elements can only be matched by position. Moving a row or adding one in the middle
// shifts all rows after it.
constexpr MemberDesc workspace_members[] = {
    LW_MEMBER(Workspace, context_id, req),
    LW_MEMBER(Workspace, source_hash, req),
    LW_MEMBER(Workspace, environment_hash, req),
    LW_MEMBER(Workspace, source_scope, req),
    LW_MEMBER(Workspace, assurance, req),
};

// Only result is optional, so a job that has none can still be described in full.
constexpr MemberDesc job_members[] = {
    LW_MEMBER(Job, id, req),
    LW_MEMBER(Job, context_id, req),
    LW_MEMBER(Job, operation, req),
    LW_MEMBER(Job, source_hash, req),
    LW_MEMBER(Job, environment_hash, req),
    LW_MEMBER(Job, state, req),
    LW_MEMBER(Job, result, opt),
    LW_MEMBER(Job, execution_backend, req),
    LW_MEMBER(Job, ownership_state, req),
    LW_MEMBER(Job, can_cancel, req),
};

// Carries has_result where Job has the result itself, and adds the two time members. All rows are
// required, so the absence of a result is stated by has_result and not by a missing member.
constexpr MemberDesc job_summary_members[] = {
    LW_MEMBER(JobSummary, id, req),
    LW_MEMBER(JobSummary, context_id, req),
    LW_MEMBER(JobSummary, operation, req),
    LW_MEMBER(JobSummary, source_hash, req),
    LW_MEMBER(JobSummary, environment_hash, req),
    LW_MEMBER(JobSummary, state, req),
    LW_MEMBER(JobSummary, created_at, req),
    LW_MEMBER(JobSummary, updated_at, req),
    LW_MEMBER(JobSummary, has_result, req),
    LW_MEMBER(JobSummary, execution_backend, req),
    LW_MEMBER(JobSummary, ownership_state, req),
    LW_MEMBER(JobSummary, can_cancel, req),
};

// jobs is required even for a page without any jobs; only next_cursor may be absent.
constexpr MemberDesc job_page_members[] = {
    LW_MEMBER(JobPage, jobs, req),
    LW_MEMBER(JobPage, next_cursor, opt),
};

// wall_time may be left off the end of the array form.
constexpr MemberDesc event_members[] = {
    LW_MEMBER(Event, sequence, req),
    LW_MEMBER(Event, job_id, req),
    LW_MEMBER(Event, kind, req),
    LW_MEMBER(Event, payload, req),
    LW_MEMBER(Event, wall_time, dflt),
};

// Unlike next_cursor in JobPage and next_offset in EvidencePage, next_sequence is required, so a
// page of events has to state it even when events is empty.
constexpr MemberDesc event_page_members[] = {
    LW_MEMBER(EventPage, events, req),
    LW_MEMBER(EventPage, next_sequence, req),
    LW_MEMBER(EventPage, replay_available, req),
};

constexpr MemberDesc evidence_ref_members[] = {
    LW_MEMBER(EvidenceRef, id, req),
    LW_MEMBER(EvidenceRef, source_key, req),
    LW_MEMBER(EvidenceRef, sha256, req),
    LW_MEMBER(EvidenceRef, size_bytes, req),
    LW_MEMBER(EvidenceRef, state, req),
};

constexpr MemberDesc evidence_page_members[] = {
    LW_MEMBER(EvidencePage, items, req),
    LW_MEMBER(EvidencePage, next_offset, opt),
};

// Repeats sha256, size_bytes and state from EvidenceRef, but has artifact_id and path where that
// record has id and source_key. The two tables are separate, so a change to a shared member has to
// be made in both.
constexpr MemberDesc opened_evidence_members[] = {
    LW_MEMBER(OpenedEvidence, artifact_id, req),
    LW_MEMBER(OpenedEvidence, path, req),
    LW_MEMBER(OpenedEvidence, sha256, req),
    LW_MEMBER(OpenedEvidence, size_bytes, req),
    LW_MEMBER(OpenedEvidence, state, req),
    LW_MEMBER(OpenedEvidence, assurance, req),
};

// sha256 is required while recorded_sha256 is optional, so code that compares the two must handle
// a missing recorded digest. next_offset and summary are the other members that may be absent.
constexpr MemberDesc attempt_inspection_members[] = {
    LW_MEMBER(AttemptInspection, job_id, req),
    LW_MEMBER(AttemptInspection, control, req),
    LW_MEMBER(AttemptInspection, seed, req),
    LW_MEMBER(AttemptInspection, artifact, req),
    LW_MEMBER(AttemptInspection, content, req),
    LW_MEMBER(AttemptInspection, offset, req),
    LW_MEMBER(AttemptInspection, next_offset, opt),
    LW_MEMBER(AttemptInspection, total_bytes, req),
    LW_MEMBER(AttemptInspection, sha256, req),
    LW_MEMBER(AttemptInspection, recorded_sha256, opt),
    LW_MEMBER(AttemptInspection, integrity, req),
    LW_MEMBER(AttemptInspection, summary, opt),
};

// Every row is required, including missing_evidence, capped_evidence and unverified_evidence.
// Leaving one of them out is thus an error and is not read as having nothing to report.
constexpr MemberDesc diagnostic_summary_members[] = {
    LW_MEMBER(DiagnosticSummary, kind, req),
    LW_MEMBER(DiagnosticSummary, context_id, req),
    LW_MEMBER(DiagnosticSummary, source, req),
    LW_MEMBER(DiagnosticSummary, source_hash, req),
    LW_MEMBER(DiagnosticSummary, environment_hash, req),
    LW_MEMBER(DiagnosticSummary, manifest_sha256, req),
    LW_MEMBER(DiagnosticSummary, summary_sha256, req),
    LW_MEMBER(DiagnosticSummary, manifest_file_count, req),
    LW_MEMBER(DiagnosticSummary, manifest_total_bytes, req),
    LW_MEMBER(DiagnosticSummary, diagnostic_ref, req),
    LW_MEMBER(DiagnosticSummary, observation, req),
    LW_MEMBER(DiagnosticSummary, expected, req),
    LW_MEMBER(DiagnosticSummary, actual, req),
    LW_MEMBER(DiagnosticSummary, missing_evidence, req),
    LW_MEMBER(DiagnosticSummary, capped_evidence, req),
    LW_MEMBER(DiagnosticSummary, unverified_evidence, req),
    LW_MEMBER(DiagnosticSummary, next_safe_action, req),
    LW_MEMBER(DiagnosticSummary, release_acceptance, req),
    LW_MEMBER(DiagnosticSummary, assurance, req),
};

constexpr MemberDesc candidate_members[] = {
    LW_MEMBER(Candidate, candidate_id, req),
    LW_MEMBER(Candidate, base_commit, req),
    LW_MEMBER(Candidate, base_source_hash, req),
    LW_MEMBER(Candidate, source_hash, req),
    LW_MEMBER(Candidate, environment_hash, req),
    LW_MEMBER(Candidate, editable_file, req),
    LW_MEMBER(Candidate, base_text, req),
    LW_MEMBER(Candidate, old_sha256, req),
    LW_MEMBER(Candidate, judge_hash, req),
    LW_MEMBER(Candidate, plan_hash, req),
    LW_MEMBER(Candidate, state, req),
    LW_MEMBER(Candidate, assurance, req),
};

// Shares candidate_id, old_sha256, source_hash, environment_hash, judge_hash and plan_hash with
// Candidate. A table describes one record by itself, so agreement between a proposal and its
// candidate is not something these rows express.
constexpr MemberDesc proposal_members[] = {
    LW_MEMBER(Proposal, proposal_id, req),
    LW_MEMBER(Proposal, candidate_id, req),
    LW_MEMBER(Proposal, patch_sha256, req),
    LW_MEMBER(Proposal, diff, req),
    LW_MEMBER(Proposal, old_sha256, req),
    LW_MEMBER(Proposal, new_sha256, req),
    LW_MEMBER(Proposal, source_hash, req),
    LW_MEMBER(Proposal, environment_hash, req),
    LW_MEMBER(Proposal, judge_hash, req),
    LW_MEMBER(Proposal, plan_hash, req),
    LW_MEMBER(Proposal, state, req),
};

constexpr MemberDesc approval_members[] = {
    LW_MEMBER(Approval, approval_ref, req),
    LW_MEMBER(Approval, proposal_id, req),
    LW_MEMBER(Approval, patch_sha256, req),
    LW_MEMBER(Approval, expires_at, req),
    LW_MEMBER(Approval, grant_available, req),
    LW_MEMBER(Approval, state, req),
};

constexpr MemberDesc candidate_commit_members[] = {
    LW_MEMBER(CandidateCommit, candidate_id, req),
    LW_MEMBER(CandidateCommit, proposal_id, req),
    LW_MEMBER(CandidateCommit, candidate_commit, req),
    LW_MEMBER(CandidateCommit, base_commit, req),
    LW_MEMBER(CandidateCommit, plan_hash, req),
    LW_MEMBER(CandidateCommit, judge_hash, req),
    LW_MEMBER(CandidateCommit, state, req),
    LW_MEMBER(CandidateCommit, assurance, req),
};

// The names and their order match what write_plan_json writes, so a member added here needs a line
// there too. blockers is required even when empty, because frozen_plan and preparable_plan both
// decide on its emptiness.
constexpr MemberDesc simulation_plan_members[] = {
    LW_MEMBER(SimulationPlan, candidate_id, req),
    LW_MEMBER(SimulationPlan, status, req),
    LW_MEMBER(SimulationPlan, blockers, req),
    LW_MEMBER(SimulationPlan, prepare_job_id, opt),
    LW_MEMBER(SimulationPlan, plan_ref, opt),
    LW_MEMBER(SimulationPlan, bindings, opt),
    LW_MEMBER(SimulationPlan, assurance, req),
};

// Has the approval_ref, expires_at, grant_available and state members of Approval, but refers to a
// candidate and a plan instead of a proposal. canonical_job_id is the one member that may be
// absent.
constexpr MemberDesc simulation_approval_members[] = {
    LW_MEMBER(SimulationApproval, approval_ref, req),
    LW_MEMBER(SimulationApproval, candidate_id, req),
    LW_MEMBER(SimulationApproval, plan_ref, req),
    LW_MEMBER(SimulationApproval, action, req),
    LW_MEMBER(SimulationApproval, canonical_job_id, opt),
    LW_MEMBER(SimulationApproval, expires_at, req),
    LW_MEMBER(SimulationApproval, grant_available, req),
    LW_MEMBER(SimulationApproval, state, req),
};

// Only status is required, so a summary that holds nothing else is still a valid record. Users
// must check each optional member before reading it. topics, not_recorded and absent_topics are
// marked dflt instead of opt, the same marking that lets wall_time be left off in Event.
constexpr MemberDesc scene_summary_members[] = {
    LW_MEMBER(SceneSummary, status, req),
    LW_MEMBER(SceneSummary, scene_id, opt),
    LW_MEMBER(SceneSummary, reason, opt),
    LW_MEMBER(SceneSummary, queue_position, opt),
    LW_MEMBER(SceneSummary, elapsed_s, opt),
    LW_MEMBER(SceneSummary, retry_after_ms, opt),
    LW_MEMBER(SceneSummary, recording, opt),
    LW_MEMBER(SceneSummary, duration_s, opt),
    LW_MEMBER(SceneSummary, bin_s, opt),
    LW_MEMBER(SceneSummary, topics, dflt),
    LW_MEMBER(SceneSummary, tf, opt),
    LW_MEMBER(SceneSummary, scan_index, opt),
    LW_MEMBER(SceneSummary, clock, opt),
    LW_MEMBER(SceneSummary, not_recorded, dflt),
    LW_MEMBER(SceneSummary, absent_topics, dflt),
};

constexpr MemberDesc scene_recording_members[] = {
    LW_MEMBER(SceneRecording, path, req),
    LW_MEMBER(SceneRecording, sha256, req),
    LW_MEMBER(SceneRecording, size_bytes, req),
    LW_MEMBER(SceneRecording, integrity, req),
};

constexpr MemberDesc scene_topic_members[] = {
    LW_MEMBER(SceneTopic, topic, req),
    LW_MEMBER(SceneTopic, count, req),
    LW_MEMBER(SceneTopic, first_s, req),
    LW_MEMBER(SceneTopic, bins, opt),
};

// first_s is optional here but required in SceneTopic, so the two cannot be handled by the same
// code without a check.
constexpr MemberDesc scene_edge_stat_members[] = {
    LW_MEMBER(SceneEdgeStat, count, req),
    LW_MEMBER(SceneEdgeStat, first_s, opt),
};

constexpr MemberDesc scene_tf_members[] = {
    LW_MEMBER(SceneTf, map_odom, opt),
    LW_MEMBER(SceneTf, odom_base, opt),
    LW_MEMBER(SceneTf, multi_parent, dflt),
};

constexpr MemberDesc scene_scan_index_members[] = {
    LW_MEMBER(SceneScanIndex, topic, req),
    LW_MEMBER(SceneScanIndex, total, req),
    LW_MEMBER(SceneScanIndex, retained, req),
    LW_MEMBER(SceneScanIndex, stride, req),
};

constexpr MemberDesc scene_clock_members[] = {
    LW_MEMBER(SceneClock, present, req),
    LW_MEMBER(SceneClock, regressions, req),
    LW_MEMBER(SceneClock, unreliable, req),
};

// All six members are required, so a pose with one coordinate missing is refused and not filled in
// with a zero.
constexpr MemberDesc robot_pose_members[] = {
    LW_MEMBER(RobotPose, frame, req),
    LW_MEMBER(RobotPose, base_frame, req),
    LW_MEMBER(RobotPose, x, req),
    LW_MEMBER(RobotPose, y, req),
    LW_MEMBER(RobotPose, yaw, req),
    LW_MEMBER(RobotPose, age_s, req),
};

// points_dropped and points_omitted are separate required members, so a frame has to state both
// even if no point was left out.
constexpr MemberDesc scan_frame_members[] = {
    LW_MEMBER(ScanFrame, receive_t_s, req),
    LW_MEMBER(ScanFrame, age_s, req),
    LW_MEMBER(ScanFrame, stale, req),
    LW_MEMBER(ScanFrame, downsampled, req),
    LW_MEMBER(ScanFrame, sensor_frame, req),
    LW_MEMBER(ScanFrame, frame, req),
    LW_MEMBER(ScanFrame, placement, req),
    LW_MEMBER(ScanFrame, projection_warning, req),
    LW_MEMBER(ScanFrame, points, req),
    LW_MEMBER(ScanFrame, points_dropped, req),
    LW_MEMBER(ScanFrame, points_omitted, req),
};

// robot_pose and scan may each be absent, independently of the other, so a frame can hold one,
// both or neither.
constexpr MemberDesc scene_frame_members[] = {
    LW_MEMBER(SceneFrame, scene_id, req),
    LW_MEMBER(SceneFrame, t_s, req),
    LW_MEMBER(SceneFrame, robot_pose, opt),
    LW_MEMBER(SceneFrame, scan, opt),
    LW_MEMBER(SceneFrame, reasons, dflt),
};

constexpr MemberDesc service_error_members[] = {
    LW_MEMBER(ServiceError, code, req),
    LW_MEMBER(ServiceError, message, req),
    LW_MEMBER(ServiceError, retryable, req),
};

// result and error are both marked dflt, and the table sets no link between them and ok. A
// response with neither of them passes these rows, so its user has to look at ok and then at the
// matching member.
constexpr MemberDesc response_members[] = {
    LW_MEMBER(Response, protocol_version, req),
    LW_MEMBER(Response, request_id, req),
    LW_MEMBER(Response, ok, req),
    LW_MEMBER(Response, result, dflt),
    LW_MEMBER(Response, error, dflt),
};

#undef LW_MEMBER

}  // namespace

namespace mapping {

// Defines describe() for one record, with the type's own name as the record name, so Job is
// described as "Job". The descriptor is a static constant, which is why a reference to it can be
// returned and stays valid for the whole run.
#define LW_DESCRIBE(R, members, deny)                                 \
    const RecordDesc& RecordInfo<R>::describe() {                     \
        static constexpr RecordDesc desc{#R, members, deny};          \
        return desc;                                                  \
    }

// ServiceError and Response, the last two, pass true for deny and the others pass false. A new
// record needs its member table above, a line here with that choice made, and an LW_ENTRY line
// below if it is to have its own entry point.
LW_DESCRIBE(Workspace, workspace_members, false)
LW_DESCRIBE(Job, job_members, false)
LW_DESCRIBE(JobSummary, job_summary_members, false)
LW_DESCRIBE(JobPage, job_page_members, false)
LW_DESCRIBE(EvidenceRef, evidence_ref_members, false)
LW_DESCRIBE(EvidencePage, evidence_page_members, false)
LW_DESCRIBE(OpenedEvidence, opened_evidence_members, false)
LW_DESCRIBE(AttemptInspection, attempt_inspection_members, false)
LW_DESCRIBE(DiagnosticSummary, diagnostic_summary_members, false)
LW_DESCRIBE(Event, event_members, false)
LW_DESCRIBE(EventPage, event_page_members, false)
LW_DESCRIBE(Candidate, candidate_members, false)
LW_DESCRIBE(Proposal, proposal_members, false)
LW_DESCRIBE(Approval, approval_members, false)
LW_DESCRIBE(CandidateCommit, candidate_commit_members, false)
LW_DESCRIBE(SimulationPlan, simulation_plan_members, false)
LW_DESCRIBE(SimulationApproval, simulation_approval_members, false)
LW_DESCRIBE(SceneSummary, scene_summary_members, false)
LW_DESCRIBE(SceneRecording, scene_recording_members, false)
LW_DESCRIBE(SceneTopic, scene_topic_members, false)
LW_DESCRIBE(SceneEdgeStat, scene_edge_stat_members, false)
LW_DESCRIBE(SceneTf, scene_tf_members, false)
LW_DESCRIBE(SceneScanIndex, scene_scan_index_members, false)
LW_DESCRIBE(SceneClock, scene_clock_members, false)
LW_DESCRIBE(RobotPose, robot_pose_members, false)
LW_DESCRIBE(ScanFrame, scan_frame_members, false)
LW_DESCRIBE(SceneFrame, scene_frame_members, false)
LW_DESCRIBE(ServiceError, service_error_members, true)
LW_DESCRIBE(Response, response_members, true)

#undef LW_DESCRIBE

std::optional<std::size_t> find_job_state(std::string_view name) {
    // A plain scan in row order. The index found is also the row in job_state_rows, and a name
    // that matches no row gives an empty optional.
    for (std::size_t i = 0; i < wire_names.size(); ++i) {
        const auto& w = wire_names[i];
        // The sizes are compared first, so memcmp never reads past the end of name and a mere
        // prefix of a state name does not match. The comparison is by byte, so upper and lower
        // case differ.
        if (w.size() == name.size() && std::memcmp(w.data(), name.data(), w.size()) == 0) return i;
    }
    return std::nullopt;
}

// The message for a name that find_job_state did not find. It lists the state names in row order,
// so it follows the table when states are added.
std::string unknown_job_state(std::string_view name) { return unknown_variant(name, wire_names); }

}  // namespace mapping

// ---------------------------------------------------------------------------------------------
// Job states

std::string short_job_id(std::string_view id) {
    // The length counts bytes: "0123456789ab" is cut to "01234567", and an id of eight bytes or
    // fewer is returned whole. An id whose eighth byte falls inside a multi-byte character is also
    // returned whole, since cutting it there would leave broken UTF-8.
    if (id.size() > 8 && utf8::is_char_boundary(id, 8)) return std::string(id.substr(0, 8));
    return std::string(id);
}

// ---------------------------------------------------------------------------------------------
// Entry points

#define LW_ENTRY(R, fn) \
    Result<R> fn(Json value) { return mapping::read_json_as<R>(std::move(value)); }

// Each line defines one function that takes the JSON by value and moves it into read_json_as. A
// caller that no longer needs its value can move it in and avoid a copy; one that passes a named
// value keeps it unchanged.
LW_ENTRY(Workspace, workspace_from_json)
LW_ENTRY(Job, job_from_json)
LW_ENTRY(JobSummary, job_summary_from_json)
LW_ENTRY(JobPage, job_page_from_json)
LW_ENTRY(EvidenceRef, evidence_ref_from_json)
LW_ENTRY(EvidencePage, evidence_page_from_json)
LW_ENTRY(OpenedEvidence, opened_evidence_from_json)
LW_ENTRY(AttemptInspection, attempt_inspection_from_json)
LW_ENTRY(DiagnosticSummary, diagnostic_summary_from_json)
LW_ENTRY(Event, event_from_json)
LW_ENTRY(EventPage, event_page_from_json)
LW_ENTRY(Candidate, candidate_from_json)
LW_ENTRY(Proposal, proposal_from_json)
LW_ENTRY(Approval, approval_from_json)
LW_ENTRY(CandidateCommit, candidate_commit_from_json)
LW_ENTRY(SimulationPlan, simulation_plan_from_json)
LW_ENTRY(SimulationApproval, simulation_approval_from_json)
LW_ENTRY(SceneSummary, scene_summary_from_json)
LW_ENTRY(SceneRecording, scene_recording_from_json)
LW_ENTRY(SceneTopic, scene_topic_from_json)
LW_ENTRY(SceneEdgeStat, scene_edge_stat_from_json)
LW_ENTRY(SceneTf, scene_tf_from_json)
LW_ENTRY(SceneScanIndex, scene_scan_index_from_json)
LW_ENTRY(SceneClock, scene_clock_from_json)
LW_ENTRY(RobotPose, robot_pose_from_json)
LW_ENTRY(ScanFrame, scan_frame_from_json)
LW_ENTRY(SceneFrame, scene_frame_from_json)
LW_ENTRY(ServiceError, service_error_from_json)
LW_ENTRY(Response, response_from_json)

#undef LW_ENTRY

// ---------------------------------------------------------------------------------------------
// Plan status and text

bool plan_status_frozen(const SimulationPlan& plan) { return plan.status.value() == PlanStatus::Frozen; }

// The status alone is not enough: a plan marked Frozen that lacks a plan_ref or still has a
// blocker gives false.
bool frozen_plan(const SimulationPlan& plan) {
    return plan_status_frozen(plan) && plan.plan_ref.has_value() && plan.blockers.empty();
}

// Preparing counts as well as Unprepared, so a plan whose preparation is under way still gives
// true. Any blocker gives false. The result is never true together with frozen_plan, which demands
// a different status.
bool preparable_plan(const SimulationPlan& plan) {
    // Held as an optional, so a status without a PlanStatus value equals neither constant and the
    // plan is not preparable.
    const std::optional<PlanStatus> status = plan.status.value();
    return (status == PlanStatus::Unprepared || status == PlanStatus::Preparing) && plan.blockers.empty();
}

// Sets the keys in the order of simulation_plan_members and returns the outcome of
// write_indented_json unchanged, so a failure there reaches the caller. The plan itself is only
// read.
Result<std::string> write_plan_json(const SimulationPlan& plan) {
    // Both branches build a Json because the conditional needs one common type. A missing text
    // becomes null, so the key is present in the document either way.
    auto text_or_null = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
    // Started as an array so that a plan without blockers writes [] here; a default Json would
    // stay null when the loop adds nothing.
    Json blockers = Json::array();
    for (const auto& b : plan.blockers) blockers.push_back(b);
    Json doc = Json::object();
    doc["candidate_id"] = plan.candidate_id;
    // Written as the status text, not as a PlanStatus number, which would tie the document to the
    // order of the enum.
    doc["status"] = plan.status.text();
    doc["blockers"] = std::move(blockers);
    doc["prepare_job_id"] = text_or_null(plan.prepare_job_id);
    doc["plan_ref"] = text_or_null(plan.plan_ref);
    // bindings already holds JSON, so it is copied in as a nested value and not as a quoted
    // string.
    doc["bindings"] = plan.bindings ? *plan.bindings : Json(nullptr);
    doc["assurance"] = plan.assurance;
    return write_indented_json(doc);
}

}  // namespace lw
