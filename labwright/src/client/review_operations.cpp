/*
 * Carries an edit from candidate to commit, and a candidate through simulation, with each step
 * built from the records returned by earlier ones. The functions ending in _call check their
 * arguments and build a keyed request without sending it; their namesakes pass that result to
 * send_keyed. The operation key comes from the caller, who can make one with new_operation_key.
 * Source and environment hashes are taken from the candidate or proposal at hand, except when a
 * candidate is first created. Reading the simulation plan is the one request here that has no
 * operation key.
 */
#include "client/review_operations.hpp"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#include "protocol/fd.hpp"
#include "protocol/os_error.hpp"
#include "protocol/utf8.hpp"
#include "records/check_names.hpp"

namespace lw {

namespace {

constexpr std::size_t key_bytes = 16;
const char* const review_text_message = "reviewer and rationale are required and limited to 128/1024 UTF-8 bytes";
const char* const action_message = "paired approval requires exact canonical job ID; gate approval must omit it";

// The check goes out by its name; callers then add the ids that their kind of job needs.
Json check_payload(Check check) {
    Json payload = Json::object();
    payload["check"] = std::string(check_name(check));
    return payload;
}

}  // namespace

// Builds the key as prefix, '-' and 32 hex digits from 16 bytes of the source. The source is a
// parameter, so the failure paths can be reached with another file; new_operation_key uses
// /dev/urandom.
Result<std::string> new_operation_key_from(const char* random_source, std::string_view prefix) {
    const Fd fd(::open(random_source, O_RDONLY | O_CLOEXEC));
    if (fd.fd() < 0) return os_error(errno);
    unsigned char bytes[key_bytes];
    std::size_t got = 0;
    // A read may deliver fewer bytes than asked for, so the loop goes on until all 16 are there.
    // An interrupted read is repeated; the end of the file before that point is an error, not a
    // shorter key.
    while (got < key_bytes) {
        ssize_t n = ::read(fd.fd(), bytes + got, key_bytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return ClientError::make(ErrorKind::unexpected_eof, "failed to fill whole buffer");
        if (n < 0) return os_error(errno);
        got += static_cast<std::size_t>(n);
    }

    static const char digits[] = "0123456789abcdef";
    std::string key(prefix);
    key += '-';
    for (unsigned char b : bytes) {
        // High half first: the byte 0x3f becomes "3f". Because b is unsigned, both indexes stay
        // within 0 to 15.
        key += digits[b >> 4];
        key += digits[b & 0xf];
    }
    return key;
}

Result<std::string> new_operation_key(std::string_view prefix) { return new_operation_key_from("/dev/urandom", prefix); }

Result<void> validate_review_text(std::string_view reviewer, std::string_view rationale) {
    // Trimming serves only the emptiness test, so a text of nothing but white space is refused.
    // The limits apply to the untrimmed text, which is also what gets sent, and count bytes: 100
    // two-byte characters count as 200.
    if (utf8::trim_white_space(reviewer).empty() || utf8::trim_white_space(rationale).empty() ||
        rationale.size() > max_rationale_bytes || reviewer.size() > max_reviewer_bytes)
        return invalid_input(review_text_message);
    return {};
}

Result<std::string> submitted_job_id(const Json& result) { return job_id_of(result, "job submission missing job_id"); }

namespace {

// Gives submitted_job_id the form in which keyed_call is handed a reader. The focused variant
// below differs only in the message for a missing job id.
Result<std::string> read_submitted_job_id(Json result) { return submitted_job_id(result); }
Result<std::string> read_focused_job_id(Json result) { return job_id_of(result, "focused submit missing job_id"); }

}  // namespace

// No candidate exists yet to take hashes from, so the caller names the source and environment it
// expects. The payload is empty.
Result<KeyedCall<Candidate>> create_candidate_call(const ServiceClient& client, const std::string& operation_key,
                                                   const std::string& expected_source_hash,
                                                   const std::string& expected_environment_hash) {
    return keyed_call(mutation_request(client, "candidate.create", operation_key, expected_source_hash,
                                       expected_environment_hash, std::nullopt, Json::object()),
                      candidate_from_json);
}

Result<Candidate> create_candidate(const ServiceClient& client, const std::string& operation_key,
                                   const std::string& expected_source_hash, const std::string& expected_environment_hash) {
    // The built call is handed over still wrapped in its Result, so a refusal by the builder
    // travels through send_keyed instead of being unwrapped here. The other sending functions
    // below follow the same pattern.
    return send_keyed(client, create_candidate_call(client, operation_key, expected_source_hash, expected_environment_hash));
}

Result<KeyedCall<Proposal>> propose_edit_call(const ServiceClient& client, const std::string& operation_key,
                                              const Candidate& candidate, const std::string& new_text) {
    // Counts the bytes of the raw text, before any JSON escaping; a text of exactly the limit is
    // accepted.
    if (new_text.size() > max_edited_file_bytes) return invalid_input("edited file exceeds 32 KiB");
    Json payload = Json::object();
    payload["candidate_id"] = candidate.candidate_id;
    payload["new_text"] = new_text;
    return keyed_call(mutation_request(client, "candidate.propose", operation_key, candidate.source_hash,
                                       candidate.environment_hash, std::nullopt, std::move(payload)),
                      proposal_from_json);
}

Result<Proposal> propose_edit(const ServiceClient& client, const std::string& operation_key, const Candidate& candidate,
                              const std::string& new_text) {
    return send_keyed(client, propose_edit_call(client, operation_key, candidate, new_text));
}

Result<KeyedCall<Approval>> approve_proposal_call(const ServiceClient& client, const std::string& operation_key,
                                                  const Proposal& proposal, const std::string& reviewer,
                                                  const std::string& rationale) {
    // Tested before the payload is built, so an unusable reviewer or rationale is refused without
    // a request.
    if (auto valid = validate_review_text(reviewer, rationale); !valid) return std::move(valid).error();
    Json payload = Json::object();
    payload["proposal_id"] = proposal.proposal_id;
    // The approval names the patch by hash as well as the proposal by id, which ties it to the
    // exact content that was reviewed. submit_focused_check_call later compares both.
    payload["patch_sha256"] = proposal.patch_sha256;
    payload["reviewer"] = reviewer;
    payload["rationale"] = rationale;
    return keyed_call(mutation_request(client, "candidate.approve", operation_key, proposal.source_hash,
                                       proposal.environment_hash, std::nullopt, std::move(payload)),
                      approval_from_json);
}

Result<Approval> approve_proposal(const ServiceClient& client, const std::string& operation_key, const Proposal& proposal,
                                  const std::string& reviewer, const std::string& rationale) {
    return send_keyed(client, approve_proposal_call(client, operation_key, proposal, reviewer, rationale));
}

Result<KeyedCall<std::string>> submit_focused_check_call(const ServiceClient& client, const std::string& operation_key,
                                                         const Proposal& proposal, const Approval& approval) {
    // Comparing the id alone would let through an approval given for different patch content under
    // the same proposal id.
    if (approval.proposal_id != proposal.proposal_id || approval.patch_sha256 != proposal.patch_sha256)
        return invalid_input("approval does not bind this exact proposal");
    Json payload = check_payload(Check::FocusedCheck);
    payload["proposal_id"] = proposal.proposal_id;
    // Passes the approval's reference along with the request, where the creating, proposing,
    // approving and committing calls pass none.
    return keyed_call(mutation_request(client, "job.submit", operation_key, proposal.source_hash,
                                       proposal.environment_hash, approval.approval_ref, std::move(payload)),
                      read_focused_job_id);
}

Result<std::string> submit_focused_check(const ServiceClient& client, const std::string& operation_key,
                                         const Proposal& proposal, const Approval& approval) {
    return send_keyed(client, submit_focused_check_call(client, operation_key, proposal, approval));
}

Result<KeyedCall<CandidateCommit>> commit_candidate_call(const ServiceClient& client, const std::string& operation_key,
                                                         const Candidate& candidate, const Proposal& proposal,
                                                         const std::string& focused_job_id) {
    // Only the link between candidate and proposal is tested locally. focused_job_id is forwarded
    // as given, with no check that the job belongs to this proposal or has passed.
    if (candidate.candidate_id != proposal.candidate_id) return invalid_input("candidate/proposal mismatch");
    Json payload = Json::object();
    payload["candidate_id"] = candidate.candidate_id;
    payload["proposal_id"] = proposal.proposal_id;
    payload["focused_job_id"] = focused_job_id;
    return keyed_call(mutation_request(client, "candidate.commit", operation_key, proposal.source_hash,
                                       proposal.environment_hash, std::nullopt, std::move(payload)),
                      candidate_commit_from_json);
}

Result<CandidateCommit> commit_candidate(const ServiceClient& client, const std::string& operation_key,
                                         const Candidate& candidate, const Proposal& proposal,
                                         const std::string& focused_job_id) {
    return send_keyed(client, commit_candidate_call(client, operation_key, candidate, proposal, focused_job_id));
}

// Preparing needs no approval reference. The returned value is a job id, not the plan; the plan is
// read separately with get_simulation_plan.
Result<KeyedCall<std::string>> prepare_simulation_call(const ServiceClient& client, const std::string& operation_key,
                                                       const Candidate& candidate) {
    Json payload = check_payload(Check::SimulationPrepare);
    payload["candidate_id"] = candidate.candidate_id;
    return keyed_call(mutation_request(client, "job.submit", operation_key, candidate.source_hash,
                                       candidate.environment_hash, std::nullopt, std::move(payload)),
                      read_submitted_job_id);
}

Result<std::string> prepare_simulation(const ServiceClient& client, const std::string& operation_key,
                                       const Candidate& candidate) {
    return send_keyed(client, prepare_simulation_call(client, operation_key, candidate));
}

// A plain read: it goes through call_read with a fixed request id and sends no expected hashes of
// its own.
Result<SimulationPlan> get_simulation_plan(const ServiceClient& client, const std::string& candidate_id) {
    Json payload = Json::object();
    payload["candidate_id"] = candidate_id;
    return read_answer(call_read(client, "ui-simulation-plan", "simulation.plan", std::move(payload)),
                       simulation_plan_from_json);
}

// Refuses in a fixed order: review texts first, then an unknown action name, then a job id that
// does not suit the action. An input with several faults therefore reports the first of these.
Result<KeyedCall<SimulationApproval>> approve_simulation_call(const ServiceClient& client, const std::string& operation_key,
                                                             const Candidate& candidate, const std::string& plan_ref,
                                                             const std::string& action, const std::string& reviewer,
                                                             const std::string& rationale,
                                                             const std::optional<std::string>& canonical_job_id) {
    if (auto valid = validate_review_text(reviewer, rationale); !valid) return std::move(valid).error();
    const std::optional<SimulationAction> named = parse_simulation_action(action);
    if (!named) return invalid_input("bounded reviewer, rationale and named simulation action required");
    // The two sides must agree: a paired simulation with a job id passes, and so does another
    // action without one. A paired simulation lacking the id, or a gate that brings one, is
    // refused.
    if (canonical_job_id.has_value() != (*named == SimulationAction::PairedSimulation)) return invalid_input(action_message);
    Json payload = Json::object();
    payload["candidate_id"] = candidate.candidate_id;
    payload["plan_ref"] = plan_ref;
    payload["action"] = action;
    payload["reviewer"] = reviewer;
    payload["rationale"] = rationale;
    if (canonical_job_id) payload["canonical_job_id"] = *canonical_job_id;
    return keyed_call(mutation_request(client, "simulation.approve", operation_key, candidate.source_hash,
                                       candidate.environment_hash, std::nullopt, std::move(payload)),
                      simulation_approval_from_json);
}

Result<SimulationApproval> approve_simulation(const ServiceClient& client, const std::string& operation_key,
                                              const Candidate& candidate, const std::string& plan_ref,
                                              const std::string& action, const std::string& reviewer,
                                              const std::string& rationale,
                                              const std::optional<std::string>& canonical_job_id) {
    return send_keyed(client, approve_simulation_call(client, operation_key, candidate, plan_ref, action, reviewer,
                                                      rationale, canonical_job_id));
}

Result<KeyedCall<std::string>> submit_simulation_call(const ServiceClient& client, const std::string& operation_key,
                                                      const Candidate& candidate, const std::string& plan_ref,
                                                      const SimulationApproval& approval) {
    // The action may be a name that maps to no known value. The optional is then empty and equals
    // neither action, so named ends up false and the approval is refused.
    const std::optional<SimulationAction> action = approval.action.value();
    // Repeats on the approval record the rule that a paired simulation must carry its canonical
    // job id. An id on a gate approval is not objected to here.
    const bool named = action == SimulationAction::CanonicalGate ||
                       (action == SimulationAction::PairedSimulation && approval.canonical_job_id.has_value());
    // The approval must be for this candidate and this very plan_ref, so one given for an earlier
    // plan of the same candidate can't be used.
    if (approval.candidate_id != candidate.candidate_id || approval.plan_ref != plan_ref || !named)
        return invalid_input("action approval differs from frozen candidate plan");
    Json payload = Json::object();
    // The action's own text serves as the check name. The canonical job id is not put into the
    // payload; the request refers to the approval through approval_ref.
    payload["check"] = approval.action.text();
    payload["candidate_id"] = candidate.candidate_id;
    payload["plan_ref"] = plan_ref;
    return keyed_call(mutation_request(client, "job.submit", operation_key, candidate.source_hash,
                                       candidate.environment_hash, approval.approval_ref, std::move(payload)),
                      read_submitted_job_id);
}

Result<std::string> submit_simulation(const ServiceClient& client, const std::string& operation_key,
                                      const Candidate& candidate, const std::string& plan_ref,
                                      const SimulationApproval& approval) {
    return send_keyed(client, submit_simulation_call(client, operation_key, candidate, plan_ref, approval));
}

}  // namespace lw
