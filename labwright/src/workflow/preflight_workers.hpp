// The slice preflight road: submitting a reviewed preflight, resolving a prior submission
// whose answer may have been lost, and preparing a new reviewed attempt. Each keeps its key
// in the pending cache, saved before anything is sent (see write_ahead.hpp).
#pragma once

#include <string>

#include "records/records.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {

struct PreflightInputs {
    TakeoverLink link;
    FlagClaim mutation_busy;
    Workspace identity;        // the workspace the view holds; only its three identity texts count
    std::string approval_ref;  // QUORVELIN_APPROVAL_REF as the launcher read it (may be empty)
};

struct ResolvePriorInputs {
    TakeoverLink link;
    FlagClaim mutation_busy;
};

// Whether a stored refusal code is one of the three that end a submission for good.
bool is_definitive_stale_refusal(const std::optional<std::string>& code);

// SubmitPreflight: re-reads the workspace, reuses a saved key without a job (or makes one
// when there is none or the recorded job finished), saves, submits, records the job and hands
// the view over to it.
void preflight_submit_worker(PreflightInputs in);

// ResolvePrior: sends the saved record again with its own key, or looks up its recorded job,
// and sends the record again with its key when the service does not know that job (not_found);
// a definitive stale refusal is stored so that a new attempt may follow.
void resolve_prior_worker(ResolvePriorInputs in);

// NewReviewedAttempt: after a finished job or a definitive stale refusal, replaces the record
// by one with a fresh key; a recorded job the service does not know is no finish, since its
// key may still be known there. Sends nothing to the service.
void new_attempt_worker(PreflightInputs in);

}  // namespace lw
