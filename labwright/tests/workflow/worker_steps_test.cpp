// Every keyed step against the scripted service: the key is saved before the request, an
// uncertain answer leaves it saved so that the retry sends the same key, a refusal gives the
// step's phase and text, and a stored key is never replaced.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "client/review_operations.hpp"
#include "review_world.hpp"
#include "step/steps.hpp"

namespace lw::test {
namespace {

struct StepCase {
    std::string step;
    std::string script_key;  // the keyed request the step sends
    std::vector<std::string> refused;  // the posts after a refusal "denied: no"
    std::vector<std::string> reset;    // the posts after a connection reset of that request
};

const std::string reset_text = "Connection reset by peer (os error 104)";
const std::string retire = "Retire saved change, then Create candidate for a fresh change; ";

std::vector<StepCase> cases() {
    return {
        {"candidate", "candidate.create",
         {"WorkflowStatus: Candidate blocked or unresolved: Retire saved change, then Create candidate for a fresh change; "
          "denied: no"},
         {"WorkflowStatus: Candidate blocked or unresolved: " + reset_text}},
        {"propose", "candidate.propose", {"WorkflowStatus: Proposal blocked or unresolved: " + retire + "denied: no"},
         {"WorkflowStatus: Proposal blocked or unresolved: " + reset_text}},
        {"approve", "candidate.approve", {"WorkflowStatus: Approval blocked or unresolved: " + retire + "denied: no"},
         {"WorkflowStatus: Approval blocked or unresolved: " + reset_text}},
        {"focused", "job.submit/focused_check",
         {"JobPhase: refused",
          "WorkflowStatus: Focused check refused: " + retire + "denied: no"},
         {"JobPhase: acknowledgment unresolved",
          "WorkflowStatus: Focused check acknowledgment unresolved: inspect or recover the saved key before another "
          "submission; " + reset_text}},
        {"commit", "candidate.commit", {"WorkflowStatus: Candidate commit blocked or unresolved: " + retire + "denied: no; saved key retained"},
         {"WorkflowStatus: Candidate commit blocked or unresolved: " + reset_text + "; saved key retained"}},
        {"prepare", "job.submit/simulation_prepare",
         {"JobPhase: refused", "WorkflowStatus: Simulation preparation refused: " + retire + "denied: no"},
         {"JobPhase: acknowledgment unresolved",
          "WorkflowStatus: Simulation preparation acknowledgment unresolved: inspect or recover the saved key; " + reset_text}},
        {"approve-canonical", "simulation.approve",
         {"WorkflowStatus: canonical_gate approval blocked or unresolved: " + retire + "denied: no; saved key retained"},
         {"WorkflowStatus: canonical_gate approval blocked or unresolved: " + reset_text + "; saved key retained"}},
        {"run-canonical", "job.submit/canonical_gate",
         {"JobPhase: refused", "WorkflowStatus: canonical_gate refused: " + retire + "denied: no"},
         {"JobPhase: acknowledgment unresolved",
          "WorkflowStatus: canonical_gate acknowledgment unresolved: inspect or recover the saved key; " + reset_text}},
        {"approve-paired", "simulation.approve",
         {"WorkflowStatus: paired_simulation approval blocked or unresolved: " + retire + "denied: no; saved key retained"},
         {"WorkflowStatus: paired_simulation approval blocked or unresolved: " + reset_text + "; saved key retained"}},
        {"run-paired", "job.submit/paired_simulation",
         {"JobPhase: refused", "WorkflowStatus: paired_simulation refused: " + retire + "denied: no"},
         {"JobPhase: acknowledgment unresolved",
          "WorkflowStatus: paired_simulation acknowledgment unresolved: inspect or recover the saved key; " + reset_text}},
    };
}

class Steps : public ::testing::TestWithParam<StepCase> {
protected:
    ReviewWorld world;
    Handles handles;

    void SetUp() override {
        if (auto saved = saved_through(GetParam().step)) world.save_workflow(*saved);
    }
    void run() { ASSERT_TRUE(run_named_step(GetParam().step, handles.takeover(world.client_source()), handles.claim())); }
};

TEST_P(Steps, ResetAfterTheRequestWasReadThenRetrySendsTheSameKey) {
    const StepCase& c = GetParam();
    world.svc.answer_once(c.script_key, Reply::reset());
    run();
    EXPECT_EQ(handles.lines(), c.reset);
    EXPECT_FALSE(handles.busy->load());
    const auto after_failure = world.workflow();

    run();
    const auto keys = world.keys_of(c.script_key);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]);
    // A key saved before this run is the one sent; a new one has the step's prefix.
    EXPECT_TRUE(world.audit_failures().empty()) << world.audit_failures()[0];
    EXPECT_FALSE(handles.busy->load());
    // The retry completed the step: its answer is now stored beside the same key.
    EXPECT_NE(world.workflow(), after_failure);
}

TEST_P(Steps, RefusalCodeGivesThePhaseAndTextAndKeepsTheKey) {
    const StepCase& c = GetParam();
    world.svc.answer_once(c.script_key, Reply::refuse("denied", "no"));
    run();
    EXPECT_EQ(handles.lines(), c.refused);
    EXPECT_FALSE(handles.busy->load());
    const auto keys = world.keys_of(c.script_key);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(world.audit_failures().empty());
    // The refused key stays saved: the file still names it, and its refusal is its answer: the
    // press below shows it again and sends nothing.
    const std::string saved = *write_workflow_cache_json(*world.workflow());
    EXPECT_NE(saved.find("\"" + keys[0] + "\""), std::string::npos);
    run();
    EXPECT_EQ(world.keys_of(c.script_key), keys);
    EXPECT_EQ(handles.lines(), c.refused);
}

TEST_P(Steps, StoredKeyIsReusedWithItsStoredInputs) {
    const StepCase& c = GetParam();
    // The cache as the step itself leaves it: its key and answer stored.
    const std::size_t at = std::find(workflow_steps.begin(), workflow_steps.end(), c.step) - workflow_steps.begin();
    world.save_workflow(*saved_through(workflow_steps[at + 1]));
    const WorkflowCache before = *world.workflow();
    run();
    const auto keys = world.keys_of(c.script_key);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_NE(keys[0].find("-saved"), std::string::npos) << keys[0];
    EXPECT_EQ(*world.workflow(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKeyedStep, Steps, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             std::string name = info.param.step;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An edit within the 32 KiB limit whose control characters grow six-fold when escaped, so that
// its request does not fit a frame: refused before its key is saved, the cache left byte for byte
// as it was and nothing sent; the next proposal with a usable edit goes out under a fresh key.
TEST(TooLargeToSend, AProposalIsRefusedBeforeItsKeyIsSaved) {
    ReviewWorld world;
    Handles handles;
    world.save_workflow(*saved_through("propose"));
    const std::string before = file_bytes(world.workflow_path());
    propose_worker({handles.link(world.client_source()), handles.claim(), fixture_candidate(),
                    std::string(max_edited_file_bytes, '\x01')});
    const auto lines = handles.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(
        "WorkflowStatus: Proposal blocked or unresolved: candidate.propose request too large to send: 19")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" bytes, over the 65536 a frame may carry")) << lines[0];
    EXPECT_EQ(file_bytes(world.workflow_path()), before);
    EXPECT_TRUE(world.operations().empty());
    EXPECT_FALSE(handles.busy->load());

    ASSERT_TRUE(run_named_step("propose", handles.takeover(world.client_source()), handles.claim()));
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"ProposalReady: p1"}));
    EXPECT_EQ(world.keys_of("candidate.propose").size(), 1u);
    EXPECT_EQ(world.workflow()->proposed_text, "speed: 2\n");
    EXPECT_TRUE(world.audit_failures().empty());
}

}  // namespace
}  // namespace lw::test
