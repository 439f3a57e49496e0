// Second processes on one cache folder: a process killed while its keyed request is at the
// service, and two processes writing the same workflow cache at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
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
        world.also_on_request([&](const ReceivedRequest& r) {
            if (r.script_key != script_key) return;
            for (int i = 0; i < 500 && child.load() == 0; ++i) std::this_thread::sleep_for(1ms);
            ::kill(child.load(), SIGKILL);
        });
        child = start_step_process({step}, out_file(step + "-killed"));
        const int status = wait_step_process(child.load());
        world.also_on_request(nullptr);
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

// Writer A's grant request is held at the service while writer B prepares the simulation.
// Without the lock A's second save, made from what it loaded before B, drops B's key.
class Race : public Processes {
protected:
    std::optional<WorkflowCache> race(bool with_lock) {
        world.save_workflow(*saved_through("prepare"));
        world.also_on_request([](const ReceivedRequest& r) {
            if (r.operation == "simulation.approve") std::this_thread::sleep_for(800ms);
        });
        std::vector<std::string> a{"approve-canonical"}, b{"prepare"};
        if (!with_lock) {
            a.insert(a.begin(), "--no-lock");
            b.insert(b.begin(), "--no-lock");
        }
        const pid_t first = start_step_process(a, out_file("a"));
        // B starts once A holds its key (its request is on its way).
        for (int i = 0; i < 2000 && world.keys_of("simulation.approve").empty(); ++i) std::this_thread::sleep_for(1ms);
        const pid_t second = start_step_process(b, out_file("b"));
        EXPECT_TRUE(WIFEXITED(wait_step_process(first)));
        EXPECT_TRUE(WIFEXITED(wait_step_process(second)));
        world.also_on_request(nullptr);
        return world.workflow();
    }
};

TEST_F(Race, TwoWritersOnOneCacheLoseNoKey) {
    const auto cache = race(true);
    ASSERT_TRUE(cache);
    EXPECT_TRUE(cache->canonical.approve_key);
    EXPECT_EQ(cache->canonical.approval_ref, "grant-canonical_gate");
    ASSERT_TRUE(cache->prepare_key);
    EXPECT_EQ(world.keys_of("job.submit/simulation_prepare"), (std::vector<std::string>{*cache->prepare_key}));
    EXPECT_EQ(cache->prepare_job_id, prepare_job);
    EXPECT_EQ(read_lines(out_file("b")).front(), "WorkflowStatus: Simulation preparation job 0f02; refresh plan after completion");
    EXPECT_TRUE(world.audit_failures().empty());
}

TEST_F(Race, WithoutTheLockTheEarlierWriterDropsTheLaterKey) {
    const auto cache = race(false);
    ASSERT_TRUE(cache);
    // B's key reached the service, yet the file no longer holds it: a retry would make another.
    EXPECT_EQ(world.keys_of("job.submit/simulation_prepare").size(), 1u);
    EXPECT_FALSE(cache->prepare_key);
}

}  // namespace
}  // namespace lw::test
