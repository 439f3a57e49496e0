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
#include "owner_files.hpp"
#include "review_world.hpp"
#include "step/steps.hpp"

namespace lw::test {
namespace {

using namespace std::chrono_literals;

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

enum class Leftover {
    nothing,
    empty,
    half_written,
    other_boot,
    other_host,
    renamed_host,
    two_names,
    draft,
    zombie,
    live,
    full_disk
};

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
    {Leftover::renamed_host, "an owner file of this boot under an old host name, its holder gone"},
    {Leftover::two_names, "an owner file of two names (killed between link and unlink)"},
    {Leftover::draft, "drafts (killed in the write, and at the link)"},
    {Leftover::zombie, "a holder killed and not yet reaped"},
    {Leftover::live, "a live holder"},
    {Leftover::full_disk, "a full disk"},
};

// The lock a process has: flock that works (and the owner file beside it), or flock that
// answers ENOLCK (NFS without its lock daemon), the owner file alone.
enum class LockKind { flock, owner_file };

// A holder of the lock in a child process: it takes the lock and either ends without letting go
// (a zombie until reaped) or holds it until told. `kind` is its lock, the parent's when none;
// `disk_full`, a full disk while it takes the lock.
class ChildHolder {
public:
    ChildHolder(const std::string& cache, bool zombie, std::optional<LockKind> kind = std::nullopt,
                bool disk_full = false)
        : zombie_(zombie) {
        int held[2];
        if (::pipe(held) != 0 || ::pipe(go_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            std::optional<FlockRefused> no_flock;
            if (kind == LockKind::flock) set_flock_stand_in({});
            if (kind == LockKind::owner_file) no_flock.emplace(ENOLCK);
            std::optional<DiskFull> full;
            if (disk_full) full.emplace();
            auto lock = lock_cache_file(cache, 0ms);
            full.reset();
            // 'y', or 'n' and the refusal, in one write.
            const std::string said = lock ? std::string("y") : "n" + lock.error().text;
            if (::write(held[1], said.data(), said.size()) != static_cast<ssize_t>(said.size()) || zombie)
                ::_exit(0);  // the kill leaves the owner file
            char c = 0;
            if (::read(go_[0], &c, 1) != 1) ::_exit(1);
            if (lock) lock->release();
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(go_[0]);
        char said[1024] = {};
        const ssize_t got = ::read(held[0], said, sizeof said);
        taken_ = got > 0 ? said[0] : '?';
        if (got > 1) refusal_.assign(said + 1, static_cast<std::size_t>(got - 1));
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
    // Why it did not take the lock.
    const std::string& refusal() const { return refusal_; }

private:
    bool zombie_ = false;
    pid_t pid_ = -1;
    int go_[2] = {-1, -1};
    char taken_ = '?';
    std::string refusal_;
};

// What a keyed step needs before it runs, and what it shows when it goes on.
struct StepRow {
    const char* step;  // for run_named_step
    const char* script_key;  // its keyed request
};

void PrintTo(const StepRow& row, std::ostream* out) { *out << row.step; }

const StepRow steps[] = {
    {"candidate", "candidate.create"},
    {"recover", "job.submit/focused_check"},
    {"retire", nullptr},
    {"preflight", "job.submit/slice_preflight"},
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

// What a step says when its owner file cannot be written.
std::string owner_disk_full(const ReviewWorld& world, const std::string& owner) {
    return "the disk is full: " + owner.substr(world.cache_dir().size() + 1) +
           " cannot be written (No space left on device (os error 28))";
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
                    case Leftover::renamed_host:
                        plant(owner, "pid " + dead + "\nstart 1\nboot " + boot_id() + "\nhost old-vm\n");
                        break;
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
                if (left.leftover == Leftover::full_disk) {
                    // The owner file cannot be written, and no step runs without it, flock or not.
                    expect_stopped(world, lines, owner_disk_full(world, owner), before);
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

// ---- two holders, of either kind of lock, on a disk that fills and frees ----------------------

enum class Disk { room, full, full_then_freed };

struct DiskRow {
    Disk disk;
    const char* name;
};

const DiskRow disks[] = {
    {Disk::room, "room"},
    {Disk::full, "full once the holder has the lock"},
    {Disk::full_then_freed, "full while the holder takes the lock, room again for the step"},
};

const char* kind_name(std::optional<LockKind> kind) {
    if (!kind) return "no holder";
    return *kind == LockKind::flock ? "flock" : "owner file alone";
}

class HoldersOnAFillingDisk : public ::testing::TestWithParam<StepRow> {};

// A holder of either kind of lock, or none, and a keyed step of either kind: never two at once.
// A holder or a step that cannot write its owner file holds nothing and says the disk is full,
// flock or not, so one that comes when space is back (any failed save gives its space back)
// finds no step running that it cannot see; the step stopped so has sent and written nothing,
// and goes on when pressed again with room.
TEST_P(HoldersOnAFillingDisk, NeverRunTwoStepsAtOnce) {
    const StepRow& row = GetParam();
    const std::optional<LockKind> holders[] = {std::nullopt, LockKind::flock, LockKind::owner_file};
    for (const std::optional<LockKind> holder : holders) {
        for (const LockKind kind : {LockKind::flock, LockKind::owner_file}) {
            for (const DiskRow& disk : disks) {
                SCOPED_TRACE(std::string("holder: ") + kind_name(holder) + " · step: " + kind_name(kind) + " · disk: " +
                             disk.name);
                ReviewWorld world;
                prepare(world, row);
                const std::string owner = cache_lock_owner_path(locked_file(world, row));
                const bool freed = disk.disk == Disk::full_then_freed;
                std::optional<ChildHolder> child;
                if (holder) {
                    child.emplace(locked_file(world, row), false, holder, freed);
                    if (freed) {
                        EXPECT_FALSE(child->took_it());
                        EXPECT_EQ(child->refusal(), owner_disk_full(world, owner));
                    } else {
                        ASSERT_TRUE(child->took_it()) << child->refusal();
                    }
                }
                std::optional<FlockRefused> no_flock;
                if (kind == LockKind::owner_file) no_flock.emplace(ENOLCK);
                const std::optional<WorkflowCache> before = world.workflow();
                const auto press = [&](bool disk_full) {
                    std::optional<DiskFull> full;
                    if (disk_full) full.emplace();
                    Handles handles;
                    EXPECT_TRUE(run_named_step(row.step, handles.takeover(world.client_source()), handles.claim()));
                    EXPECT_FALSE(handles.busy->load());
                    return handles.lines();
                };

                if (!holder && disk.disk != Disk::room) {
                    expect_stopped(world, press(true), owner_disk_full(world, owner), before);
                    if (freed) expect_went_on(world, row, press(false), before);
                } else if (!holder || freed) {
                    expect_went_on(world, row, press(false), before);
                } else if (disk.disk == Disk::room || (holder == LockKind::flock && kind == LockKind::flock)) {
                    // Seen by the holder's flock, or by its owner file.
                    expect_stopped(world, press(disk.disk == Disk::full), cache_lock_busy_text, before);
                } else {
                    expect_stopped(world, press(true), owner_disk_full(world, owner), before);
                }
                child.reset();
                EXPECT_EQ(owner_files(world), std::vector<std::string>{});
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, HoldersOnAFillingDisk, ::testing::ValuesIn(steps),
                         [](const auto& info) { return std::string(info.param.step); });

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
