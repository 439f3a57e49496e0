// Second processes on one cache folder: a process killed while its keyed request is at the
// service and the run that recovers it, and two processes writing the same workflow cache at
// once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <thread>

#include "review_world.hpp"

namespace lw::test {
namespace {

using namespace std::chrono_literals;

class Processes : public ::testing::Test {
protected:
    ReviewWorld world;
    TempDir out;
    std::string out_file(const std::string& name) const { return out.path() + "/" + name; }

    // Runs `step` in a child that is killed (SIGKILL) when its request under `script_key`
    // has reached the service, before any answer.
    void run_killed(const std::string& step, const std::string& script_key) {
        std::atomic<pid_t> child{0};
        world.svc.answer_once(script_key, Reply::lost());
        world.also_on_request([&child, script_key](const ReceivedRequest& r) {
            if (r.script_key != script_key) return;
            for (int i = 0; i < 500 && child.load() == 0; ++i) std::this_thread::sleep_for(1ms);
            // Only the child this test started; never 0 or -1, which name a whole group.
            if (const pid_t pid = child.load(); pid > 0) ::kill(pid, SIGKILL);
        });
        child = start_step_process({step}, out_file(step + "-killed"));
        // The child is waited for without being reaped, so its pid cannot be handed to another
        // process while the observer may still signal it; the observer is gone before the reap.
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(child.load()), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        world.also_on_request(nullptr);
        const int status = wait_step_process(child.load());
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        EXPECT_TRUE(read_lines(out_file(step + "-killed")).empty());
    }

    // Every script key was sent under one key only.
    void expect_one_key_per_step() {
        std::map<std::string, std::set<std::string>> keys;
        for (const auto& k : world.keyed()) keys[k.script_key].insert(k.key);
        for (const auto& [script_key, set] : keys) EXPECT_EQ(set.size(), 1u) << script_key;
    }
};

TEST_F(Processes, KilledFocusedCheckIsRecoveredWithTheSameKey) {
    world.save_workflow(*saved_through("focused"));
    run_killed("focused", "job.submit/focused_check");
    const auto after_crash = world.workflow();
    ASSERT_TRUE(after_crash->submit_key);
    EXPECT_FALSE(after_crash->job_id);

    const auto lines = run_step_process({"recover"}, out_file("recover"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WorkflowStatus: Saved workflow resolved to service job 0f01"),
              lines.end());
    EXPECT_EQ(world.keys_of("job.submit/focused_check"),
              (std::vector<std::string>{*after_crash->submit_key, *after_crash->submit_key}));
    EXPECT_EQ(world.workflow()->job_id, focused_job);
    expect_one_key_per_step();
    EXPECT_TRUE(world.audit_failures().empty());
}

TEST_F(Processes, KilledSimulationRunIsResentWithTheSameKeyByTheNextRun) {
    world.save_workflow(*saved_through("run-paired"));
    run_killed("run-paired", "job.submit/paired_simulation");
    const auto lines = run_step_process({"run-paired"}, out_file("again"));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "WorkflowStatus: paired_simulation job 0f04; service result will decide its scope"),
              lines.end());
    EXPECT_EQ(world.keys_of("job.submit/paired_simulation").size(), 2u);
    expect_one_key_per_step();
}

TEST_F(Processes, KilledPreflightIsResolvedWithTheSameKey) {
    run_killed("preflight", "job.submit/slice_preflight");
    const auto saved = world.pending();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->job_id);
    const auto lines = run_step_process({"resolve"}, out_file("resolve"));
    EXPECT_EQ(lines.front(), "StatusLine: Prior submission resolved to job 0f05");
    EXPECT_EQ(world.keys_of("job.submit/slice_preflight"),
              (std::vector<std::string>{saved->idempotency_key, saved->idempotency_key}));
    EXPECT_EQ(world.pending()->job_id, preflight_job);
}

// A recovery after a crash that meets another digest for the proposal stops there: the
// digest the approval was given for stays saved and the approval is not sent again.
TEST_F(Processes, KilledApprovalMeetingAnotherDigestOnReplayKeepsTheSavedDigest) {
    world.save_workflow(*saved_through("propose"));
    run_step_process({"propose"}, out_file("propose"));
    run_killed("approve", "candidate.approve");
    const auto after_crash = world.workflow();
    ASSERT_EQ(after_crash->patch_sha256, "patch1");
    ASSERT_TRUE(after_crash->approve_key);

    Json other = fixtures::proposal();
    other["patch_sha256"] = "ffff";
    world.svc.answer("candidate.propose", Reply::ok(other));
    const auto lines = run_step_process({"recover"}, out_file("recover"));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "WorkflowStatus: Saved workflow recovery blocked or uncertain: proposal replay patch_sha256 "
                        "mismatch; original keys retained"),
              lines.end());
    EXPECT_EQ(world.workflow(), after_crash);
    // The killed request only: the replay sent no approval with the other digest.
    EXPECT_EQ(world.keys_of("candidate.approve"), (std::vector<std::string>{*after_crash->approve_key}));
}

// Writer A's grant request is held at the service while writer B prepares the simulation.
// A's second save is made from what it loaded before B; the lock makes B wait for it, so
// B's key is saved over A's answer instead of being dropped by it.
class Race : public Processes {};

TEST_F(Race, TwoWritersOnOneCacheLoseNoKey) {
    world.save_workflow(*saved_through("prepare"));
    world.also_on_request([](const ReceivedRequest& r) {
        if (r.operation == "simulation.approve") std::this_thread::sleep_for(800ms);
    });
    const pid_t first = start_step_process({"approve-canonical"}, out_file("a"));
    // B starts once A holds its key (its request is on its way).
    for (int i = 0; i < 2000 && world.keys_of("simulation.approve").empty(); ++i) std::this_thread::sleep_for(1ms);
    const pid_t second = start_step_process({"prepare"}, out_file("b"));
    EXPECT_TRUE(WIFEXITED(wait_step_process(first)));
    EXPECT_TRUE(WIFEXITED(wait_step_process(second)));
    world.also_on_request(nullptr);

    const auto cache = world.workflow();
    ASSERT_TRUE(cache);
    EXPECT_TRUE(cache->canonical.approve_key);
    EXPECT_EQ(cache->canonical.approval_ref, "grant-canonical_gate");
    ASSERT_TRUE(cache->prepare_key);
    EXPECT_EQ(world.keys_of("job.submit/simulation_prepare"), (std::vector<std::string>{*cache->prepare_key}));
    EXPECT_EQ(cache->prepare_job_id, prepare_job);
    EXPECT_EQ(read_lines(out_file("b")).front(), "WorkflowStatus: Simulation preparation job 0f02; refresh plan after completion");
    EXPECT_TRUE(world.audit_failures().empty());
}

}  // namespace
}  // namespace lw::test
