/*
 * Checks how messages applied to a workbench change its workflow, panes and status line, and how
 * evidence rows are composed. A test fills a fresh workbench, sends messages through `apply` and
 * reads the fields back; what a handler accepts depends on what was stored before, so workspace,
 * job, selection and generation must be in place before the message. Much of it is about refusal:
 * a late or foreign answer must leave the state as it was. Two tables cross answers with user
 * moves or later events, to settle when an answer may move the page and how long its note lasts.
 * The plain TEST cases call the row builder and the attempt matcher directly, without a workbench.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core_test_util.hpp"

namespace lw {
namespace {

// The default hashes fit `test::workspace()`, so a candidate is accepted unless a test passes
// another source or environment. The base text is built from `c.candidate_id`, because `id` has
// been moved from by then.
Candidate candidate(std::string id, std::string source = "s1", std::string environment = "e1") {
    Candidate c;
    c.candidate_id = std::move(id);
    c.source_hash = std::move(source);
    c.environment_hash = std::move(environment);
    c.base_text = "base of " + c.candidate_id;
    return c;
}

// Plans made here differ only in their reference, which may be absent, so a change in the grants
// can be put down to the reference alone.
SimulationPlan plan(std::optional<std::string> ref) {
    SimulationPlan p;
    p.candidate_id = "c1";
    p.status = "frozen";
    p.blockers = {"a", "b"};
    p.plan_ref = std::move(ref);
    p.assurance = "local";
    return p;
}

class WorkflowApply : public ::testing::Test {
protected:
    // Held by pointer because the table tests swap in a new workbench for each case. `apply`
    // dereferences it at the moment of the call and so reaches the current one.
    std::shared_ptr<Workbench> wb = test::fresh_workbench();
    test::RecordingHooks hooks;
    void apply(UiMessage m) { test::apply_all(*wb, {std::move(m)}, hooks); }
    // Fills what follows a candidate in the review. Default-made objects are enough, since the
    // tests ask only whether they are still present; both flags are raised and the inputs typed so
    // that a clearing shows up in each.
    void give_downstream() {
        wb->workflow.current_proposal = Proposal{};
        wb->workflow.current_approval = Approval{};
        wb->workflow.current_commit = CandidateCommit{};
        wb->workflow.simulation_plan = plan("plan1");
        wb->workflow.plan_json_lines = {"x"};
        wb->workflow.canonical_approval = SimulationApproval{};
        wb->workflow.paired_approval = SimulationApproval{};
        wb->workflow.canonical_gate_ok = true;
        wb->workflow.focused_check_passed = true;
        test::type_review_inputs(wb->workflow);
    }
};

// A candidate is refused in two situations: no workspace is stored yet, or its source hash differs
// from the stored one (`s2` against `s1`). Neither stores the candidate or leaves Home.
TEST_F(WorkflowApply, CandidateOfAnotherIdentityIsRefused) {
    apply(msg::CandidateReady{candidate("c1")});
    EXPECT_EQ(wb->workflow.status, "Candidate belongs to another workspace identity; review authority remains hidden");
    EXPECT_FALSE(wb->workflow.current_candidate);
    wb->connection.workspace = test::workspace();
    apply(msg::CandidateReady{candidate("c1", "s2")});
    EXPECT_FALSE(wb->workflow.current_candidate);
    EXPECT_EQ(wb->panes.pane, Pane::Home);
}

// The second candidate has the same id and hashes but another `state`. The stored copy is renewed,
// as "open" shows, while the proposal, grants and typed text survive; resetting on each arrival
// would throw away the user's edits.
TEST_F(WorkflowApply, SameCandidateKeepsTheReview) {
    wb->connection.workspace = test::workspace();
    wb->workflow.current_candidate = candidate("c1");
    give_downstream();
    Candidate again = candidate("c1");
    again.state = "open";
    apply(msg::CandidateReady{again});
    EXPECT_EQ(wb->workflow.current_candidate->state, "open");
    EXPECT_TRUE(wb->workflow.current_proposal && wb->workflow.current_approval && wb->workflow.current_commit && wb->workflow.simulation_plan);
    EXPECT_TRUE(wb->workflow.canonical_gate_ok);
    EXPECT_EQ(wb->workflow.editor_input.text, "typed");
    EXPECT_FALSE(test::review_inputs_empty(wb->workflow));
    EXPECT_EQ(wb->workflow.status, "candidate ready · edit the single declared file");
    EXPECT_EQ(wb->panes.pane, Pane::Editor);
}

// The line about the previous candidate must be composed before that candidate is replaced: it has
// to read c0 together with the job texts. It says "job none" because no job was viewed here.
TEST_F(WorkflowApply, NewCandidateClearsTheReviewAndRemembersThePreviousOne) {
    wb->connection.workspace = test::workspace();
    wb->workflow.current_candidate = candidate("c0");
    wb->job.identity_line = "ident";
    wb->job.result_text = "result";
    give_downstream();
    apply(msg::CandidateReady{candidate("c1")});
    EXPECT_EQ(wb->runs.selected_job_line, "candidate c0 · job none · ident · result");
    EXPECT_EQ(wb->workflow.current_candidate->candidate_id, "c1");
    // The typed text gives way to the new candidate's own base text, so an edit made for c0 cannot
    // be carried into c1.
    EXPECT_EQ(wb->workflow.editor_input.text, "base of c1");
    EXPECT_TRUE(test::review_inputs_empty(wb->workflow));
    EXPECT_FALSE(wb->workflow.current_proposal || wb->workflow.current_approval || wb->workflow.current_commit || wb->workflow.simulation_plan ||
                 wb->workflow.canonical_approval || wb->workflow.paired_approval);
    EXPECT_TRUE(wb->workflow.plan_json_lines.empty());
    EXPECT_FALSE(wb->workflow.canonical_gate_ok || wb->workflow.focused_check_passed);
    EXPECT_EQ(wb->panes.pane, Pane::Editor);
}

// With no earlier candidate there is nothing to remember, so a line already there is not
// overwritten with an empty description.
TEST_F(WorkflowApply, FirstCandidateLeavesTheSelectedJobLine) {
    wb->connection.workspace = test::workspace();
    wb->runs.selected_job_line = "job j0 · x · y";
    apply(msg::CandidateReady{candidate("c1")});
    EXPECT_EQ(wb->runs.selected_job_line, "job j0 · x · y");
}

// The messages run in review order on one workbench, and each check reads what the latest message
// wrote. The status is a single text, replaced by the next step.
TEST_F(WorkflowApply, ReviewStepsSetTheirTextsAndPanes) {
    wb->workflow.editor_input.text = "typed";
    apply(msg::EditorTextRecovered{"restored\r\nline"});
    EXPECT_EQ(wb->workflow.editor_input.text, "restored\r\nline");  // the whole text, as it was saved

    apply(msg::ProposalReady{Proposal{}});
    EXPECT_EQ(wb->workflow.status, "proposal ready · review complete diff before approval");
    EXPECT_EQ(wb->panes.pane, Pane::Review);

    Approval a;
    a.approval_ref = "a1";
    // Set so that the status has to print the flag as the word "true"; the simulation approvals
    // further down leave theirs alone and print "false".
    a.grant_available = true;
    apply(msg::ApprovalGranted{a});
    EXPECT_EQ(wb->workflow.status, "approval a1 · grant available: true");
    EXPECT_EQ(wb->workflow.current_approval, a);

    CandidateCommit c;
    c.candidate_commit = "abc123";
    apply(msg::CandidateCommitted{c});
    EXPECT_EQ(wb->workflow.status, "Candidate committed abc123 · source landing remains separate");
    EXPECT_EQ(wb->workflow.current_commit, c);

    apply(msg::CanonicalGatePassed{true});
    EXPECT_TRUE(wb->workflow.canonical_gate_ok);
    apply(msg::WorkflowStatus{"free text"});
    EXPECT_EQ(wb->workflow.status, "free text");
}

// Loading a plan whose reference equals the stored one refreshes the status and the JSON rows but
// leaves both approvals and the gate result, since they were given for that same plan.
TEST_F(WorkflowApply, PlanWithTheSameReferenceKeepsTheGrants) {
    give_downstream();
    apply(msg::SimulationPlanLoaded{plan("plan1")});
    EXPECT_TRUE(wb->workflow.canonical_approval && wb->workflow.paired_approval);
    EXPECT_TRUE(wb->workflow.canonical_gate_ok);
    EXPECT_EQ(wb->workflow.status, "Simulation plan: frozen · blockers: a, b · assurance: local");
    EXPECT_EQ(wb->panes.pane, Pane::SimulationPlan);
    // Stops the test before `front()` is called on an empty vector, which is undefined. The rows
    // are the plan as indented JSON, one row a line, so the brace stands alone and the first field
    // follows with two spaces.
    ASSERT_FALSE(wb->workflow.plan_json_lines.empty());
    EXPECT_EQ(wb->workflow.plan_json_lines.front(), "{");
    EXPECT_EQ(wb->workflow.plan_json_lines[1], "  \"candidate_id\": \"c1\",");
}

TEST_F(WorkflowApply, PlanWithANewReferenceVoidsTheGrants) {
    struct Case {
        // Two levels are needed to tell "no plan stored" from "a plan stored without a reference".
        // The inner value goes to `plan` as it is.
        std::optional<std::optional<std::string>> stored;  // outer absent: no plan stored
        std::optional<std::string> next;
        bool kept;
    };
    // Grants are kept when the old and new references are equal, and no stored plan counts as no
    // reference. So absent to absent keeps them, while absent to plan1, plan1 to plan2 and plan1
    // to absent each void them.
    const Case cases[] = {
        {std::nullopt, std::string("plan1"), false},
        {std::nullopt, std::nullopt, true},
        {std::optional<std::string>(), std::nullopt, true},
        {std::optional<std::string>("plan1"), std::string("plan2"), false},
        {std::optional<std::string>("plan1"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        // A new workbench for each case; otherwise the plan loaded by the last case would be the
        // stored one for the next, and the rows with no stored plan would not test that.
        wb = test::fresh_workbench();
        wb->workflow.canonical_approval = SimulationApproval{};
        wb->workflow.paired_approval = SimulationApproval{};
        wb->workflow.canonical_gate_ok = true;
        if (c.stored) wb->workflow.simulation_plan = plan(*c.stored);
        SimulationPlan next = plan(c.next);
        // With no blockers the joined list is empty but its label stays, which is why the expected
        // status has two spaces after "blockers:".
        next.blockers.clear();
        apply(msg::SimulationPlanLoaded{next});
        EXPECT_EQ(wb->workflow.canonical_gate_ok, c.kept);
        EXPECT_EQ(wb->workflow.canonical_approval.has_value(), c.kept);
        EXPECT_EQ(wb->workflow.paired_approval.has_value(), c.kept);
        EXPECT_EQ(wb->workflow.status, "Simulation plan: frozen · blockers:  · assurance: local");
        EXPECT_EQ(wb->workflow.simulation_plan, next);
    }
}

// The slot is chosen by the exact action text. "Paired_simulation" with a capital P fits neither
// slot: the status still reports it, but both stored approvals stay as they were.
TEST_F(WorkflowApply, SimulationApprovalGoesToItsSlot) {
    SimulationApproval paired;
    paired.action = "paired_simulation";
    paired.approval_ref = "sa";
    // Stored beforehand so that the gate approval can be seen to leave the other slot alone.
    wb->workflow.paired_approval = paired;
    SimulationApproval gate;
    gate.action = "canonical_gate";
    gate.approval_ref = "g1";
    apply(msg::SimulationApproved{gate});
    EXPECT_EQ(wb->workflow.status, "canonical_gate approval g1 · available: false");
    EXPECT_EQ(wb->workflow.canonical_approval, gate);
    EXPECT_EQ(wb->workflow.paired_approval, paired);
    SimulationApproval other;
    other.action = "Paired_simulation";
    other.approval_ref = "x1";
    apply(msg::SimulationApproved{other});
    EXPECT_EQ(wb->workflow.status, "Paired_simulation approval x1 · available: false");
    EXPECT_EQ(wb->workflow.canonical_approval, gate);
    EXPECT_EQ(wb->workflow.paired_approval, paired);
}

// Each of the first three messages is wrong in one respect only: generation, job or reference.
// Each must be dropped without opening the pane; the fourth fits in all three and is shown.
TEST_F(WorkflowApply, ArtifactMetadataOnlyForTheNewestReadOfTheSelectedReference) {
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Succeeded, Ownership::Owned, false}}, hooks);
    wb->panes.selected_artifact_ref = "ref1";
    // Raising the counter stands for starting a new read, so `gen` names the newest one and `gen -
    // 1` a read it has overtaken.
    const auto gen = ++wb->panes.artifact_generation;
    apply(msg::ArtifactMetadata{"j1", "ref1", "stale", gen - 1});
    apply(msg::ArtifactMetadata{"j2", "ref1", "other job", gen});
    apply(msg::ArtifactMetadata{"j1", "ref2", "other ref", gen});
    EXPECT_EQ(wb->panes.pane, Pane::Home);
    apply(msg::ArtifactMetadata{"j1", "ref1", "metadata", gen});
    EXPECT_EQ(wb->panes.artifact_metadata_text, "metadata");
    EXPECT_EQ(wb->panes.pane, Pane::ServiceArtifacts);
}

// Each answer that opens a pane, × what the user did after asking: one who stayed is taken to
// the pane, the answer named for the footer; one who moved the page, the pane or an overlay
// keeps the page, and the footer says what arrived and where it shows until that pane is shown.
TEST_F(WorkflowApply, AnAnswerMovesThePageOnlyWhereTheUserStayedSinceAsking) {
    // Workspace, job and selected reference are set up so that each answer in the table is
    // accepted. What is left to vary is whether it may move the page.
    wb->connection.workspace = test::workspace();
    test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Succeeded, Ownership::Owned, false}}, hooks);
    wb->panes.selected_artifact_ref = "ref1";
    struct Answer {
        // A function rather than a ready message, so the artifact generation is read when the
        // answer is applied.
        std::function<UiMessage()> message;
        PageAnswer asked;
        Pane pane;
        const char* note;
    };
    const Answer answers[] = {
        {[] { return msg::CandidateReady{candidate("c1")}; }, PageAnswer::Candidate, Pane::Editor,
         "The candidate's answer opened EDITOR"},
        {[] { return msg::ProposalReady{Proposal{}}; }, PageAnswer::Proposal, Pane::Review, "The proposal's answer opened REVIEW"},
        {[] { return msg::SimulationPlanLoaded{plan("plan1")}; }, PageAnswer::Plan, Pane::SimulationPlan,
         "The simulation plan's answer opened SIMULATION PLAN"},
        {[&] { return msg::ArtifactMetadata{"j1", "ref1", "metadata", wb->panes.artifact_generation}; }, PageAnswer::Artifact,
         Pane::ServiceArtifacts, "The artifact read opened SERVICE ARTIFACTS"},
    };
    struct After {
        const char* name;
        // Not just for the trace: the loop compares this with "stays" to choose the expected
        // outcome, so renaming that row changes what is checked.
        std::function<void()> act;  // from Service logs, after asking
        Pane pane;                  // where the user is then
        HomeOverlay overlay;
    };
    const After afters[] = {
        {"stays", [] {}, Pane::ServiceLogs, HomeOverlay::None},
        {"moves the pane", [&] { show_pane(wb->panes, Pane::EvidenceGaps); }, Pane::EvidenceGaps, HomeOverlay::None},
        {"moves the page", [&] { show_pane(wb->panes, Pane::Home); }, Pane::Home, HomeOverlay::None},
        {"goes away and back",
         [&] {
             // The user ends on the pane the question was asked from and still counts as having
             // moved. Comparing the pane at asking with the pane at arrival would miss this.
             show_pane(wb->panes, Pane::Home);
             show_pane(wb->panes, Pane::ServiceLogs);
         },
         Pane::ServiceLogs, HomeOverlay::None},
        {"opens the palette", [&] {
             // The pane is changed before the overlay is opened, and the answer must leave both
             // alone: Home stays underneath and the palette stays open.
             show_pane(wb->panes, Pane::Home);
             show_overlay(wb->panes, HomeOverlay::Palette);
         },
         Pane::Home, HomeOverlay::Palette},
    };
    for (const Answer& a : answers)
        for (const After& after : afters) {
            SCOPED_TRACE(std::string(a.note) + " × the user " + after.name);
            // The workbench is shared by all 20 combinations. Each round ends on the answer's own
            // pane, so going to Service logs is a real page change, and the checks below rely on
            // no note, late answer or overlay being left from the round before.
            show_pane(wb->panes, Pane::ServiceLogs);
            // Must come before the user's act: asking marks the point from which a move is
            // counted. Asked afterwards, every user would seem to have stayed.
            ask(wb->panes.mover, a.asked);
            after.act();
            apply(a.message());
            const bool stayed = std::string(after.name) == "stays";
            EXPECT_EQ(wb->panes.pane, stayed ? a.pane : after.pane);
            EXPECT_EQ(wb->panes.overlay, after.overlay);
            // An answer that did not move the page leaves this empty; its arrival is told through
            // `late` instead. The two checks below hold that exactly one of the two notes is set.
            EXPECT_EQ(wb->panes.mover.moved_by, stayed ? a.note : "");
            const std::optional<LateAnswer>& late = wb->panes.mover.late;
            EXPECT_EQ(late.has_value(), !stayed);
            if (late) {
                // The late note records both what arrived and where it shows; the pane is needed
                // later to know when the note can go.
                EXPECT_EQ((std::pair{late->answer, late->pane}), (std::pair{a.asked, a.pane}));
            }
            if (stayed) {
                // While the keys are held the footer says what moved the page.
                answer_moved_page(wb->panes.mover, true, Instant{});
                // The footer joins the note, the hold text and the status with separators. The
                // empty middle argument adds neither text nor a separator of its own.
                EXPECT_EQ(footer_status(wb->panes.mover, "", "Reconnect failed"),
                          std::string(a.note) + " · keys held until a click, Escape or a pause · Reconnect failed");
                end_hold(wb->panes.mover);
                // An answer that finds its pane shown says nothing.
                wb->panes.mover.moved_by = Shown();
                // The same answer again, this time with its pane already shown. The note was
                // emptied by hand just before, so any text found after this call was written by
                // it.
                apply(a.message());
                EXPECT_EQ(wb->panes.mover.moved_by, "") << "an answer that kept the pane named itself";
            } else {
                // The late answer is said until its pane is shown.
                show_pane(wb->panes, a.pane);
                EXPECT_FALSE(wb->panes.mover.late.has_value());
            }
        }
    // The user's own page change takes the note of an answer's away; showing the pane shown does not.
    ask(wb->panes.mover, PageAnswer::Proposal);
    // The loop leaves Service artifacts on view and nothing moves after the question, so this
    // answer does open Review and sets the note that the next lines test.
    apply(msg::ProposalReady{Proposal{}});
    // Asks for the pane already on view, which is no change and must not count as the user moving
    // on.
    show_pane(wb->panes, wb->panes.pane);
    EXPECT_EQ(wb->panes.mover.moved_by, "The proposal's answer opened REVIEW");
    show_pane(wb->panes, Pane::Editor);
    EXPECT_EQ(wb->panes.mover.moved_by, "");
}

// Fits the attempt that `AttemptApply` selects: job j1, healthy, seed 7, proof. Each chunk claims
// 100 bytes of 1000 whatever its content is, and the default content has a CRLF so that the line
// splitting is tested too. No recorded hash is set, hence "unreported" in the rows.
AttemptInspection inspection(std::uint64_t offset, std::string content = "line one\r\nline two") {
    AttemptInspection in;
    in.job_id = "j1";
    in.control = "healthy";
    in.seed = 7;
    in.artifact = "proof";
    in.content = std::move(content);
    in.offset = offset;
    in.next_offset = offset + 100;
    in.total_bytes = 1000;
    in.sha256 = "aa";
    in.integrity = "verified";
    return in;
}

// Puts job j1 on view with two attempts and selects the second. Both have seed 7, so only the
// control tells them apart.
class AttemptApply : public WorkflowApply {
protected:
    void SetUp() override {
        test::apply_all(*wb, {msg::JobView{"j1", JobPhase::Succeeded, Ownership::Owned, false},
                              msg::JobResult{"j1", Json{{"attempts", Json::array({Json{{"control", "faulty"}, {"seed", 7}},
                                                                                   Json{{"control", "healthy"}, {"seed", 7}}})}}}},
                        hooks);
        wb->panes.selected_attempt = 1;
        // Taken after the job messages and the selection, so that it is the newest generation when
        // the test body starts.
        gen = ++wb->panes.attempt_generation;
    }
    std::uint64_t gen = 0;
};

// Offset 0 replaces the rows and any other offset appends. The first chunk gives three header rows
// and two lines, 5 in all; the next adds three header rows and "tail", so its header is at index 5
// and the total is 9. Reading from 0 again leaves 4.
TEST_F(AttemptApply, ChunksReplaceFromTheStartAndAppendLater) {
    apply(msg::AttemptEvidence{inspection(0), gen});
    const std::vector<Shown> first{
        "healthy / 7 · proof · integrity verified · bytes 0..100 of 1000",
        "Current SHA-256 aa · recorded SHA-256 unreported",
        "── Bounded excerpt ──",
        "line one",
        "line two",
    };
    EXPECT_EQ(wb->panes.arm_evidence_lines, first);
    EXPECT_EQ(wb->panes.arm_evidence_offset, 100u);
    AttemptInspection next = inspection(65536, "tail");
    // No next offset means there is nothing more to read: the range then ends at the total,
    // "65536..1000", and the stored offset is cleared.
    next.next_offset.reset();
    apply(msg::AttemptEvidence{next, gen});
    ASSERT_EQ(wb->panes.arm_evidence_lines.size(), first.size() + 4);
    EXPECT_EQ(wb->panes.arm_evidence_lines[5], "healthy / 7 · proof · integrity verified · bytes 65536..1000 of 1000");
    EXPECT_EQ(wb->panes.arm_evidence_lines.back(), "tail");
    EXPECT_FALSE(wb->panes.arm_evidence_offset);
    apply(msg::AttemptEvidence{inspection(0, "again"), gen});
    EXPECT_EQ(wb->panes.arm_evidence_lines.back(), "again");
    EXPECT_EQ(wb->panes.arm_evidence_lines.size(), 4u);
}

// An excerpt line is shown whole, up to its 3,000 characters, once through the display step: the
// pane breaks it into rows by the width they paint in, between whole markers and never before a
// combining mark (ValueRows.PaintedRowsBreakBetweenWholeWordsMarkersAndNumbers).
TEST(AttemptExcerpt, ALineIsShownWholeOnceThroughTheDisplayStep) {
    struct Case {
        std::string line;
        std::string row;
    };
    // In the first case "\x1b" and "bc" are separate literals because a hex escape takes every hex
    // digit after it, and b and c are hex digits. The control character comes out as one visible
    // marker; a second pass through the display step must not alter it. The third case loses the
    // 100 characters over the bound.
    const Case cases[] = {
        {std::string(176, 'a') + "\x1b" + "bc", std::string(176, 'a') + "\u27e8U+001B\u27e9bc"},
        {std::string(179, 'a') + "e\u0301\u0301" + "zz", std::string(179, 'a') + "e\u0301\u0301zz"},
        {std::string(3100, 'a'), std::string(3000, 'a')},
    };
    for (const Case& c : cases) {
        const std::vector<Shown> lines = evidence_header_lines(inspection(0, c.line));
        const auto excerpt = std::find(lines.begin(), lines.end(), Shown("── Bounded excerpt ──"));
        // Without the heading, `excerpt + 1` below would step past the end of the vector.
        ASSERT_NE(excerpt, lines.end());
        std::vector<std::string> rows;
        for (auto it = excerpt + 1; it != lines.end(); ++it) rows.push_back(it->str());
        // The failure text shows the stretch around the interesting characters. `substr` throws if
        // the line is shorter than 170 bytes, so a new case needs at least that many.
        EXPECT_EQ(rows, std::vector<std::string>{c.row}) << c.line.substr(170, 20);
    }
}

// Each inspection differs from the selected arm in a single field, so every field has to be
// compared. An outdated generation is then tried for a success and for an error, since a late
// failure must not show either.
TEST_F(AttemptApply, ReadsThatNoLongerFitAreDropped) {
    AttemptInspection other_arm = inspection(0);
    other_arm.control = "faulty";
    AttemptInspection other_kind = inspection(0);
    other_kind.artifact = "log";
    AttemptInspection other_job = inspection(0);
    other_job.job_id = "j2";
    AttemptInspection other_seed = inspection(0);
    other_seed.seed = 8;
    for (const AttemptInspection& in : {other_arm, other_kind, other_job, other_seed})
        apply(msg::AttemptEvidence{in, gen});
    apply(msg::AttemptEvidence{inspection(0), gen - 1});
    apply(msg::AttemptEvidenceError{"j1", "healthy", ArtifactKind::Proof, "gone", 7, gen - 1});
    // The result has attempts 0 and 1, so this index points past the end. The read must be dropped
    // without looking up an attempt there.
    wb->panes.selected_attempt = 2;
    apply(msg::AttemptEvidence{inspection(0), gen});
    EXPECT_TRUE(wb->panes.arm_evidence_lines.empty());
    EXPECT_TRUE(wb->connection.status_line.text().empty());
}

// The first read succeeds so that there are rows and an offset to lose. The error replaces them
// with its own text, so old evidence is not left beside a failure, and clears the offset.
TEST_F(AttemptApply, ErrorShowsInTheStatusLineAndAsTheOnlyRow) {
    apply(msg::AttemptEvidence{inspection(0), gen});
    apply(msg::AttemptEvidenceError{"j1", "healthy", ArtifactKind::Proof, "timed out", 7, gen});
    EXPECT_EQ(wb->connection.status_line.text(), "proof read unavailable for healthy/7: timed out");
    EXPECT_EQ(wb->panes.arm_evidence_lines, std::vector<Shown>{"proof read unavailable for healthy/7: timed out"});
    EXPECT_FALSE(wb->panes.arm_evidence_offset);
}

// A read of the same artifact that succeeds later takes the failure off the status line; a
// read of another artifact, or another status text, leaves the status line as it is.
TEST_F(AttemptApply, ASucceedingReadTakesItsFailureOffTheStatusLine) {
    apply(msg::AttemptEvidenceError{"j1", "healthy", ArtifactKind::Proof, "timed out", 7, gen});
    AttemptInspection log = inspection(0);
    log.artifact = "log";
    // The wanted kind has to change with the message, or the log read would be dropped as
    // unfitting and the check below would prove nothing about the status line.
    wb->panes.arm_artifact_kind = ArtifactKind::Log;
    apply(msg::AttemptEvidence{log, gen});
    EXPECT_EQ(wb->connection.status_line.text(), "proof read unavailable for healthy/7: timed out");
    wb->panes.arm_artifact_kind = ArtifactKind::Proof;
    apply(msg::AttemptEvidence{inspection(0), gen});
    EXPECT_TRUE(wb->connection.status_line.text().empty());
    EXPECT_EQ(wb->panes.arm_evidence_lines.front(), "healthy / 7 · proof · integrity verified · bytes 0..100 of 1000");
    // Other news has taken the failure's place, so the next successful read has nothing of its own
    // to remove.
    wb->connection.status_line.say("Cancel response: {}");
    apply(msg::AttemptEvidence{inspection(0), gen});
    EXPECT_EQ(wb->connection.status_line.text(), "Cancel response: {}");
    // A line of other news that begins as the failure did is not the failure.
    apply(msg::AttemptEvidenceError{"j1", "healthy", ArtifactKind::Proof, "timed out", 7, gen});
    // Starts with the exact failure text and goes on. Matching by prefix would wipe it; the
    // failure has to be recognised as a whole.
    wb->connection.status_line.say("proof read unavailable for healthy/7: timed out, then read by hand");
    apply(msg::AttemptEvidence{inspection(0), gen});
    EXPECT_EQ(wb->connection.status_line.text(), "proof read unavailable for healthy/7: timed out, then read by hand");
}

// A right-to-left control is isolated in the lines composed around it, so they keep their
// left-to-right order, and an excerpt row keeps a left-to-right base.
TEST_F(AttemptApply, RightToLeftControlIsIsolatedInComposedLines) {
    const std::string control = "\xd8\xb0\xd8\xb1\xd8\xa7\xd8\xb9";  // Arabic
    // FSI opens an isolate that takes its direction from its first strong character, and PDI
    // closes it, so the control cannot reorder the slash, seed and separators around it. The
    // excerpt row opens with a left-to-right isolate instead, which fixes the base whatever the
    // line begins with.
    const std::string fsi = "\xe2\x81\xa8", pdi = "\xe2\x81\xa9";
    AttemptInspection in = inspection(0, "\xd8\xb0 [0.00] line\n");
    in.control = control;
    const auto rows = evidence_header_lines(in);
    EXPECT_EQ(rows[0].str().rfind(fsi + control + pdi + " / 7 · ", 0), 0u) << rows[0];
    // An excerpt row is a row of its own: it keeps a left-to-right base.
    EXPECT_EQ(rows.back(), "\xe2\x81\xa6\xd8\xb0 [0.00] line" + pdi);
    // The fixture's attempts have other controls, so an error for this one would be dropped. The
    // result is replaced by a single attempt with the same control, selected at index 0.
    wb->job.selected_result = Json::parse(R"({"attempts":[{"control":"x","seed":7}]})");
    wb->job.selected_result->at("attempts")[0]["control"] = control;
    wb->panes.selected_attempt = 0;
    apply(msg::AttemptEvidenceError{"j1", control, ArtifactKind::Proof, "timed out", 7, gen});
    EXPECT_EQ(wb->connection.status_line.text(), "proof read unavailable for " + fsi + control + pdi + "/7: timed out");
}

// Equality is strict in type as well as value: 3.0 and "3" do not match the integer 3, and case
// counts in the control. A missing seed or a value that is not an object gives false, not an
// exception.
TEST(AttemptMatches, ControlAndSeedExactly) {
    EXPECT_TRUE(attempt_matches("a", 3, Json{{"control", "a"}, {"seed", 3}}));
    EXPECT_FALSE(attempt_matches("a", 3, Json{{"control", "A"}, {"seed", 3}}));
    EXPECT_FALSE(attempt_matches("a", 3, Json{{"control", "a"}, {"seed", 3.0}}));
    EXPECT_FALSE(attempt_matches("a", 3, Json{{"control", "a"}, {"seed", "3"}}));
    EXPECT_FALSE(attempt_matches("a", 3, Json{{"control", "a"}}));
    EXPECT_FALSE(attempt_matches("a", 3, Json::array({"a", 3})));
}

// A verdict has one row more than the other kinds, the clock gap between the hashes and the
// excerpt heading. With empty content nothing follows the heading, which makes 4 rows. The gap of
// 1234567 ns is 1.234567 ms, shown as 1.23ms.
TEST(EvidenceHeaderLines, VerdictClockGap) {
    AttemptInspection in = inspection(0, "");
    in.artifact = "verdict";
    in.recorded_sha256 = "bb";
    in.summary = Json{{"clock_max_boundary_gap_ns", 1234567}};
    auto rows = evidence_header_lines(in);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], "Current SHA-256 aa · recorded SHA-256 bb");
    EXPECT_EQ(rows[2], "UNVERIFIED scenario clock gap 1.23ms · criterion unreported for this job · no acceptance inference");
    // Negative, fractional and absent gaps are reported as unreported, never as a number; so is a
    // summary that is missing altogether.
    for (const Json& summary : {Json{{"clock_max_boundary_gap_ns", -1}}, Json{{"clock_max_boundary_gap_ns", 1.5}}, Json::object()}) {
        in.summary = summary;
        EXPECT_EQ(evidence_header_lines(in)[2], "Scenario clock gap unreported · criterion unreported · no acceptance inference");
    }
    in.summary.reset();
    EXPECT_EQ(evidence_header_lines(in)[2], "Scenario clock gap unreported · criterion unreported · no acceptance inference");
}

// At most 80 lines of at most 3,000 characters each, one row a line: the pane breaks them by the
// width they paint in.
TEST(EvidenceHeaderLines, ExcerptIsBoundedByLinesAndCharacters) {
    // Together with the loop below this makes 83 lines: 400 characters, an empty line, 5000
    // characters and l0 to l79. The last three fall outside the bound of 80.
    std::string content = std::string(400, 'a') + "\n\n" + std::string(5000, 'b') + "\n";
    for (int i = 0; i < 80; ++i) content += "l" + std::to_string(i) + "\n";
    const auto rows = evidence_header_lines(inspection(0, content));
    // Skips the three rows before the excerpt: header, hashes and heading.
    std::vector<Shown> excerpt(rows.begin() + 3, rows.end());
    ASSERT_GE(excerpt.size(), 3u);
    EXPECT_EQ(excerpt[0], std::string(400, 'a'));
    EXPECT_EQ(excerpt[1], std::string(3000, 'b'));
    EXPECT_EQ(excerpt[2], "l0");
    // 80 lines: the two long ones, the empty one and l0 to l76.
    EXPECT_EQ(excerpt.back(), "l76");
    // One fewer than 80, because the empty line uses up one of the 80 but gets no row.
    EXPECT_EQ(excerpt.size(), 2u + 77u);
}

// The bound counts characters, not bytes: of 3,100 "é" a line keeps 3,000, 6,000 bytes.
TEST(EvidenceHeaderLines, TheBoundCountsCharacters) {
    std::string wide;
    for (int i = 0; i < 3100; ++i) wide += "é";
    const auto rows = evidence_header_lines(inspection(0, wide));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].size(), 6000u);
}

// The first message comes before any workspace is known; the next three are wrong in generation,
// source and context in turn. The placeholder text must outlast all four, and only the fitting
// read replaces it.
TEST_F(WorkflowApply, DiagnosticOnlyForTheNewestReadOfTheStoredIdentity) {
    const auto gen = ++wb->panes.diagnostic_generation;
    apply(msg::DiagnosticLoaded{"slice", "s1", "e1", {"no workspace"}, gen});
    wb->connection.workspace = test::workspace();
    apply(msg::DiagnosticLoaded{"slice", "s1", "e1", {"stale"}, gen - 1});
    apply(msg::DiagnosticLoaded{"slice", "s2", "e1", {"other source"}, gen});
    apply(msg::DiagnosticLoaded{"other", "s1", "e1", {"other context"}, gen});
    EXPECT_EQ(wb->panes.diagnostic_lines, std::vector<Shown>{"Connect to inspect a pinned retained diagnostic"});
    apply(msg::DiagnosticLoaded{"slice", "s1", "e1", {"d1", "d2"}, gen});
    EXPECT_EQ(wb->panes.diagnostic_lines, (std::vector<Shown>{"d1", "d2"}));
}

// Each late answer's note × the events that end what it points at: the note goes with what its
// pane would show, and stays through an event that leaves it (a reconnect to the same workspace).
TEST_F(WorkflowApply, ALateNoteGoesWhenWhatItPointsAtGoes) {
    struct Answer {
        const char* name;
        PageAnswer asked;
        // Called only after the loop has made its workbench. The artifact entry captures by
        // reference, so it reads the generation of the workbench of its own cell.
        std::function<UiMessage()> message;
    };
    const Answer answers[] = {
        {"candidate", PageAnswer::Candidate, [] { return msg::CandidateReady{candidate("c1")}; }},
        {"proposal", PageAnswer::Proposal,
         [] {
             // Names c1, the candidate the loop stores before this answer arrives.
             Proposal p;
             p.proposal_id = "p1";
             p.candidate_id = "c1";
             return msg::ProposalReady{p};
         }},
        {"plan", PageAnswer::Plan, [] { return msg::SimulationPlanLoaded{plan("plan1")}; }},
        {"artifact", PageAnswer::Artifact, [&] { return msg::ArtifactMetadata{"j1", "ref1", "metadata", wb->panes.artifact_generation}; }},
        {"workspace", PageAnswer::Workspace, [] { return msg::WorkspaceOpened{test::workspace()}; }},
    };
    struct Event {
        const char* name;
        std::function<UiMessage()> message;
    };
    const Event events[] = {
        {"the change retired", [] { return msg::WorkflowRetired{"retired"}; }},
        {"the change replaced", [] { return msg::ViewedChangeSuperseded{"superseded"}; }},
        {"a new candidate", [] { return msg::CandidateReady{candidate("c2")}; }},
        {"a reconnect to another workspace", [] { return msg::WorkspaceOpened{test::workspace("s2")}; }},
        {"a reconnect to the same workspace", [] { return msg::WorkspaceOpened{test::workspace()}; }},
        {"another job on view", [] { return msg::JobView{"j2", JobPhase::Succeeded, Ownership::Owned, false}; }},
    };
    struct Cell {
        const char* answer;
        const char* event;
        // True only if the very same note remains; a note replaced by another counts as gone.
        bool stays;
    };
    const Cell cells[] = {
        {"candidate", "the change retired", false},
        {"candidate", "the change replaced", false},
        {"candidate", "a new candidate", false},
        {"candidate", "a reconnect to another workspace", false},
        {"candidate", "a reconnect to the same workspace", true},
        {"candidate", "another job on view", true},
        {"proposal", "the change retired", false},
        {"proposal", "the change replaced", false},
        {"proposal", "a new candidate", false},
        {"proposal", "a reconnect to another workspace", false},
        {"proposal", "a reconnect to the same workspace", true},
        {"proposal", "another job on view", true},
        {"plan", "the change retired", false},
        {"plan", "the change replaced", false},
        {"plan", "a new candidate", false},
        {"plan", "a reconnect to another workspace", false},
        {"plan", "a reconnect to the same workspace", true},
        {"plan", "another job on view", true},
        // The artifact is the job's, not the change's; a new candidate that arrives late says so
        // in the one note's place.
        {"artifact", "the change retired", true},
        {"artifact", "the change replaced", true},
        {"artifact", "a new candidate", false},
        {"artifact", "a reconnect to another workspace", true},
        {"artifact", "a reconnect to the same workspace", true},
        {"artifact", "another job on view", false},
        // The retained diagnostic is the workspace's: verified again on each reconnect.
        {"workspace", "the change retired", true},
        {"workspace", "the change replaced", true},
        {"workspace", "a new candidate", false},
        {"workspace", "a reconnect to another workspace", false},
        {"workspace", "a reconnect to the same workspace", true},
        {"workspace", "another job on view", true},
    };
    // Five answers times six events need 30 cells, so a new answer or event fails here until its
    // cells are written.
    ASSERT_EQ(std::size(cells), std::size(answers) * std::size(events)) << "a cell of the table is missing";
    for (const Cell& cell : cells) {
        SCOPED_TRACE(std::string(cell.answer) + " × " + cell.event);
        const Answer* a = nullptr;
        // Runs through the whole table and keeps the match. A misspelt name leaves the pointer
        // null, which the ASSERT below turns into a failure before it is dereferenced.
        for (const Answer& x : answers) a = std::string(x.name) == cell.answer ? &x : a;
        const Event* e = nullptr;
        for (const Event& x : events) e = std::string(x.name) == cell.event ? &x : e;
        ASSERT_TRUE(a && e);
        // A new workbench for each cell, as the events retire, replace or reconnect things that
        // the next cell needs intact.
        wb = test::fresh_workbench();
        wb->connection.workspace = test::workspace();
        apply(msg::JobView{"j1", JobPhase::Succeeded, Ownership::Owned, false});
        wb->panes.selected_artifact_ref = "ref1";
        // The candidate's own answer has to bring the first candidate itself; the other answers
        // arrive with one already in place, which the later events then retire or replace.
        if (a->asked != PageAnswer::Candidate) wb->workflow.current_candidate = candidate("c1");
        // Gives the workspace answer a pane to point at; its late note is about the retained
        // diagnostic.
        if (a->asked == PageAnswer::Workspace) wb->connection.inspect_pane = Pane::RetainedDiagnostic;
        // Asked from Service logs, then moved to Home before the answer comes: this order is what
        // makes the answer late.
        show_pane(wb->panes, Pane::ServiceLogs);
        ask(wb->panes.mover, a->asked);
        show_pane(wb->panes, Pane::Home);
        apply(a->message());
        // Both checks guard the cell's starting point. Had no late note been made, or one that no
        // longer stood, its absence after the event would say nothing about the event.
        ASSERT_TRUE(wb->panes.mover.late.has_value()) << "the answer was not late";
        ASSERT_TRUE(late_note_stands(*wb));
        // A copy, because the event may clear or overwrite the stored note and there would be
        // nothing left to compare with.
        const LateAnswer noted = *wb->panes.mover.late;
        apply(e->message());
        // Gone, or replaced by the note of what came after (the new candidate arrived late too).
        EXPECT_EQ(wb->panes.mover.late == noted, cell.stays);
        // Holds for every cell, whatever the table says: after an event there is either no note or
        // one whose target still exists.
        EXPECT_TRUE(!wb->panes.mover.late || late_note_stands(*wb));
    }
}

}  // namespace
}  // namespace lw
