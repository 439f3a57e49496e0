// Each state-changing worker by the name the tests use, run inline on the fixtures' records.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string>

#include "fixtures.hpp"
#include "workflow/preflight_workers.hpp"
#include "client/cache_files.hpp"
#include "workflow/recovery_worker.hpp"
#include "workflow/retire_worker.hpp"
#include "workflow/review_workers.hpp"
#include "workflow/simulation_workers.hpp"

namespace lw::test {

// Reads a fixture with the given parser and stops the whole program if it is refused, so no worker
// starts on a broken record. The caller names `T`; `F` is deduced from the parser.
template <class T, class F>
T fixture_record(F read, Json j) {
    auto r = read(std::move(j));
    if (!r) {
        std::cerr << "fixture unreadable: " << r.error().text << "\n";
        std::abort();
    }
    // The result is local and not used again, so its value is moved out instead of copied.
    return std::move(r).value();
}

// The grant the scripted service answers for an action ("grant-{action}", bound to the
// canonical job 0f03 when paired).
inline SimulationApproval step_grant(const std::string& action) {
    auto a = fixture_record<SimulationApproval>(simulation_approval_from_json, fixtures::simulation_approval(action));
    a.approval_ref = "grant-" + action;
    // Set in both cases, so whatever job id the fixture carries never reaches a canonical grant.
    a.canonical_job_id = action == "paired_simulation" ? std::optional<std::string>("0f03") : std::nullopt;
    return a;
}

// candidate, propose, approve, focused, commit, prepare, approve-canonical, approve-paired,
// run-canonical, run-paired, recover, preflight, resolve, retire (confirming the record as it
// stands); false for any other name.
inline bool run_named_step(const std::string& step, const TakeoverLink& link, const FlagClaim& claim) {
    namespace fx = fixtures;
    // All four records are read before the name is looked at, so an unreadable fixture ends every
    // step, even one that uses none of them.
    const auto workspace = fixture_record<Workspace>(workspace_from_json, fx::workspace());
    const auto candidate = fixture_record<Candidate>(candidate_from_json, fx::candidate());
    const auto proposal = fixture_record<Proposal>(proposal_from_json, fx::proposal());
    const auto approval = fixture_record<Approval>(approval_from_json, fx::approval());
    if (step == "candidate") candidate_worker({link, claim, workspace});
    else if (step == "propose") propose_worker({link, claim, candidate, "speed: 2\n"});
    else if (step == "approve") approve_worker({link, claim, proposal, "alice", "bounded change"});
    else if (step == "focused") focused_check_worker({link, claim, proposal, approval});
    else if (step == "commit") commit_worker({link, claim, "0f01", candidate, proposal});
    else if (step == "prepare") prepare_worker({link, claim, candidate, "cc1"});
    else if (step == "approve-canonical")
        simulation_approve_worker({link, claim, candidate, "plan1", SimulationAction::CanonicalGate, "carol", "gate on plan1"});
    else if (step == "approve-paired")
        simulation_approve_worker({link, claim, candidate, "plan1", SimulationAction::PairedSimulation, "carol", "pair on plan1"});
    else if (step == "run-canonical")
        simulation_run_worker({link, claim, candidate, "plan1", step_grant("canonical_gate"), SimulationAction::CanonicalGate});
    else if (step == "run-paired")
        simulation_run_worker({link, claim, candidate, "plan1", step_grant("paired_simulation"), SimulationAction::PairedSimulation});
    else if (step == "recover") recovery_worker({link, claim, workspace});
    else if (step == "preflight") preflight_submit_worker({link, claim, workspace, "approval-7"});
    else if (step == "resolve") resolve_prior_worker({link, claim});
    else if (step == "retire") {
        // The retire step needs the record as it is on disk now, so it is loaded from the cache
        // and not taken from a fixture.
        auto path = workflow_cache_path();
        // A failed path lookup is carried on as the load's error. That error, a failed load and a
        // cache without a record all reach the worker as an empty record.
        auto saved = path ? load_workflow_cache(*path) : Result<std::optional<WorkflowCache>>(path.error());
        retire_worker({link, claim, saved ? *saved : std::nullopt, std::nullopt, workspace, std::nullopt});
    }
    else return false;
    // True says only that the name was known. How the worker fared shows in the messages it posted
    // and in the busy flag.
    return true;
}

}  // namespace lw::test
