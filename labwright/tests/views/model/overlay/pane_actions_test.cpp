/*
 * Checks which buttons an overlay pane offers, in which rows, and which of them are muted. The
 * tests fill the connection, job, workflow and pane state, pass them to pane_action_rows, and
 * flatten the result with describe so that one string covers order, grouping and muting. Labels
 * are not part of that string and are compared separately. A muted button keeps its place in the
 * row, while a read-only window drops buttons altogether.
 */
#include <gtest/gtest.h>

#include "views/model/overlay/pane_actions.hpp"

namespace lw {
namespace {

// "id" for a clickable button, "id~" for a muted one; rows separated by "|".
std::string describe(const std::vector<ActionRow>& rows) {
    // Both "no rows" and "one row without buttons" come out as an empty string, so a test that
    // must tell them apart checks the vector itself.
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r) out += " | ";
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            if (i) out += ' ';
            out += rows[r][i].id;
            if (rows[r][i].muted) out += '~';
            // Action buttons are never lit as active, and checking it here covers every row that
            // is described. It has to be an EXPECT, since the fatal assertions need a function
            // returning void.
            EXPECT_FALSE(rows[r][i].active);
        }
    }
    return out;
}

// Sets the three plan fields that the button cases vary: status, blockers and reference. A plan
// with no reference is passed as nullopt, which differs from an empty one.
SimulationPlan plan(std::string status, std::vector<std::string> blockers, std::optional<std::string> ref) {
    SimulationPlan p;
    p.status = std::move(status);
    p.blockers = std::move(blockers);
    p.plan_ref = std::move(ref);
    return p;
}

// The job on view: none, or a running one this service owns and may cancel.
JobWatch job_on_view(bool owned_active) {
    JobWatch job;
    if (!owned_active) return job;
    // These five fields are set together, so the tests show that cancelling works with all of them
    // and not with none, but not what happens when just one is absent.
    job.view_loaded = true;
    job.current_job_id = "0a1b";
    job.can_cancel = true;
    job.ownership = Ownership::Owned;
    job.phase = JobPhase::Running;
    return job;
}

// An approval whose grant is unavailable is still an approval that exists; the cases below keep it
// apart from having no approval at all.
SimulationApproval grant(bool available) {
    SimulationApproval a;
    a.grant_available = available;
    return a;
}

TEST(PaneActions, EditorRow) {
    Workbench wb;
    wb.panes.pane = Pane::Editor;
    EXPECT_EQ(describe(pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes)), "candidate-create candidate-propose~ retire-workflow");
    // An empty candidate is enough to unmute the proposal button: its presence counts, not its
    // content.
    wb.workflow.current_candidate = Candidate{};
    EXPECT_EQ(describe(pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes)), "candidate-create candidate-propose retire-workflow");
    const auto rows = pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes);
    EXPECT_EQ(rows[0][0].label, "Create candidate");
    EXPECT_EQ(rows[0][1].label, "Propose edit");
    EXPECT_EQ(rows[0][2].label, "Retire saved change");
    wb.connection.read_only = true;
    // Even retiring a saved change is gone here, although that button is clickable in any writable
    // state tested above.
    EXPECT_EQ(describe(pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes)), "");
}

TEST(PaneActions, ReviewRowInBothReviewPanes) {
    for (Pane pane : {Pane::CandidateDiff, Pane::Review}) {
        Workbench wb;
        wb.panes.pane = pane;
        EXPECT_EQ(describe(pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes)), "candidate-approve~ focused-check~ candidate-commit~ | retire-workflow");
        wb.workflow.current_proposal = Proposal{};
        Approval approval;
        // The approval exists but its grant is not available, so the focused check stays muted.
        // Approving is already clickable because there is a proposal.
        wb.workflow.current_approval = approval;
        EXPECT_EQ(describe(pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes)), "candidate-approve focused-check~ candidate-commit~ | retire-workflow");
        // The grant and the passed check are set in one step, so what follows shows their joint
        // effect on the last two buttons.
        wb.workflow.current_approval->grant_available = true;
        wb.workflow.focused_check_passed = true;
        const auto rows = pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes);
        EXPECT_EQ(describe(rows), "candidate-approve focused-check candidate-commit | retire-workflow");
        EXPECT_EQ(rows[0][0].label, "Approve exact patch");
        EXPECT_EQ(rows[0][1].label, "Run focused check");
        EXPECT_EQ(rows[0][2].label, "Commit candidate");
        wb.connection.read_only = true;
        EXPECT_EQ(describe(pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes)), "");
    }
}

TEST(PaneActions, SimulationRows) {
    struct Case {
        const char* name;
        // Receives a fresh workbench for its case and changes only what the case is about, so no
        // state leaks from one case into the next.
        std::function<void(Workbench&)> setup;
        const char* rows;
    };
    const Case cases[] = {
        {"nothing", [](Workbench&) {},
         "simulation-plan~ simulation-prepare~ canonical-approve~ canonical-gate~ | paired-approve~ paired-run~ | retire-workflow"},
        {"frozen without reference",
         [](Workbench& wb) {
             // The candidate unmutes simulation-plan. Everything after it is granted on purpose,
             // to show that a frozen plan without a reference still holds back the approvals and
             // both runs.
             wb.workflow.current_candidate = Candidate{};
             wb.workflow.simulation_plan = plan("frozen", {}, std::nullopt);
             wb.workflow.canonical_approval = grant(true);
             wb.workflow.canonical_gate_ok = true;
             wb.workflow.paired_approval = grant(true);
         },
         "simulation-plan simulation-prepare~ canonical-approve~ canonical-gate~ | paired-approve~ paired-run~ | retire-workflow"},
        {"frozen with a blocker",
         [](Workbench& wb) {
             // Here the reference is present and one blocker alone keeps canonical-approve muted.
             wb.workflow.current_candidate = Candidate{};
             wb.workflow.simulation_plan = plan("frozen", {"b"}, "ref");
         },
         "simulation-plan simulation-prepare~ canonical-approve~ canonical-gate~ | paired-approve~ paired-run~ | retire-workflow"},
        {"preparing with a commit",
         [](Workbench& wb) {
             // Preparing needs a commit, not a candidate: simulation-prepare is clickable while
             // simulation-plan stays muted.
             wb.workflow.simulation_plan = plan("preparing", {}, std::nullopt);
             wb.workflow.current_commit = CandidateCommit{};
         },
         "simulation-plan~ simulation-prepare canonical-approve~ canonical-gate~ | paired-approve~ paired-run~ | retire-workflow"},
        {"preparing without a commit", [](Workbench& wb) { wb.workflow.simulation_plan = plan("preparing", {}, std::nullopt); },
         "simulation-plan~ simulation-prepare~ canonical-approve~ canonical-gate~ | paired-approve~ paired-run~ | retire-workflow"},
        {"unprepared with a commit and a blocker",
         [](Workbench& wb) {
             wb.workflow.simulation_plan = plan("unprepared", {"x"}, std::nullopt);
             wb.workflow.current_commit = CandidateCommit{};
         },
         "simulation-plan~ simulation-prepare~ canonical-approve~ canonical-gate~ | paired-approve~ paired-run~ | retire-workflow"},
        {"grant without a frozen plan",
         [](Workbench& wb) {
             // Reference and grant are both there, but the plan is not frozen, so neither
             // canonical button opens.
             wb.workflow.simulation_plan = plan("unprepared", {}, "ref");
             wb.workflow.canonical_approval = grant(true);
         },
         "simulation-plan~ simulation-prepare~ canonical-approve~ canonical-gate~ | paired-approve~ paired-run~ | retire-workflow"},
        {"frozen, grant unavailable",
         [](Workbench& wb) {
             // A frozen plan with a reference and no blockers is enough to approve. Running the
             // gate also needs an available grant, so it stays muted.
             wb.workflow.simulation_plan = plan("frozen", {}, "ref");
             wb.workflow.canonical_approval = grant(false);
         },
         "simulation-plan~ simulation-prepare~ canonical-approve canonical-gate~ | paired-approve~ paired-run~ | retire-workflow"},
        {"everything granted",
         [](Workbench& wb) {
             // With every input present, simulation-prepare is still muted: the plan is already
             // frozen, so the commit no longer opens it.
             wb.workflow.current_candidate = Candidate{};
             wb.workflow.current_commit = CandidateCommit{};
             wb.workflow.simulation_plan = plan("frozen", {}, "ref");
             wb.workflow.canonical_approval = grant(true);
             wb.workflow.canonical_gate_ok = true;
             wb.workflow.paired_approval = grant(true);
         },
         "simulation-plan simulation-prepare~ canonical-approve canonical-gate | paired-approve paired-run | retire-workflow"},
        {"paired approval without the gate",
         [](Workbench& wb) {
             // The paired grant does not help by itself. Both paired buttons wait for
             // canonical_gate_ok, which keeps the canonical gate ahead of the paired run.
             wb.workflow.simulation_plan = plan("frozen", {}, "ref");
             wb.workflow.paired_approval = grant(true);
         },
         "simulation-plan~ simulation-prepare~ canonical-approve canonical-gate~ | paired-approve~ paired-run~ | retire-workflow"},
    };
    for (const auto& c : cases) {
        Workbench wb;
        wb.panes.pane = Pane::SimulationPlan;
        c.setup(wb);
        EXPECT_EQ(describe(pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes)), c.rows) << c.name;
    }
}

TEST(PaneActions, SimulationLabels) {
    Workbench wb;
    wb.panes.pane = Pane::SimulationPlan;
    const auto rows = pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes);
    ASSERT_EQ(rows.size(), 3u);
    const char* labels[] = {"Refresh plan", "Prepare simulation", "Approve canonical", "Run canonical"};
    // Reads exactly four labels; an extra button in this row would be caught by the strings in
    // SimulationRows, not here.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[0][i].label, labels[i]);
    EXPECT_EQ(rows[1][0].label, "Approve paired run");
    EXPECT_EQ(rows[1][1].label, "Run paired simulation");
    EXPECT_EQ(rows[2][0].label, "Retire saved change");
}

TEST(PaneActions, ReadOnlyWindowShowsOnlyRefreshPlan) {
    for (Pane p : enum_values<Pane>()) {
        // Home is skipped, so this test makes no promise about it.
        if (p == Pane::Home) continue;
        Workbench wb;
        wb.connection.read_only = true;
        wb.panes.pane = p;
        // The candidate makes simulation-plan clickable, and the owned running job would make
        // cancelling clickable, so a button that slipped through would show up without a "~".
        wb.workflow.current_candidate = Candidate{};
        EXPECT_EQ(describe(pane_action_rows(wb.connection, job_on_view(true), wb.workflow, wb.panes)), p == Pane::SimulationPlan ? "simulation-plan" : "") << int(p);
    }
}

TEST(PaneActions, RecoveryRowAndPanesWithoutButtons) {
    Workbench wb;
    wb.panes.pane = Pane::Recovery;
    EXPECT_EQ(describe(pane_action_rows(wb.connection, job_on_view(false), wb.workflow, wb.panes)), "new-attempt resolve-prior recover-workflow cancel~ | retire-workflow");
    // Of the whole row only cancel depends on the job; the recovery buttons are clickable with or
    // without one.
    EXPECT_EQ(describe(pane_action_rows(wb.connection, job_on_view(true), wb.workflow, wb.panes)), "new-attempt resolve-prior recover-workflow cancel | retire-workflow");
    const auto rows = pane_action_rows(wb.connection, job_on_view(true), wb.workflow, wb.panes);
    EXPECT_EQ(rows[0][2].label, "Recover saved keys");
    EXPECT_EQ(rows[0][3].label, "Cancel owned job");
    EXPECT_EQ(rows[1][0].label, "Retire saved change");
    for (Pane pane : {Pane::ServiceLogs, Pane::DemoLog, Pane::DemoDiff, Pane::ServiceResult, Pane::PairedArmInspector,
                      Pane::ServiceArtifacts, Pane::EvidenceGaps, Pane::RetainedDiagnostic}) {
        wb.panes.pane = pane;
        // Checks the vector itself, so not even an empty row may be left. The owned running job
        // shows that cancelling is not offered in these panes either.
        EXPECT_TRUE(pane_action_rows(wb.connection, job_on_view(true), wb.workflow, wb.panes).empty());
    }
}

}  // namespace
}  // namespace lw
