/*
 * Checks how a paired simulation result becomes the text and buttons of the arm inspector. The
 * helpers paired and attempt build a well-formed result, and the tests then drop or damage single
 * members. Summary lines come from the result alone; paired_arm_lines puts loaded evidence in
 * front of them, and paired_arm_model adds the position and the buttons. Bad input shows up as
 * words in the text, not as a failure.
 */
#include <gtest/gtest.h>

#include "shown_texts.hpp"

#include "views/model/overlay/panes/paired_arm.hpp"

namespace lw {
namespace {

const char* header =
    "ARM                         SEED  SOURCE       PLAN         VALID    OBSERVED  CLOCK GAP / CRITERION  FAILURE";

Json paired(Json attempts) {
    Json r = Json::object();
    r["check"] = "paired_simulation";
    r["outcome"] = "fail";
    // An explicit null is printed as "null", which differs from the "unreported" of an absent
    // member.
    r["frozen_comparison"] = nullptr;
    r["cleanup_verified"] = true;
    // Longer than its table cell: the rows show the first twelve characters, "plan-0123456".
    r["plan_ref"] = "plan-0123456789abcdef";
    r["attempts"] = std::move(attempts);
    return r;
}

// The seed is taken as Json so that a test can give it as a number or as a string. Gate, proof and
// verdict details belong in the inner "attempt" object, while outcome, cleanup and file paths stay
// on the outer one.
Json attempt(const char* control, Json seed) {
    Json e = Json::object();
    e["control"] = control;
    e["seed"] = std::move(seed);
    e["outcome"] = "fail";
    e["cleanup_verified"] = true;
    e["log_path"] = "logs/a.log";
    e["ownership_path"] = "own.json";
    e["mcap_path"] = "run.mcap";
    Json a = Json::object();
    a["source_commit"] = "0123456789abcdef0123456789abcdef01234567";
    a["canonical"] = Json{{"valid", false}, {"reason", "delivery below floor"}};
    a["gate_exit_code"] = 1;
    a["proof_path"] = "proof.json";
    a["proof_sha256"] = "abc";
    e["attempt"] = a;
    return e;
}

TEST(PairedArm, HeaderIsTheLiteral) {
    const auto lines = test::texts(paired_summary_lines(paired(Json::array())));
    // An empty attempt list still gives the summary and the header; a member that is not a list
    // gives a single message instead.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "PAIRED · fail · comparison null · cleanup true · clock metrics unreported in job result");
    EXPECT_EQ(lines[1], header);
    EXPECT_EQ(lines[1].size(), 109u);
}

TEST(PairedArm, OneAttemptInThreeLines) {
    Json r = paired(Json::array({attempt("candidate", 7)}));
    // The observation is joined to its attempt by control and seed, and its "established" value
    // fills the OBSERVED column. The seed is a string here and a number in the attempt, yet they
    // match.
    r["observations"] = Json::array({Json{{"control", "candidate"}, {"seed", "7"}, {"established", false}}});
    const auto lines = test::texts(paired_summary_lines(r));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2],
              " 1. candidate                   7     0123456789ab plan-0123456 false    false     unreported     "
              "delivery below floor");
    EXPECT_EQ(lines[3], "    gate exit 1 · attempt fail · cleanup true · proof proof.json · SHA abc");
    EXPECT_EQ(lines[4], "    log logs/a.log · ownership own.json · MCAP run.mcap");
    // The row columns start four characters right of the header's from SEED on.
    EXPECT_EQ(lines[2].find("7  "), std::string(header).find("SEED") + 4);
}

TEST(PairedArm, IrregularResults) {
    EXPECT_EQ(test::texts(paired_summary_lines(Json::parse(R"({"check":"focused_check"})"))),
              (std::vector<std::string>{"No paired simulation result selected"}));
    EXPECT_EQ(test::texts(paired_summary_lines(Json::parse(R"({})"))),
              (std::vector<std::string>{"No paired simulation result selected"}));
    EXPECT_EQ(test::texts(paired_summary_lines(Json::parse(R"({"check":"paired_simulation","attempts":{}})"))),
              (std::vector<std::string>{"Attempt list unreported"}));
    Json eight = Json::array();
    for (int i = 0; i < 8; ++i) eight.push_back(attempt("candidate", i));
    // Summary and header plus three lines for each arm: 2 + 8 × 3 = 26.
    EXPECT_EQ(test::texts(paired_summary_lines(paired(eight))).size(), 26u);
    Json nine = eight;
    nine.push_back(attempt("candidate", 8));
    // One arm too many replaces the whole list with a message; the first eight are not shown.
    EXPECT_EQ(test::texts(paired_summary_lines(paired(nine))),
              (std::vector<std::string>{"Attempt list malformed or exceeds eight-arm limit"}));
    Workbench wb;
    wb.job.selected_result = paired(nine);
    // The count stops at eight, so the position reads "Arm 1 / 8" for a list of nine.
    EXPECT_EQ(attempt_count(wb.job.selected_result), 8u);
    EXPECT_EQ(paired_arm_model(wb.job, wb.panes).position, "Arm 1 / 8");
}

TEST(PairedArm, SeedsMatchAsTextAndLongValuesPush) {
    Json e = attempt("a-control-of-thirty-characters", "42");
    // VALID accepts only a boolean, so the string "yes" is shown as malformed. The empty reason
    // stays empty and leaves the row ending in padding.
    e["attempt"]["canonical"] = Json{{"valid", "yes"}, {"reason", ""}};
    Json r = paired(Json::array({e}));
    r["observations"] = Json::array({Json{{"control", "a-control-of-thirty-characters"}, {"seed", 42}, {"established", true}}});
    const auto lines = test::texts(paired_summary_lines(r));
    EXPECT_EQ(lines[2],
              " 1. a-control-of-thirty-characters 42    0123456789ab plan-0123456 malformed true      unreported     ");
    // Nothing but an empty control is given. The plan cell is still filled because plan_ref
    // belongs to the result, not to the arm.
    e = Json::object();
    e["control"] = "";
    const auto bare = test::texts(paired_summary_lines(paired(Json::array({e}))));
    EXPECT_EQ(bare[2],
              " 1. malformed                   unreported unreported   plan-0123456 unreported unreported unreported     "
              "unreported");
    EXPECT_EQ(bare[3], "    gate exit unreported · attempt unreported · cleanup unreported · proof unreported · SHA unreported");
}

TEST(PairedArm, OverlongProofPath) {
    Json e = attempt("c", 1);
    // One byte over the limit for references; 1024 bytes below are shown whole.
    e["attempt"]["proof_path"] = std::string(1025, 'p');
    EXPECT_NE(test::texts(paired_summary_lines(paired(Json::array({e}))))[3].find("proof malformed (overlong reference) ·"),
              std::string::npos);
    e["attempt"]["proof_path"] = std::string(1024, 'p');
    EXPECT_NE(test::texts(paired_summary_lines(paired(Json::array({e}))))[3].find(std::string(1024, 'p')), std::string::npos);
}

TEST(PairedArm, Controls) {
    Workbench wb;
    auto m = paired_arm_model(wb.job, wb.panes);
    // Without a result there is no arm to stand on, so position and total are both 0 and every
    // button is off.
    EXPECT_EQ(m.position, "Arm 0 / 0");
    EXPECT_FALSE(m.previous.enabled);
    EXPECT_FALSE(m.next.enabled);
    for (const auto& b : m.artifacts) EXPECT_FALSE(b.enabled) << b.id;
    EXPECT_EQ(test::texts(m.lines), (std::vector<std::string>{"Select a service paired job to inspect its arms"}));

    // selected_attempt still has its default and counts from 0, while the position shown counts
    // from 1.
    wb.job.selected_result = paired(Json::array({attempt("a", 1), attempt("b", 2), attempt("c", 3)}));
    m = paired_arm_model(wb.job, wb.panes);
    EXPECT_EQ(m.previous, (ArmButton{"arm-prev", "Previous arm", false}));
    EXPECT_EQ(m.next, (ArmButton{"arm-next", "Next arm", true}));
    EXPECT_EQ(m.position, "Arm 1 / 3");
    EXPECT_EQ(m.artifacts[0], (ArmButton{"arm-proof", "Proof (verify hash)", true}));
    EXPECT_EQ(m.artifacts[1], (ArmButton{"arm-verdict", "Scenario verdict · unverified", true}));
    EXPECT_EQ(m.artifacts[2], (ArmButton{"arm-log", "Log excerpt · unverified", true}));
    EXPECT_EQ(m.artifacts[3], (ArmButton{"arm-next-chunk", "More bytes", false}));
    // Index 2 is the last of three arms, so next goes off and previous comes on.
    wb.panes.selected_attempt = 2;
    // More bytes was off at the default offset and is on now that a further offset is recorded.
    wb.panes.arm_evidence_offset = 8192;
    m = paired_arm_model(wb.job, wb.panes);
    EXPECT_TRUE(m.previous.enabled);
    EXPECT_FALSE(m.next.enabled);
    EXPECT_TRUE(m.artifacts[3].enabled);
    EXPECT_EQ(m.position, "Arm 3 / 3");
}

TEST(PairedArm, EvidenceLinesComeFirst) {
    Workbench wb;
    wb.job.selected_result = paired(Json::array({attempt("a", 1)}));
    wb.panes.arm_evidence_lines = {"e1", "e2"};
    auto lines = test::texts(paired_arm_lines(wb.job, wb.panes));
    // Five lines for the evidence (title, two lines, blank, divider) and five for the summary
    // (summary, header, three for the one arm).
    ASSERT_EQ(lines.size(), 5u + 5u);
    EXPECT_EQ(lines[0], "SELECTED ARM 1 · proof evidence · service job unreported");
    EXPECT_EQ(lines[1], "e1");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "── Declared service attempts follow ──");
    EXPECT_EQ(lines[6], header);
    wb.job.current_job_id = "job-9";
    wb.panes.arm_artifact_kind = ArtifactKind::Log;
    // The title follows the artifact kind and the current job; before a job was set it read
    // "unreported".
    EXPECT_EQ(test::texts(paired_arm_lines(wb.job, wb.panes))[0], "SELECTED ARM 1 · log evidence · service job job-9");
}

}  // namespace
}  // namespace lw
