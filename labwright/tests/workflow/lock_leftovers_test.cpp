// What a holder of a cache lock leaves behind, under every keyed step: each step goes on, or
// names the holder that stops it; no key is lost or minted twice. And a holder killed at each
// system call of the lock: the next run goes on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "client/cache_lock.hpp"
#include "libc_faults.hpp"
#include "review_world.hpp"
#include "step/steps.hpp"

namespace lw::test {
namespace {

using namespace std::chrono_literals;

std::string host_name() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A process id of this machine that names no process: a child that has ended and been reaped.
pid_t gone_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void plant(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
}

// The files beside the cache that the lock passes through or leaves: the owner file, its
// drafts and the stale ones taken aside.
std::vector<std::string> owner_files(const ReviewWorld& world) {
    std::vector<std::string> found;
    const std::string owner = cache_lock_owner_path(world.workflow_path()).substr(world.cache_dir().size() + 1);
    const std::string pending_owner = cache_lock_owner_path(world.pending_path()).substr(world.cache_dir().size() + 1);
    for (const auto& name : std::filesystem::directory_iterator(world.cache_dir())) {
        const std::string n = name.path().filename().string();
        if (n.starts_with(owner) || n.starts_with(pending_owner)) found.push_back(n);
    }
    return found;
}

enum class Leftover { nothing, empty, half_written, other_boot, other_host, two_names, draft, zombie, live, full_disk };

struct LeftoverRow {
    Leftover leftover;
    const char* name;
};

const LeftoverRow leftovers[] = {
    {Leftover::nothing, "nothing"},
    {Leftover::empty, "an empty owner file"},
    {Leftover::half_written, "a half-written owner file"},
    {Leftover::other_boot, "an owner file of another boot"},
    {Leftover::other_host, "an owner file of another host"},
    {Leftover::two_names, "an owner file of two names (killed between link and unlink)"},
    {Leftover::draft, "drafts (killed in the write, and at the link)"},
    {Leftover::zombie, "a holder killed and not yet reaped"},
    {Leftover::live, "a live holder"},
    {Leftover::full_disk, "a full disk"},
};

// A holder of the lock in a child process: it takes the lock and either ends without letting go
// (a zombie until reaped) or holds it until told.
class ChildHolder {
public:
    ChildHolder(const std::string& cache, bool zombie) : zombie_(zombie) {
        int held[2];
        if (::pipe(held) != 0 || ::pipe(go_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            auto lock = lock_cache_file(cache, 0ms);
            const char taken = lock ? 'y' : 'n';
            if (::write(held[1], &taken, 1) != 1 || zombie) ::_exit(0);  // the kill leaves the owner file
            char c = 0;
            if (::read(go_[0], &c, 1) != 1) ::_exit(1);
            lock->release();
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(go_[0]);
        if (::read(held[0], &taken_, 1) != 1) taken_ = '?';
        ::close(held[0]);
        if (zombie) {
            // Ended, and left unreaped: its /proc entry is a zombie's.
            siginfo_t info{};
            ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
        }
    }
    ~ChildHolder() {
        if (pid_ <= 0) return;
        if (!zombie_) {
            [[maybe_unused]] const ssize_t told = ::write(go_[1], "x", 1);
        }
        ::close(go_[1]);
        ::waitpid(pid_, nullptr, 0);
    }
    ChildHolder(const ChildHolder&) = delete;
    ChildHolder& operator=(const ChildHolder&) = delete;
    bool took_it() const { return taken_ == 'y'; }

private:
    bool zombie_ = false;
    pid_t pid_ = -1;
    int go_[2] = {-1, -1};
    char taken_ = '?';
};

// What a keyed step needs before it runs, and what it shows when it goes on.
struct StepRow {
    const char* step;  // for run_named_step
    const char* script_key;  // its keyed request
    bool writes;  // whether going on needs to write a file (a retirement is a rename)
};

const StepRow steps[] = {
    {"candidate", "candidate.create", true},
    {"recover", "job.submit/focused_check", true},
    {"retire", nullptr, false},
    {"preflight", "job.submit/slice_preflight", true},
};

// The record a step starts from.
void prepare(ReviewWorld& world, const StepRow& row) {
    const std::string step = row.step;
    if (step == "recover") {
        // The focused check's key saved, its answer lost: Recover sends the key again.
        WorkflowCache cache = *saved_through("commit");
        cache.job_id.reset();
        world.save_workflow(cache);
    }
    if (step == "retire") world.save_workflow(*saved_through("done"));
    // The folder and the lock files, so leftovers can be planted beside them.
    ASSERT_TRUE(lock_cache_file(world.workflow_path(), 0ms));
    ASSERT_TRUE(lock_cache_file(world.pending_path(), 0ms));
}

// The cache file a step locks.
std::string locked_file(const ReviewWorld& world, const StepRow& row) {
    return std::string(row.step) == "preflight" ? world.pending_path() : world.workflow_path();
}

// The step went on: its success shows, and its one key is the saved one.
void expect_went_on(ReviewWorld& world, const StepRow& row, const std::vector<std::string>& lines,
                    const std::optional<WorkflowCache>& before) {
    const std::string step = row.step;
    const std::string all = ::testing::PrintToString(lines);
    if (step == "candidate") {
        EXPECT_EQ(lines, std::vector<std::string>{"CandidateReady: c1"});
        ASSERT_EQ(world.keys_of(row.script_key).size(), 1u);
        ASSERT_TRUE(world.workflow());
        EXPECT_EQ(world.workflow()->create_key, world.keys_of(row.script_key)[0]);
    } else if (step == "recover") {
        EXPECT_NE(all.find("Saved workflow resolved to service job 0f01"), std::string::npos) << all;
        EXPECT_EQ(world.keys_of(row.script_key), std::vector<std::string>{*before->submit_key});
        EXPECT_EQ(world.workflow()->job_id, focused_job);
    } else if (step == "retire") {
        ASSERT_EQ(lines.size(), 1u) << all;
        EXPECT_TRUE(lines[0].starts_with("WorkflowRetired: Saved change retired to labwright-workflow.retired-")) << all;
        EXPECT_FALSE(world.workflow());
        // The record, keys and all, is in its kept copy.
        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(world.cache_dir()))
            if (entry.path().filename().string().starts_with("labwright-workflow.retired-")) {
                ++kept;
                auto copy = load_workflow_cache(entry.path().string());
                ASSERT_TRUE(copy && *copy);
                EXPECT_EQ(**copy, *before);
            }
        EXPECT_EQ(kept, 1);
    } else {
        EXPECT_NE(all.find("0f05"), std::string::npos) << all;
        ASSERT_EQ(world.keys_of(row.script_key).size(), 1u);
        ASSERT_TRUE(world.pending());
        EXPECT_EQ(world.pending()->idempotency_key, world.keys_of(row.script_key)[0]);
    }
    EXPECT_TRUE(world.audit_failures().empty());
}

// The step stopped before it sent anything, with `text` in what it said; the record is as it was.
void expect_stopped(ReviewWorld& world, const std::vector<std::string>& lines, const std::string& text,
                    const std::optional<WorkflowCache>& before) {
    const std::string all = ::testing::PrintToString(lines);
    EXPECT_NE(all.find(text), std::string::npos) << all;
    EXPECT_TRUE(world.keyed().empty());
    EXPECT_EQ(world.workflow(), before);
}

TEST(LockLeftovers, EveryKeyedStepGoesOnOrNamesItsHolder) {
    const std::string host = host_name();
    for (const bool has_flock : {true, false}) {
        for (const StepRow& row : steps) {
            for (const LeftoverRow& left : leftovers) {
                SCOPED_TRACE(std::string(has_flock ? "flock works" : "flock answers ENOLCK") + " · " + row.step + " · " +
                             left.name);
                std::optional<FlockRefused> no_flock;
                if (!has_flock) no_flock.emplace(ENOLCK);
                ReviewWorld world;
                prepare(world, row);
                const std::string owner = cache_lock_owner_path(locked_file(world, row));
                const std::string dead = std::to_string(gone_pid());
                const std::string dead_owner = "pid " + dead + "\nstart 1\nhost " + host + "\n";
                std::optional<ChildHolder> child;
                std::optional<DiskFull> full;
                switch (left.leftover) {
                    case Leftover::nothing: break;
                    case Leftover::empty: plant(owner, ""); break;
                    case Leftover::half_written: plant(owner, "pid " + dead + "\nsta"); break;
                    case Leftover::other_boot: plant(owner, "pid 1\nstart 1\nboot another-boot\nhost " + host + "\n"); break;
                    case Leftover::other_host: plant(owner, "pid 1\nstart 1\nboot b\nhost old-vm\n"); break;
                    case Leftover::two_names:
                        plant(owner, dead_owner);
                        ASSERT_EQ(::link(owner.c_str(), (owner + ".draft-" + dead + "-0@" + host).c_str()), 0);
                        break;
                    case Leftover::draft:
                        plant(owner + ".draft-" + dead + "-0@" + host, "");
                        plant(owner + ".draft-" + dead + "-1@" + host, dead_owner);
                        plant(owner + ".stale-" + dead + "-2@" + host, dead_owner);
                        break;
                    case Leftover::zombie:
                    case Leftover::live:
                        child.emplace(locked_file(world, row), left.leftover == Leftover::zombie);
                        ASSERT_TRUE(child->took_it());
                        break;
                    case Leftover::full_disk: full.emplace(); break;
                }
                const std::optional<WorkflowCache> before = world.workflow();
                Handles handles;
                ASSERT_TRUE(run_named_step(row.step, handles.takeover(world.client_source()), handles.claim()));
                const auto lines = handles.lines();
                EXPECT_FALSE(handles.busy->load());
                full.reset();

                if (left.leftover == Leftover::other_host) {
                    expect_stopped(world, lines,
                                   "cache file is in use by a labwright process on host old-vm, which this machine "
                                   "cannot check; remove " + owner + " once no labwright step runs there",
                                   before);
                    EXPECT_EQ(owner_files(world), std::vector<std::string>{owner.substr(world.cache_dir().size() + 1)});
                    continue;
                }
                if (left.leftover == Leftover::live) {
                    expect_stopped(world, lines, cache_lock_busy_text, before);
                    continue;
                }
                if (left.leftover == Leftover::full_disk && !has_flock) {
                    // Without flock the owner file is the lock, and it cannot be written.
                    expect_stopped(world, lines,
                                   "the disk is full: " + owner.substr(world.cache_dir().size() + 1) +
                                       " cannot be written (No space left on device (os error 28))",
                                   before);
                } else if (left.leftover == Leftover::full_disk && row.writes) {
                    // Under flock the step goes on as far as its first save, which says why it stops.
                    const std::string all = ::testing::PrintToString(lines);
                    EXPECT_NE(all.find("the disk is full: "), std::string::npos) << all;
                    EXPECT_EQ(all.find(cache_lock_busy_text), std::string::npos) << all;
                    if (std::string(row.step) == "recover") {
                        // Its key was saved before: sent again, the same.
                        for (const auto& key : world.keys_of(row.script_key)) EXPECT_EQ(key, *before->submit_key);
                    } else {
                        EXPECT_TRUE(world.keyed().empty());  // no key saved, so none sent
                    }
                    EXPECT_EQ(world.workflow(), before);
                } else {
                    expect_went_on(world, row, lines, before);
                }
                // Whatever killed holders left is cleared; nothing of the lock stays behind.
                child.reset();
                EXPECT_EQ(owner_files(world), std::vector<std::string>{});
            }
        }
    }
}

// A holder killed at each system call of the lock (the open of the lock file and of the owner
// file's draft, its write and flush, the flock, the link, the unlinks, a release's too), on
// either kind of lock: the next run of the step takes the lock, goes on with the one key, and
// leaves nothing of the lock behind.
TEST(LockLeftovers, AHolderKilledAtEachCallOfTheLockIsFollowedByARunThatGoesOn) {
    for (const bool has_flock : {true, false}) {
        int kills = 0;
        for (int call = 1;; ++call) {
            SCOPED_TRACE(std::string(has_flock ? "flock works" : "flock answers ENOLCK") + " · killed after call " +
                         std::to_string(call));
            ReviewWorld world;
            TempDir out;
            std::vector<std::string> args{"candidate", "kill-after-lock-call-" + std::to_string(call)};
            if (!has_flock) args.push_back("no-flock");
            const int status = wait_step_process(start_step_process(args, out.path() + "/killed"));
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            if (!killed) {
                // The run made fewer calls: every one has been a kill point.
                EXPECT_EQ(status, 0);
                EXPECT_GT(kills, 6);
                break;
            }
            ++kills;
            std::vector<std::string> again{"candidate"};
            if (!has_flock) again.push_back("no-flock");
            const auto lines = run_step_process(again, out.path() + "/again");
            EXPECT_EQ(lines, (std::vector<std::string>{"CandidateReady: c1", "busy released"}));
            const auto keys = world.keys_of("candidate.create");
            ASSERT_FALSE(keys.empty());
            for (const auto& key : keys) EXPECT_EQ(key, keys.front());
            ASSERT_TRUE(world.workflow());
            EXPECT_EQ(world.workflow()->create_key, keys.front());
            EXPECT_EQ(owner_files(world), std::vector<std::string>{});
            ASSERT_LT(call, 200);
        }
    }
}

}  // namespace
}  // namespace lw::test
