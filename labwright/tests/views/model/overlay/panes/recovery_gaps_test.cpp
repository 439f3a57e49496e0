/*
 * Checks the rows that tell a user how to go on after an interrupted submission and what a service
 * result leaves unproven. The helpers build a workspace, a pending submission and a workflow cache
 * that agree on context, source and environment; a case then changes one part to see which row
 * reacts. recovery_lines combines these with the job on view, workflow_needs_replay is also tested
 * on its own, and evidence_gap_lines works from the result JSON alone. Rows are found by index, so
 * adding or moving one means adjusting the numbers here.
 */
#include <gtest/gtest.h>

#include "views/model/overlay/panes/evidence_gaps.hpp"
#include "views/model/overlay/panes/recovery_lines.hpp"
#include "shown_texts.hpp"

namespace lw {
namespace {

// The first three values are the same as those in pending() and workflow(), which is what makes
// the rows say "identity matches".
Workspace workspace() { return Workspace{"ctx", "src", "env", "scope", "a"}; }

// Passing no job stands for a submission whose acknowledgement did not arrive: the key is saved
// but there is no job id to go with it.
Pending pending(std::optional<std::string> job) {
    Pending p;
    p.context_id = "ctx";
    p.source_hash = "src";
    p.environment_hash = "env";
    p.idempotency_key = "ui-1-2";
    p.job_id = std::move(job);
    return p;
}

// Starts with a creation key and no candidate id, so an unchanged copy already counts as
// unanswered and needs a replay.
WorkflowCache workflow() {
    WorkflowCache w;
    w.context_id = "ctx";
    w.source_hash = "src";
    w.environment_hash = "env";
    w.create_key = "candidate-1";
    return w;
}

TEST(Recovery, NotConnected) {
    // With nothing known, the title is followed by one "unreported" row for the submission and one
    // for the workflow, so neither part disappears without a word.
    EXPECT_EQ(test::texts(recovery_lines(std::nullopt, std::nullopt, std::nullopt, std::nullopt, "none", "unknown", false)),
              (std::vector<std::string>{"RECOVERY · saved identities and allowed next action",
                                        "Pending submission: unreported", "Workflow cache: unreported"}));
}

TEST(Recovery, PendingCases) {
    struct Case {
        const char* name;
        std::optional<Pending> pending;
        std::optional<Workspace> workspace;
        std::optional<std::string> current;
        Shown phase;
        std::string ownership;
        bool owned_active;
        std::vector<std::string> lines;
    };
    Pending other_case = pending("j1");
    // Differs from the workspace's "ctx" in letter case alone, to show that the identity compare
    // is exact.
    other_case.context_id = "CTX";
    Pending refused = pending("j1");
    refused.definitive_refusal = "stale_identity";
    // Ownership, state and cancel are taken from the job on view when its id equals the pending
    // job's id. With j2 on view and j1 pending, the running state and the cancel right belong to
    // j2, so the row says unreported and cancel false. The next step looks at the identity first:
    // a mismatch asks for a new review even when the owned job is active or the acknowledgement is
    // missing. With a matching identity, the missing acknowledgement, the refusal, the active job
    // and the job not on view each have their own advice.
    const Case cases[] = {
        {"job saved, none current", pending("j1"), workspace(), std::nullopt, "none", "unknown", false,
         {"Pending key ui-1-2 · job j1 · context ctx · identity matches",
          "Ownership unreported (select saved job) · state unreported (select saved job) · cancel false · refusal none "
          "reported",
          "Next: select saved job and inspect ownership before any cancellation"}},
        {"no ACK", pending(std::nullopt), workspace(), std::nullopt, "none", "unknown", false,
         {"Pending key ui-1-2 · job unresolved ACK · context ctx · identity matches",
          "Ownership unreported (select saved job) · state unreported (select saved job) · cancel false · refusal none "
          "reported",
          "Next: resolve prior ACK with saved key before new attempt"}},
        {"no ACK, no workspace", pending(std::nullopt), std::nullopt, std::nullopt, "none", "unknown", false,
         {"Pending key ui-1-2 · job unresolved ACK · context ctx · identity changed/unavailable",
          "Ownership unreported (select saved job) · state unreported (select saved job) · cancel false · refusal none "
          "reported",
          "Next: inspect prior identity; review and reapprove in current context"}},
        {"current, owned, succeeded", refused, workspace(), std::string("j1"), "succeeded", "owned", false,
         {"Pending key ui-1-2 · job j1 · context ctx · identity matches",
          "Ownership owned · state succeeded · cancel false · refusal stale_identity",
          "Next: inspect job; new reviewed attempt only after prior resolution"}},
        {"current and active", pending("j1"), workspace(), std::string("j1"), "running", "owned", true,
         {"Pending key ui-1-2 · job j1 · context ctx · identity matches",
          "Ownership owned · state running · cancel true · refusal none reported",
          "Next: inspect or explicitly cancel owned job"}},
        {"another job active", pending("j1"), workspace(), std::string("j2"), "running", "owned", true,
         {"Pending key ui-1-2 · job j1 · context ctx · identity matches",
          "Ownership unreported (select saved job) · state unreported (select saved job) · cancel false · refusal none "
          "reported",
          "Next: select saved job and inspect ownership before any cancellation"}},
        {"letter case differs", other_case, workspace(), std::string("j1"), "running", "owned", true,
         {"Pending key ui-1-2 · job j1 · context CTX · identity changed/unavailable",
          "Ownership owned · state running · cancel true · refusal none reported",
          "Next: inspect prior identity; review and reapprove in current context"}},
    };
    for (const auto& c : cases) {
        auto lines = test::texts(recovery_lines(c.pending, std::nullopt, c.workspace, c.current, c.phase, c.ownership, c.owned_active));
        // One title, three rows for the pending submission and one for the absent workflow make
        // five. The size is asserted first because the slice and the index below rely on it.
        ASSERT_EQ(lines.size(), 5u) << c.name;
        // Takes rows 1 to 3, the ones that differ between cases; the title at 0 is left out and
        // the workflow row at 4 is checked by itself.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 4), c.lines) << c.name;
        EXPECT_EQ(lines[4], "Workflow cache: unreported");
    }
}

TEST(Recovery, WorkflowReconcile) {
    struct Case {
        const char* name;
        std::function<void(WorkflowCache&)> setup;
        bool replay;
    };
    // A saved key without its answer means that the request may have reached the service, so it
    // has to be replayed. The creation key is answered by a candidate id, the propose key by a
    // proposal id, the commit key by a candidate commit and an approve key by an approval
    // reference. An answer with no saved key, such as a job id alone, leaves nothing to replay.
    const Case cases[] = {
        {"no candidate id", [](WorkflowCache&) {}, true},
        {"candidate only", [](WorkflowCache& w) { w.candidate_id = "c"; }, false},
        {"proposal pending",
         [](WorkflowCache& w) {
             w.candidate_id = "c";
             w.propose_key = "k";
         },
         true},
        {"proposal settled",
         [](WorkflowCache& w) {
             w.candidate_id = "c";
             w.propose_key = "k";
             w.proposal_id = "p";
         },
         false},
        {"outcome without key",
         [](WorkflowCache& w) {
             w.candidate_id = "c";
             w.job_id = "j";
         },
         false},
        {"paired submit open",
         [](WorkflowCache& w) {
             w.candidate_id = "c";
             w.commit_key = "k";
             w.candidate_commit = "cc";
             w.canonical.approve_key = "a";
             w.canonical.approval_ref = "r";
             // Commit and canonical approval are both answered here, so this submit key is the
             // single open one. It shows that settled earlier steps do not hide an open later one.
             w.paired.submit_key = "s";
         },
         true},
        {"canonical approval open",
         [](WorkflowCache& w) {
             w.candidate_id = "c";
             w.canonical.approve_key = "a";
         },
         true},
        {"prepare refused for good",
         [](WorkflowCache& w) {
             w.candidate_id = "c";
             w.prepare_key = "p";
             // The refusal is stored under the same key, "p", as the prepare request. A refused
             // request has had its answer, so it needs no replay; the next case has the same key
             // without the refusal and does.
             keep_job_key_refusal(w, "p", ServiceError{"validation_failed", "no such scene", false});
         },
         false},
        {"prepare open",
         [](WorkflowCache& w) {
             w.candidate_id = "c";
             w.prepare_key = "p";
         },
         true},
    };
    for (const auto& c : cases) {
        // A fresh cache for each case, since the setups write into it and leftovers would change
        // the next answer.
        WorkflowCache w = workflow();
        c.setup(w);
        EXPECT_EQ(workflow_needs_replay(w), c.replay) << c.name;
    }
    WorkflowCache w = workflow();
    w.candidate_id = "cand";
    w.job_id = "job";
    auto lines = test::texts(recovery_lines(std::nullopt, w, workspace(), std::nullopt, "none", "unknown", false));
    // The title, one row for the missing submission and four for the workflow.
    ASSERT_EQ(lines.size(), 6u);
    // The creation key counts as answered because the cache holds a candidate id.
    EXPECT_EQ(lines[5], "Saved candidate creation key candidate-1 · answered");
    EXPECT_EQ(lines[2], "Workflow create key candidate-1 · candidate cand · proposal unreported · job job");
    EXPECT_EQ(lines[3],
              "Workflow context ctx · identity matches · cleanup inspect each saved job's service ownership · reconcile "
              "no unresolved saved mutation");
    EXPECT_EQ(lines[4], "Saved approval references are historical only; use service grant checks for any action.");
    // No workspace and no candidate id: the identity cannot be confirmed, and the open creation
    // key turns the reconcile part to "saved-key replay required".
    lines = test::texts(recovery_lines(std::nullopt, workflow(), std::nullopt, std::nullopt, "none", "unknown", false));
    EXPECT_EQ(lines[3],
              "Workflow context ctx · identity changed/unavailable · cleanup inspect each saved job's service ownership "
              "· reconcile saved-key replay required");
}

// Parses the text and returns the rows as plain strings, so a case can be written as a JSON
// literal.
std::vector<std::string> gaps(const char* json) { return test::texts(evidence_gap_lines(Json::parse(json))); }

TEST(EvidenceGaps, NoResultAndUnknownChecks) {
    EXPECT_EQ(test::texts(evidence_gap_lines(std::nullopt)),
              (std::vector<std::string>{"Select an existing service result to inspect evidence gaps"}));
    // These four rows are the frame that a result without a special section gets: heading,
    // outcome, scope and next action. The sections tested further down put their own rows in after
    // the outcome or after the scope.
    const std::vector<std::string> last{
        "SERVICE RESULT EVIDENCE GAPS · unreported · job unreported",
        "Observed outcome: unreported · assurance unreported",
        "Scope: unreported · behavior: unreported",
        "Next safe action: inspect the service result and declared artifact references before a reviewed attempt"};
    EXPECT_EQ(gaps(R"({})"), last);
    // An empty string is a reported value and is printed as it is, which leaves two spaces between
    // the dots. The word "unreported" is for a missing key.
    EXPECT_EQ(gaps(R"({"check":""})")[0], "SERVICE RESULT EVIDENCE GAPS ·  · job unreported");
    EXPECT_EQ(gaps(R"({"check":"canonical_gate","job_id":"j","outcome":"pass","assurance":"full","scope":"s",
                       "behavioral_result":"ok"})"),
              (std::vector<std::string>{
                  "SERVICE RESULT EVIDENCE GAPS · canonical_gate · job j", "Observed outcome: pass · assurance full",
                  "Scope: s · behavior: ok",
                  "Next safe action: inspect the service result and declared artifact references before a reviewed "
                  "attempt"}));
}

TEST(EvidenceGaps, SlicePreflight) {
    auto lines = gaps(R"({"check":"slice_preflight","missing_files":[],"sensor_slice":{"status":"ok"}})");
    // The heading and the outcome are skipped here, as in the other section tests, so the compare
    // starts at index 2.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{
                  "Missing configured files: none reported", "Scope: unreported · behavior: unreported",
                  "Sensor status: ok",
                  "Next safe action: inspect the service result and declared artifact references before a reviewed "
                  "attempt"}));
    // Each bad entry keeps its own row: the number 3 is named malformed, while the empty string is
    // still a string and prints nothing after the colon. Three entries fill indexes 2 to 4, the
    // scope takes 5 and the sensor status 6.
    lines = gaps(R"({"check":"slice_preflight","missing_files":["a.yaml",3,""]})");
    EXPECT_EQ(lines[2], "MISSING: a.yaml");
    EXPECT_EQ(lines[3], "MISSING: malformed file reference");
    EXPECT_EQ(lines[4], "MISSING: ");
    EXPECT_EQ(lines[6], "Sensor status: unreported");
    Json many = Json::parse(R"({"check":"slice_preflight"})");
    many["missing_files"] = Json::array();
    // 129 entries is one over the bound. The whole list is then replaced by a single row and is
    // not cut to its first 128, giving 2 + 1 + 3 = 6 rows.
    for (int i = 0; i < 129; ++i) many["missing_files"].push_back("f");
    lines = test::texts(evidence_gap_lines(many));
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "Missing-file list unreported or malformed");
    // Removing one entry brings the list to exactly 128, which is accepted, with one row for each
    // file.
    many["missing_files"].erase(0);
    EXPECT_EQ(test::texts(evidence_gap_lines(many)).size(), 2u + 128u + 3u);
}

TEST(EvidenceGaps, PairedSimulation) {
    // The types are chosen to test how strictly each field is read. A seed may be a number or a
    // string, so 7 and "8" both print. The established flag must be a boolean, so the string
    // "true" reads as unreported. Only the false one gets the added remark about the missing
    // reason. The bare 5 keeps its place as a malformed row and does not stop the rows after it. A
    // null comparison has its own wording, apart from a malformed one.
    auto lines = gaps(R"({"check":"paired_simulation","frozen_comparison":null,"cleanup_verified":true,"scope":"s",
        "observations":[{"control":"candidate","seed":7,"expected_behavior":"deliver","established":false},
                        5,
                        {"control":"healthy","seed":"8","established":true},
                        {"control":"x","seed":1,"established":"true"}]})");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{
                  "candidate seed 7 · expected deliver · observed not established · reason unreported in job result; "
                  "inspect retained arm proof/verdict",
                  "UNVERIFIED: malformed observation row",
                  "healthy seed 8 · expected unreported · observed established",
                  "x seed 1 · expected unreported · observed unreported",
                  "Comparison: null; no computed comparison", "Cleanup: true · scope: s",
                  "Next safe action: inspect the declared failed arms and evidence hashes; a new reviewed run needs its "
                  "own authority"}));
    Json nine = Json::parse(R"({"check":"paired_simulation","frozen_comparison":[]})");
    nine["observations"] = Json::array();
    // Eight observations is the bound. Nine give one UNVERIFIED row in place of all of them, so
    // the comparison moves up to index 3; its empty array is neither null nor an object and counts
    // as malformed.
    for (int i = 0; i < 9; ++i) nine["observations"].push_back(Json::object());
    lines = test::texts(evidence_gap_lines(nine));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "UNVERIFIED: paired observations absent or exceed eight-arm bound");
    EXPECT_EQ(lines[3], "Comparison: unreported or malformed");
    // An empty observation list is valid and adds no rows, so the comparison comes straight after
    // the outcome at index 2. An empty object is enough to count as computed, since its content is
    // not looked at in this row.
    EXPECT_EQ(gaps(R"({"check":"paired_simulation","frozen_comparison":{},"observations":[]})")[2],
              "Comparison: computed object; inspect original result");
}

TEST(EvidenceGaps, FocusedCheck) {
    const std::string unverified =
        "UNVERIFIED: focused result lacks an explicit pass state or verified cleanup; no commit inference";
    // The passing case: the status is exactly "pass" and the cleanup flag is the boolean true, so
    // no UNVERIFIED row comes between the state and the next action.
    auto lines = gaps(R"({"check":"focused_check","check_state":{"status":"pass"},"cleanup_verified":true,"reason":"ok"})");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{
                  "Scope: unreported · behavior: unreported",
                  "Focused check state: pass · cleanup verified: true · reason: ok",
                  "Next safe action: inspect the service result and declared artifact references before a reviewed "
                  "attempt"}));
    // Both conditions are strict. "PASS" fails on letter case, and the string "true" in the
    // following check fails on type; either one alone brings in the warning at index 4.
    EXPECT_EQ(gaps(R"({"check":"focused_check","check_state":{"status":"PASS"},"cleanup_verified":true})")[4], unverified);
    EXPECT_EQ(gaps(R"({"check":"focused_check","check_state":{"status":"pass"},"cleanup_verified":"true"})")[4],
              unverified);
    // Missing fields are named unreported one by one in the state row; nothing is taken from the
    // absence of a failure.
    EXPECT_EQ(gaps(R"({"check":"focused_check"})")[3],
              "Focused check state: unreported · cleanup verified: unreported · reason: unreported");
}

}  // namespace
}  // namespace lw
