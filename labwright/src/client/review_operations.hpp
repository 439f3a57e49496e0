// The reviewed-change workflow against the local service (candidate, proposal, approval,
// focused check, commit, simulation preparation, plan, approval and run), with the three
// helpers it needs: operation keys, the review-text rule and the job id of a submit answer.
//
// Every state-changing operation takes the operation key that the caller has already saved
// (see the workflow cache) and sends it as idempotency_key, so a step can be sent again
// with the same key after a lost answer. Local checks run first: when one fails nothing is
// connected or sent. The records passed in are only read.
//
// Each has a `…_call` form that builds the same request under the key, with the same local
// checks and the frame size (check_sendable), and sends nothing: a step builds its call before
// it saves the key, then sends that call (send_keyed). The plain form builds and sends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/service_client.hpp"
#include "records/records.hpp"

namespace lw {

inline constexpr std::size_t max_edited_file_bytes = 32768;
inline constexpr std::size_t max_reviewer_bytes = 128;
inline constexpr std::size_t max_rationale_bytes = 1024;

// "{prefix}-" and 32 lowercase hex digits spelling 16 fresh bytes of /dev/urandom.
// Prefixes in use: "candidate", "proposal", "approval", "focused", "commit",
// "simulation-prepare", "simulation-approval", "simulation-job".
Result<std::string> new_operation_key(std::string_view prefix);
// The same with another byte source (tests use it for a source that ends early:
// unexpected_eof "failed to fill whole buffer").
Result<std::string> new_operation_key_from(const char* random_source, std::string_view prefix);

// Reviewer and rationale each hold a character that is not Unicode White_Space, and their
// untrimmed UTF-8 bytes number at most 128 and 1024; else invalid_input "reviewer and
// rationale are required and limited to 128/1024 UTF-8 bytes". Pure; safe on the UI thread.
Result<void> validate_review_text(std::string_view reviewer, std::string_view rationale);

// The job_id text of a job.submit result, else invalid_data "job submission missing job_id".
Result<std::string> submitted_job_id(const Json& result);

// candidate.create {} with the given hashes (those of the freshly re-read workspace).
Result<KeyedCall<Candidate>> create_candidate_call(const ServiceClient& client, const std::string& operation_key,
                                                   const std::string& expected_source_hash,
                                                   const std::string& expected_environment_hash);
Result<Candidate> create_candidate(const ServiceClient& client, const std::string& operation_key,
                                   const std::string& expected_source_hash, const std::string& expected_environment_hash);

// candidate.propose {candidate_id, new_text} under the candidate's hashes; the new text is
// at most 32,768 bytes (else invalid_input "edited file exceeds 32 KiB").
Result<KeyedCall<Proposal>> propose_edit_call(const ServiceClient& client, const std::string& operation_key,
                                              const Candidate& candidate, const std::string& new_text);
Result<Proposal> propose_edit(const ServiceClient& client, const std::string& operation_key, const Candidate& candidate,
                              const std::string& new_text);

// candidate.approve {proposal_id, patch_sha256, reviewer, rationale} under the proposal's
// hashes, after the review-text rule. The texts are sent untrimmed.
Result<KeyedCall<Approval>> approve_proposal_call(const ServiceClient& client, const std::string& operation_key,
                                                  const Proposal& proposal, const std::string& reviewer,
                                                  const std::string& rationale);
Result<Approval> approve_proposal(const ServiceClient& client, const std::string& operation_key, const Proposal& proposal,
                                  const std::string& reviewer, const std::string& rationale);

// job.submit {check: "focused_check", proposal_id} under the proposal's hashes and the
// approval's approval_ref. The approval must name this proposal and patch (else
// invalid_input "approval does not bind this exact proposal"); an answer without a string
// job_id fails with invalid_data "focused submit missing job_id".
Result<KeyedCall<std::string>> submit_focused_check_call(const ServiceClient& client, const std::string& operation_key,
                                                         const Proposal& proposal, const Approval& approval);
Result<std::string> submit_focused_check(const ServiceClient& client, const std::string& operation_key,
                                         const Proposal& proposal, const Approval& approval);

// candidate.commit {candidate_id, proposal_id, focused_job_id} under the proposal's hashes;
// the proposal must belong to the candidate (else invalid_input "candidate/proposal mismatch").
Result<KeyedCall<CandidateCommit>> commit_candidate_call(const ServiceClient& client, const std::string& operation_key,
                                                         const Candidate& candidate, const Proposal& proposal,
                                                         const std::string& focused_job_id);
Result<CandidateCommit> commit_candidate(const ServiceClient& client, const std::string& operation_key,
                                         const Candidate& candidate, const Proposal& proposal,
                                         const std::string& focused_job_id);

// job.submit {check: "simulation_prepare", candidate_id} under the candidate's hashes.
Result<KeyedCall<std::string>> prepare_simulation_call(const ServiceClient& client, const std::string& operation_key,
                                                       const Candidate& candidate);
Result<std::string> prepare_simulation(const ServiceClient& client, const std::string& operation_key,
                                       const Candidate& candidate);

// simulation.plan {candidate_id}: a read, no key.
Result<SimulationPlan> get_simulation_plan(const ServiceClient& client, const std::string& candidate_id);

// simulation.approve {candidate_id, plan_ref, action, reviewer, rationale[, canonical_job_id]}
// under the candidate's hashes. The review-text rule first; then "paired_simulation" needs a
// canonical job id and "canonical_gate" must have none (invalid_input "paired approval
// requires exact canonical job ID; gate approval must omit it"); any other action is
// invalid_input "bounded reviewer, rationale and named simulation action required".
Result<KeyedCall<SimulationApproval>> approve_simulation_call(const ServiceClient& client, const std::string& operation_key,
                                                             const Candidate& candidate, const std::string& plan_ref,
                                                             const std::string& action, const std::string& reviewer,
                                                             const std::string& rationale,
                                                             const std::optional<std::string>& canonical_job_id);
Result<SimulationApproval> approve_simulation(const ServiceClient& client, const std::string& operation_key,
                                              const Candidate& candidate, const std::string& plan_ref,
                                              const std::string& action, const std::string& reviewer,
                                              const std::string& rationale,
                                              const std::optional<std::string>& canonical_job_id);

// job.submit {check: the approval's action, candidate_id, plan_ref} under the candidate's
// hashes and the approval's approval_ref. The approval must bind this candidate and plan,
// and be a gate approval or a paired one with a canonical job id (else invalid_input
// "action approval differs from frozen candidate plan").
Result<KeyedCall<std::string>> submit_simulation_call(const ServiceClient& client, const std::string& operation_key,
                                                      const Candidate& candidate, const std::string& plan_ref,
                                                      const SimulationApproval& approval);
Result<std::string> submit_simulation(const ServiceClient& client, const std::string& operation_key,
                                      const Candidate& candidate, const std::string& plan_ref,
                                      const SimulationApproval& approval);

}  // namespace lw
