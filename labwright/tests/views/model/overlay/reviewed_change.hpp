// The steps of a reviewed change as a user goes through them, each a Workbench setup that
// builds on the one before: for the tests that walk every button of an action's row over them
// (the rules' table, and the window's clicks).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/core_test_util.hpp"

namespace lw::test {
// Inline, so the names inside can be used as members of lw::test without writing this namespace.
inline namespace reviewed_change_steps {

// The base text matters to the steps: the editor holding the same text means an unedited file, and
// "speed: 2" means an edited one.
inline Candidate candidate_c1() {
    Candidate c;
    c.candidate_id = "c1";
    c.base_text = "speed: 1\n";
    return c;
}

// Belongs to candidate c1 by its id, as the approval below belongs to p1; a changed id has to be
// changed in the whole chain.
inline Proposal proposal_p1() {
    Proposal p;
    p.proposal_id = "p1";
    p.candidate_id = "c1";
    return p;
}

inline Approval approval_a1() {
    Approval a;
    a.approval_ref = "a1";
    a.proposal_id = "p1";
    a.grant_available = true;
    return a;
}

// The action is stored as its name, so the same helper serves the canonical and the paired grant.
// "plan1" has to stay equal to the reference in plan(), which ties the grant to that plan.
inline SimulationApproval simulation_grant(SimulationAction action) {
    SimulationApproval a;
    a.approval_ref = "grant";
    a.candidate_id = "c1";
    a.plan_ref = "plan1";
    a.action = std::string(simulation_action_name(action));
    a.grant_available = true;
    return a;
}

// The status is the one part that varies; the plan keeps its reference when it goes from
// unprepared to frozen.
inline SimulationPlan plan(const std::string& status) {
    SimulationPlan p;
    p.candidate_id = "c1";
    p.status = status;
    p.plan_ref = "plan1";
    return p;
}

// A name for failure messages and a function that brings a new Workbench to that step. A setup
// runs all earlier steps itself, so the steps can be used in any order, each on its own Workbench.
struct WorkflowState {
    std::string name;
    std::function<void(Workbench&)> setup;
};

// Each step builds on the one before it, as a user goes through a reviewed change.
inline std::vector<WorkflowState> reviewed_change() {
    const auto connected = [](Workbench& wb) {
        wb.connection.env = env_of({{"QUORVELIN_APPROVAL_REF", "ref"}});
        wb.connection.link = ServiceLink::Connected;
        wb.connection.label = msg::connected_label;
        wb.connection.workspace = workspace();
    };
    // Captures the earlier step by value, as the later ones do. The functions are returned and run
    // after this call has ended, so a reference to a local step would dangle.
    const auto candidate = [=](Workbench& wb) {
        connected(wb);
        wb.workflow.current_candidate = candidate_c1();
        wb.workflow.editor_input.text = wb.workflow.current_candidate->base_text;
    };
    const auto proposed = [=](Workbench& wb) {
        candidate(wb);
        // Comes after the candidate step, which fills the editor with the base text and would
        // overwrite the edit.
        wb.workflow.editor_input.text = "speed: 2\n";
        wb.workflow.current_proposal = proposal_p1();
    };
    const auto reviewed = [=](Workbench& wb) {
        proposed(wb);
        wb.workflow.reviewer_input.text = "alice";
        wb.workflow.rationale_input.text = "bounded change";
    };
    const auto approved = [=](Workbench& wb) {
        reviewed(wb);
        wb.workflow.current_approval = approval_a1();
    };
    const auto focused_running = [=](Workbench& wb) {
        approved(wb);
        // The grant is used up by the running check, but the approval stays. The access through
        // the arrow relies on the approved step having set it.
        wb.workflow.current_approval->grant_available = false;
        wb.job.view_loaded = true;
        wb.job.current_job_id = "0a1b";
        wb.job.can_cancel = true;
        wb.job.ownership = Ownership::Owned;
        wb.job.phase = JobPhase::Running;
    };
    const auto focused_passed = [=](Workbench& wb) {
        focused_running(wb);
        wb.workflow.focused_check_passed = true;
        // Job id, ownership and the loaded view remain from the running step; a finished job just
        // loses its cancel right.
        wb.job.can_cancel = false;
        wb.job.phase = JobPhase::Succeeded;
    };
    const auto committed = [=](Workbench& wb) {
        focused_passed(wb);
        wb.workflow.current_commit = CandidateCommit{"c1", "p1", "cc1", "b1", "h1", "j1", "committed", "local"};
        wb.workflow.simulation_plan = plan("unprepared");
    };
    const auto frozen = [=](Workbench& wb) {
        committed(wb);
        // Replaces the whole plan with one that differs in status, so the commit and the plan
        // reference still fit together.
        wb.workflow.simulation_plan = plan("frozen");
    };
    const auto frozen_reviewed = [=](Workbench& wb) {
        frozen(wb);
        wb.workflow.simulation_reviewer_input.text = "carol";
        wb.workflow.simulation_rationale_input.text = "gate on plan1";
    };
    const auto canonical_granted = [=](Workbench& wb) {
        frozen_reviewed(wb);
        wb.workflow.canonical_approval = simulation_grant(SimulationAction::CanonicalGate);
    };
    const auto gate_passed = [=](Workbench& wb) {
        canonical_granted(wb);
        // The canonical grant is spent in the same way as the first approval, and the passed gate
        // is recorded separately from it.
        wb.workflow.canonical_approval->grant_available = false;
        wb.workflow.canonical_gate_ok = true;
    };
    const auto paired_granted = [=](Workbench& wb) {
        gate_passed(wb);
        wb.workflow.paired_approval = simulation_grant(SimulationAction::PairedSimulation);
    };
    // Listed in the order a user meets them. The unnamed entries are side branches: they run a
    // full step first and then change one field, and later entries do not build on them.
    return {
        {"not connected", [](Workbench&) {}},
        {"connected", connected},
        {"connected, no approval ref",
         [=](Workbench& wb) {
             connected(wb);
             // Has to follow the connected step, which sets the environment with the approval
             // reference; the empty one then replaces it.
             wb.connection.env = env_of({});
         }},
        {"candidate, file unedited", candidate},
        {"candidate, file edited",
         [=](Workbench& wb) {
             candidate(wb);
             wb.workflow.editor_input.text = "speed: 2\n";
         }},
        {"proposed, no reviewer", proposed},
        {"proposed, reviewer given", reviewed},
        {"approved", approved},
        {"focused check running", focused_running},
        {"focused check passed, its job not on view",
         [=](Workbench& wb) {
             focused_passed(wb);
             // Clears the job id alone, so the passed flag has to hold without a job on view.
             wb.job.current_job_id.reset();
         }},
        {"focused check passed, another job running",
         [=](Workbench& wb) {
             focused_passed(wb);
             wb.job.phase = JobPhase::Running;
         }},
        {"focused check passed", focused_passed},
        {"committed, plan unprepared", committed},
        {"plan frozen, no simulation reviewer", frozen},
        {"plan frozen, simulation reviewer given", frozen_reviewed},
        {"canonical granted", canonical_granted},
        {"canonical gate passed", gate_passed},
        {"paired granted", paired_granted},
    };
}

}  // namespace reviewed_change_steps
}  // namespace lw::test
