// The five steps of a reviewed change: candidate, proposal, approval, focused check, commit.
// Each is keyed through the workflow cache (write_ahead.hpp), refuses before anything is
// saved or sent when the cache and the view disagree, and posts its record or one status.
#pragma once

#include <string>

#include "client/workflow_cache.hpp"
#include "records/records.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {

struct CandidateInputs {
    WorkerLink link;
    FlagClaim mutation_busy;
    Workspace identity;  // the workspace the view holds
};

struct ProposeInputs {
    WorkerLink link;
    FlagClaim mutation_busy;
    Candidate candidate;
    std::string new_text;  // the editor's whole text, untrimmed
};

struct ApproveInputs {
    WorkerLink link;
    FlagClaim mutation_busy;
    Proposal proposal;
    std::string reviewer;  // trimmed by the launcher
    std::string rationale;
};

struct FocusedCheckInputs {
    TakeoverLink link;
    FlagClaim mutation_busy;
    Proposal proposal;
    Approval approval;
};

struct CommitInputs {
    WorkerLink link;
    FlagClaim mutation_busy;
    std::string focused_job_id;
    Candidate candidate;
    Proposal proposal;
};

// The cache's three identity texts equal these, byte for byte.
bool identity_matches(const WorkflowCache& cache, const std::string& context_id, const std::string& source_hash,
                      const std::string& environment_hash);

// The workflow status of a failed focused check whose phase became `word`, with what the cache
// holds of its key.
Shown focused_check_ack_text(const Shown& word, const ClientError& error, SavedKey key);

// Whether a fresh focused-check result allows the commit: "check" "focused_check", "outcome"
// "pass", "mutation" "applied" (strings) and "cleanup_verified" the boolean true.
bool focused_commit_gates_pass(const Job& job);

// Create candidate's failure: a refusal for good names Retire saved change, then Create
// candidate, before the refusal.
Shown candidate_failure_text(const ClientError& error);

void candidate_worker(CandidateInputs in);
void propose_worker(ProposeInputs in);
void approve_worker(ApproveInputs in);
void focused_check_worker(FocusedCheckInputs in);
void commit_worker(CommitInputs in);

}  // namespace lw
