// A keyed step whose write-ahead save fails: the failure text speaks of a saved key exactly when
// the file, read as it stands, holds the step's key. A save that fails at the folder's flush has
// already renamed its record into place, so the key is there, and the next press sends it; a
// save whose rename fails leaves the file as it was, with no key for the step.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>

#include "client/cache_lock.hpp"
#include "libc_faults.hpp"
#include "review_world.hpp"
#include "step/steps.hpp"

namespace lw::test {
namespace {

using namespace std::chrono_literals;

const std::string io_error = "Input/output error (os error 5)";

struct SaveFaultCase {
    std::string step;
    std::string script_key;               // the keyed request the step sends once its key is saved
    std::vector<std::string> key_held;    // the posts when the file holds the new key
    std::vector<std::string> key_absent;  // the posts when it does not
};

void PrintTo(const SaveFaultCase& c, std::ostream* out) { *out << c.step; }

std::vector<SaveFaultCase> cases() {
    // A saved key's way on comes before the error; a key not saved is said after it.
    const std::string recover = "inspect or recover the saved key; " + io_error;
    const std::string not_submitted = io_error + "; no key was saved, so nothing was submitted";
    const auto approval = [](const std::string& action, const std::string& clause) {
        return std::vector<std::string>{"WorkflowStatus: " + action + " approval blocked or unresolved: " + io_error + "; " + clause};
    };
    const auto run = [](const std::string& head, const std::string& tail) {
        return std::vector<std::string>{"JobPhase: refused", "WorkflowStatus: " + head + " refused: " + tail};
    };
    // The first three steps' texts do not speak of a key; the next press shows which was kept.
    const auto plain = [](const std::string& head) {
        return std::vector<std::string>{"WorkflowStatus: " + head + " blocked or unresolved: " + io_error};
    };
    return {
        {"candidate", "candidate.create", plain("Candidate"), plain("Candidate")},
        {"propose", "candidate.propose", plain("Proposal"), plain("Proposal")},
        {"approve", "candidate.approve", plain("Approval"), plain("Approval")},
        {"focused", "job.submit/focused_check",
         run("Focused check", "inspect or recover the saved key before another submission; " + io_error),
         run("Focused check", not_submitted)},
        {"commit", "candidate.commit",
         {"WorkflowStatus: Candidate commit blocked or unresolved: " + io_error + "; saved key retained"},
         {"WorkflowStatus: Candidate commit blocked or unresolved: " + io_error + "; no key was saved, so nothing was sent"}},
        {"prepare", "job.submit/simulation_prepare", run("Simulation preparation", recover),
         run("Simulation preparation", not_submitted)},
        {"approve-canonical", "simulation.approve", approval("canonical_gate", "saved key retained"),
         approval("canonical_gate", "no key was saved, so nothing was sent")},
        {"run-canonical", "job.submit/canonical_gate", run("canonical_gate", recover), run("canonical_gate", not_submitted)},
        {"approve-paired", "simulation.approve", approval("paired_simulation", "saved key retained"),
         approval("paired_simulation", "no key was saved, so nothing was sent")},
        {"run-paired", "job.submit/paired_simulation", run("paired_simulation", recover), run("paired_simulation", not_submitted)},
        {"preflight", "job.submit/slice_preflight",
         {"JobPhase: blocked", "StatusLine: Submission or local precondition unresolved: " + io_error +
                                   ". If the request may have reached the service, retry with the stored key and unchanged "
                                   "approval."},
         {"JobPhase: blocked",
          "StatusLine: Submission or local precondition unresolved: " + io_error + ". No key was saved, so nothing was submitted."}},
    };
}

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// rename(2) fails with EIO for a scope.
struct FailingRename {
    FailingRename() {
        set_rename_stand_in([](const char*, const char*) {
            errno = EIO;
            return -1;
        });
    }
    ~FailingRename() { set_rename_stand_in({}); }
};

class SaveFaults : public ::testing::TestWithParam<SaveFaultCase> {
protected:
    ReviewWorld world;
    Handles handles;

    void SetUp() override {
        if (auto saved = saved_through(GetParam().step)) world.save_workflow(*saved);
    }
    std::string cache_path() const { return GetParam().step == "preflight" ? world.pending_path() : world.workflow_path(); }
    void run() { ASSERT_TRUE(run_named_step(GetParam().step, handles.takeover(world.client_source()), handles.claim())); }

    // After the failed step: nothing was sent, the flag and the lock are free.
    void expect_nothing_sent_and_nothing_held() {
        EXPECT_TRUE(world.keys_of(GetParam().script_key).empty());
        EXPECT_FALSE(handles.busy->load());
        EXPECT_TRUE(lock_cache_file(cache_path(), 0ms));
    }
    // The next press, with the disk well again: the key it sends.
    std::string next_press_key() {
        run();
        const auto keys = world.keys_of(GetParam().script_key);
        EXPECT_EQ(keys.size(), 1u);
        EXPECT_TRUE(world.audit_failures().empty());
        return keys.empty() ? std::string() : keys[0];
    }
};

TEST_P(SaveFaults, AFailedFolderFlushAfterTheRenameLeavesTheKeySavedAndTheTextSaysSo) {
    const SaveFaultCase& c = GetParam();
    const std::string before = text_of(cache_path());
    {
        FsyncSeam seam(failing_folder_fsync(EIO));
        run();
    }
    EXPECT_EQ(handles.lines(), c.key_held);
    expect_nothing_sent_and_nothing_held();
    // The new record is in place, whole and readable.
    const std::string after = text_of(cache_path());
    EXPECT_NE(after, before);
    if (c.step == "preflight") ASSERT_TRUE(world.pending());
    else ASSERT_TRUE(world.workflow());

    const std::string key = next_press_key();
    EXPECT_NE(after.find("\"" + key + "\""), std::string::npos) << "the key sent is the one the failed save left";
}

TEST_P(SaveFaults, AFailedRenameLeavesTheFileAsItWasAndTheTextSaysNoKeyWasSaved) {
    const SaveFaultCase& c = GetParam();
    const std::string before = text_of(cache_path());
    {
        FailingRename failing;
        run();
    }
    EXPECT_EQ(handles.lines(), c.key_absent);
    expect_nothing_sent_and_nothing_held();
    EXPECT_EQ(text_of(cache_path()), before);

    const std::string key = next_press_key();
    EXPECT_EQ(before.find("\"" + key + "\""), std::string::npos) << "a new key, saved before it was sent";
}

INSTANTIATE_TEST_SUITE_P(EveryKeyedStep, SaveFaults, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string name = info.param.step;
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name;
});

}  // namespace
}  // namespace lw::test
