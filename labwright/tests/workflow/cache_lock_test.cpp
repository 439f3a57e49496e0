// The advisory lock of the cache files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "client/cache_lock.hpp"
#include "core/apply.hpp"
#include "core/core_test_util.hpp"
#include "libc_faults.hpp"
#include "review_world.hpp"
#include "step/steps.hpp"
#include "workflow/launch.hpp"
#include "workflow/launchers.hpp"

namespace lw::test {
namespace {

using namespace std::chrono_literals;

// A second holder waits out its 100 ms and is refused with the busy text.
void expect_busy_after_the_wait(const std::string& cache) {
    const auto start = std::chrono::steady_clock::now();
    auto second = lock_cache_file(cache, 100ms);
    ASSERT_FALSE(second);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_EQ(second.error().kind, ErrorKind::would_block);
    EXPECT_EQ(second.error().text, cache_lock_busy_text);
}

TEST(CacheLock, CreatesAPrivateFolderAndLockFileAndExcludesASecondHolder) {
    TempDir home;
    const std::string cache = home.path() + "/a/quorvelin/labwright-workflow.json";
    auto first = lock_cache_file(cache, 0ms);
    ASSERT_TRUE(first) << first.error().text;
    struct stat dir {}, file {};
    ASSERT_EQ(::lstat((home.path() + "/a/quorvelin").c_str(), &dir), 0);
    EXPECT_EQ(dir.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(cache_lock_path(cache).c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);

    expect_busy_after_the_wait(cache);

    first->release();
    EXPECT_TRUE(lock_cache_file(cache, 0ms));
}

TEST(CacheLock, RefusesASharedFolderOrALinkedLockFile) {
    TempDir home;
    const std::string dir = home.path() + "/quorvelin";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    const std::string cache = dir + "/labwright-workflow.json";
    auto shared = lock_cache_file(cache, 0ms);
    ASSERT_FALSE(shared);
    EXPECT_EQ(shared.error().text, "pending cache directory must be private");

    ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
    ASSERT_EQ(::symlink((home.path() + "/elsewhere").c_str(), cache_lock_path(cache).c_str()), 0);
    EXPECT_FALSE(lock_cache_file(cache, 0ms));
    struct stat st {};
    EXPECT_NE(::lstat((home.path() + "/elsewhere").c_str(), &st), 0);  // nothing created through the link

    // A lock file, or an owner file, open to others is refused by its path.
    ASSERT_EQ(::unlink(cache_lock_path(cache).c_str()), 0);
    ASSERT_TRUE(lock_cache_file(cache, 0ms));
    for (const std::string& file : {cache_lock_path(cache), cache_lock_owner_path(cache)}) {
        SCOPED_TRACE(file);
        std::ofstream(file, std::ios::app).close();
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        auto open_to_others = lock_cache_file(cache, 0ms);
        ASSERT_FALSE(open_to_others);
        EXPECT_EQ(open_to_others.error().text, "unsafe cache lock file " + file);
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    }
}

TEST(CacheLock, AStepRefusesWithAClearTextWhileAnotherWriterHoldsTheFile) {
    ReviewWorld world;
    auto held = lock_cache_file(world.workflow_path(), 0ms);
    ASSERT_TRUE(held);
    Handles handles;
    ASSERT_TRUE(run_named_step("candidate", handles.takeover(world.client_source()), handles.claim()));
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"WorkflowStatus: Candidate blocked or unresolved: " +
                                                         std::string(cache_lock_busy_text)}));
    EXPECT_TRUE(world.keyed().empty());
    EXPECT_FALSE(handles.busy->load());
}

// A step that gives up waiting for the lock speaks of a saved key only when the file holds one
// for it, read as it stands.
TEST(CacheLock, AStepThatCannotTakeTheLockSaysWhetherItsKeyIsSaved) {
    // A saved key's way on comes before the error; a key not saved is said after it.
    const std::string busy = cache_lock_busy_text;
    const std::vector<std::pair<const char*, std::string>> cases{
        {"focused", busy + "; no key was saved, so nothing was submitted"},
        {"done", "inspect or recover the saved key before another submission; " + busy},
    };
    for (const auto& [saved_through_step, text] : cases) {
        SCOPED_TRACE(saved_through_step);
        ReviewWorld world;
        world.save_workflow(*saved_through(saved_through_step));
        auto held = lock_cache_file(world.workflow_path(), 0ms);
        ASSERT_TRUE(held);
        Handles handles;
        ASSERT_TRUE(run_named_step("focused", handles.takeover(world.client_source()), handles.claim()));
        EXPECT_EQ(handles.lines(), (std::vector<std::string>{"JobPhase: refused", "WorkflowStatus: Focused check refused: " + std::string(text)}));
        EXPECT_TRUE(world.keyed().empty());
    }
}

// A service that trickles the answer of a submission holds the step, its flag and the cache lock
// no longer than the bound: the step ends within it, and another process takes the lock at
// once and sends the saved key again.
TEST(CacheLock, ATricklingSubmissionAnswerLetsTheLockGoWithinTheBound) {
    ReviewWorld world;
    world.save_workflow(*saved_through("focused"));
    world.svc.answer_once("job.submit/focused_check",
                          Reply::trickle(Reply::ok(fixtures::submitted(focused_job)), std::chrono::seconds(1)));
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> submitted{0};
    world.also_on_request([&submitted](const ReceivedRequest& r) {
        if (r.script_key == "job.submit/focused_check" && submitted.load() == 0)
            submitted = Clock::now().time_since_epoch().count();
    });
    Handles handles;
    ASSERT_TRUE(run_named_step("focused", handles.takeover(world.client_source()), handles.claim()));
    const Clock::time_point ended = Clock::now();
    world.also_on_request(nullptr);
    ASSERT_NE(submitted.load(), 0);
    EXPECT_LT(ended - Clock::time_point(Clock::duration(submitted.load())), 3500ms);
    EXPECT_FALSE(handles.busy->load());
    EXPECT_EQ(handles.lines(),
              (std::vector<std::string>{"JobPhase: acknowledgment unresolved",
                                        "WorkflowStatus: Focused check acknowledgment unresolved: inspect or recover the saved "
                                        "key before another submission; Resource temporarily unavailable (os error 11)"}));

    TempDir out;
    const auto start = Clock::now();
    const auto lines = run_step_process({"focused"}, out.path() + "/focused");
    EXPECT_LT(Clock::now() - start, cache_lock_wait);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "WorkflowStatus: Focused check job 0f01 · awaiting backend result");
    EXPECT_EQ(lines.back(), "busy released");
    const auto keys = world.keys_of("job.submit/focused_check");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(world.workflow()->job_id, focused_job);
}

// Recovery that ends on a job still running lets the cache go before it follows the job: a
// keyed step in the same window, and one in another process, go through at once, and each
// sends the saved key again.
TEST(CacheLock, RecoveryFollowingARunningJobHoldsNoLock) {
    ReviewWorld world;
    const WorkflowCache saved = *saved_through("approve-canonical");  // the replay ends on the preparation job
    world.save_workflow(saved);
    world.set_job(prepare_job, "running");

    std::shared_ptr<Workbench> wb = build_workbench(false, env_of({}));
    wb->connection.client_source = world.client_source();
    wb->connection.link = ServiceLink::Connected;
    wb->connection.workspace = fixture_workspace();
    RecordingHost host;
    RecordingHooks hooks;
    const auto pump = [&] { tick(*wb, std::move(*take_all(*wb->handles.message_queue)), at(), hooks); };

    launch(recover_workflow, *wb, host);
    ASSERT_EQ(host.bodies.size(), 1u);
    std::thread recovery(std::move(host.bodies.back()));
    host.bodies.clear();
    const std::string resolved = "Saved workflow resolved to service job " + std::string(prepare_job);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Resolved, and its job followed: the job's first view has come.
    while ((wb->workflow.status != resolved || wb->job.current_job_id != prepare_job) &&
           std::chrono::steady_clock::now() < deadline) {
        pump();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(wb->workflow.status, resolved);
    EXPECT_EQ(wb->job.current_job_id, prepare_job);
    EXPECT_FALSE(wb->handles.mutation_busy->load());
    {
        auto free_now = lock_cache_file(world.workflow_path(), 0ms);
        EXPECT_TRUE(free_now) << free_now.error().text;
    }

    // Create candidate in this window while the job runs.
    const auto start = std::chrono::steady_clock::now();
    launch(start_candidate, *wb, host);
    ASSERT_EQ(host.bodies.size(), 1u);
    host.bodies.back()();
    host.bodies.clear();
    pump();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(wb->workflow.status.str().find(cache_lock_busy_text), std::string::npos) << wb->workflow.status;
    ASSERT_TRUE(wb->workflow.current_candidate);
    EXPECT_EQ(world.keys_of("candidate.create").size(), 2u);  // the replay's, then this one

    // The same in a second process.
    TempDir out;
    const auto second = std::chrono::steady_clock::now();
    const auto lines = run_step_process({"candidate"}, out.path() + "/candidate");
    EXPECT_LT(std::chrono::steady_clock::now() - second, cache_lock_wait);
    EXPECT_EQ(lines, (std::vector<std::string>{"CandidateReady: c1", "busy released"}));

    // Every creation sent the saved key; the file is as it was saved.
    EXPECT_EQ(world.keys_of("candidate.create"),
              (std::vector<std::string>{saved.create_key, saved.create_key, saved.create_key}));
    EXPECT_TRUE(world.audit_failures().empty());
    EXPECT_EQ(*world.workflow(), saved);

    world.set_job(prepare_job, "succeeded");
    recovery.join();
    pump();
    EXPECT_TRUE(lock_cache_file(world.workflow_path(), 0ms));
}

// A load has no side effect: a step that needs a saved record and finds no cache file
// leaves no cache folder or lock file behind.
TEST(CacheLock, AStepRefusingForWantOfACacheFileCreatesNothing) {
    for (const char* step : {"propose", "approve", "focused", "commit", "prepare", "approve-canonical", "run-canonical",
                             "recover", "resolve"}) {
        SCOPED_TRACE(step);
        ReviewWorld world;
        Handles handles;
        ASSERT_TRUE(run_named_step(step, handles.takeover(world.client_source()), handles.claim()));
        EXPECT_FALSE(handles.lines().empty());
        struct stat st {};
        EXPECT_NE(::lstat(world.cache_dir().c_str(), &st), 0);
        EXPECT_TRUE(world.keyed().empty());
    }
}

// ---- a file system that cannot lock: flock answers ENOLCK -------------------------------------

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string this_host() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// The owner file is the lock: made private and naming this process, refusing a second holder
// after the wait, gone once released.
TEST(CacheLockWithoutFlock, AnOwnerFileBesideTheCacheIsTheLock) {
    const FlockRefused no_locks(ENOLCK);
    TempDir home;
    const std::string cache = home.path() + "/quorvelin/labwright-workflow.json";
    const std::string owner = cache_lock_owner_path(cache);
    auto first = lock_cache_file(cache, 0ms);
    ASSERT_TRUE(first) << first.error().text;
    struct stat meta {};
    ASSERT_EQ(::lstat(owner.c_str(), &meta), 0);
    EXPECT_EQ(meta.st_mode & 0777, 0600u);
    EXPECT_EQ(meta.st_nlink, 1u);  // the draft it was linked from is gone
    EXPECT_EQ(file_text(owner).rfind("pid " + std::to_string(::getpid()) + "\n", 0), 0u) << file_text(owner);

    expect_busy_after_the_wait(cache);

    first->release();
    EXPECT_FALSE(exists(owner));
    EXPECT_TRUE(lock_cache_file(cache, 0ms));
    EXPECT_FALSE(exists(owner));
}

// A keyed step goes through, and leaves no owner file.
TEST(CacheLockWithoutFlock, AKeyedStepGoesThrough) {
    const FlockRefused no_locks(ENOLCK);
    ReviewWorld world;
    Handles handles;
    ASSERT_TRUE(run_named_step("candidate", handles.takeover(world.client_source()), handles.claim()));
    EXPECT_EQ(handles.lines(), (std::vector<std::string>{"CandidateReady: c1"}));
    EXPECT_EQ(world.keys_of("candidate.create").size(), 1u);
    EXPECT_TRUE(world.workflow());
    EXPECT_FALSE(exists(cache_lock_owner_path(world.workflow_path())));
}

// Two processes: while one holds the lock the other waits and refuses; once it lets go, or is
// killed holding it, the other takes it.
TEST(CacheLockWithoutFlock, TwoProcessesExcludeEachOtherAndAKilledHolderIsTakenOver) {
    const FlockRefused no_locks(ENOLCK);
    TempDir home;
    const std::string cache = home.path() + "/quorvelin/labwright-pending.json";
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed holder" : "holder lets go");
        int held[2], go[2];
        ASSERT_EQ(::pipe(held), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            auto lock = lock_cache_file(cache, 0ms);
            const char taken = lock ? 'y' : 'n';
            if (::write(held[1], &taken, 1) != 1) ::_exit(1);
            char c = 0;
            if (::read(go[0], &c, 1) != 1) ::_exit(1);
            lock->release();
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(go[0]);
        char taken = 0;
        ASSERT_EQ(::read(held[0], &taken, 1), 1);
        ASSERT_EQ(taken, 'y');
        auto refused = lock_cache_file(cache, 50ms);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text, cache_lock_busy_text);
        if (killed) ::kill(child, SIGKILL);
        else EXPECT_EQ(::write(go[1], "x", 1), 1);
        ::waitpid(child, nullptr, 0);
        ::close(held[0]);
        ::close(go[1]);
        EXPECT_EQ(exists(cache_lock_owner_path(cache)), killed);
        auto mine = lock_cache_file(cache, 0ms);
        ASSERT_TRUE(mine) << mine.error().text;
        EXPECT_EQ(file_text(cache_lock_owner_path(cache)).rfind("pid " + std::to_string(::getpid()) + "\n", 0), 0u);
    }
}

// ---- mixed lock kinds: one process's flock works, the other's answers ENOLCK -------------------

// A holder of either kind and a second process of the other kind: the second waits and refuses
// while the first holds the lock, and takes it once it is released.
TEST(CacheLockOfMixedKinds, AFlockHolderAndAnOwnerFileHolderExcludeEachOther) {
    for (const bool holder_has_flock : {true, false}) {
        SCOPED_TRACE(holder_has_flock ? "flock holds, the other has none" : "the owner file holds, the other has flock");
        TempDir home;
        const std::string cache = home.path() + "/quorvelin/labwright-workflow.json";
        std::optional<FlockRefused> no_locks;
        if (!holder_has_flock) no_locks.emplace(ENOLCK);
        auto held = lock_cache_file(cache, 0ms);
        ASSERT_TRUE(held) << held.error().text;
        // The other kind, in a process of its own: 'y' when it took the lock, 'n' when refused busy.
        const auto other_process_takes = [&] {
            int answer[2];
            if (::pipe(answer) != 0) return '?';
            const pid_t child = ::fork();
            if (child == 0) {
                if (holder_has_flock) {
                    set_flock_stand_in([](int, int) {
                        errno = ENOLCK;
                        return -1;
                    });
                } else {
                    set_flock_stand_in({});
                }
                auto lock = lock_cache_file(cache, 100ms);
                const char taken = lock ? 'y' : lock.error().text == cache_lock_busy_text ? 'n' : '?';
                if (lock) lock->release();
                ::_exit(::write(answer[1], &taken, 1) == 1 ? 0 : 1);
            }
            ::close(answer[1]);
            char taken = '?';
            if (::read(answer[0], &taken, 1) != 1) taken = '?';
            ::close(answer[0]);
            ::waitpid(child, nullptr, 0);
            return taken;
        };
        EXPECT_EQ(other_process_takes(), 'n');
        held->release();
        EXPECT_FALSE(exists(cache_lock_owner_path(cache)));
        EXPECT_EQ(other_process_takes(), 'y');
        EXPECT_FALSE(exists(cache_lock_owner_path(cache)));
    }
}

// Two processes press Create candidate at once on one cache, one whose flock works and one
// whose flock answers ENOLCK: one step at a time, so one creation key, sent by each.
TEST(CacheLockOfMixedKinds, TwoProcessesPressingCreateCandidateMintOneKey) {
    ReviewWorld world;
    std::mutex m;
    std::condition_variable cv;
    int opened = 0, creating = 0;
    // Both open the workspace before either goes on, so both reach the cache together; a
    // creation is held until another arrives, or for a second.
    world.also_on_request([&](const ReceivedRequest& r) {
        std::unique_lock lock(m);
        if (r.script_key == "workspace.open") {
            ++opened;
            cv.notify_all();
            cv.wait_for(lock, 3s, [&] { return opened >= 2; });
        } else if (r.script_key == "candidate.create") {
            ++creating;
            cv.notify_all();
            cv.wait_for(lock, 1s, [&] { return creating >= 2; });
        }
    });
    TempDir out;
    const pid_t with_flock = start_step_process({"candidate"}, out.path() + "/flock");
    const pid_t without = start_step_process({"candidate", "no-flock"}, out.path() + "/owner");
    EXPECT_EQ(wait_step_process(with_flock), 0);
    EXPECT_EQ(wait_step_process(without), 0);
    world.also_on_request(nullptr);
    for (const char* name : {"/flock", "/owner"})
        EXPECT_EQ(read_lines(out.path() + name), (std::vector<std::string>{"CandidateReady: c1", "busy released"})) << name;
    const auto keys = world.keys_of("candidate.create");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]);
    ASSERT_TRUE(world.workflow());
    EXPECT_EQ(world.workflow()->create_key, keys[0]);
    EXPECT_EQ(world.workflow()->candidate_id, "c1");
    EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
    EXPECT_FALSE(exists(cache_lock_owner_path(world.workflow_path())));
}

// This machine's boot, as an owner file names it.
std::string this_boot() {
    std::string id = file_text("/proc/sys/kernel/random/boot_id");
    if (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
}

// This process's start, field 22 of its /proc stat, as an owner file names it.
std::string this_start() {
    std::istringstream fields(file_text("/proc/self/stat").substr(file_text("/proc/self/stat").rfind(')') + 2));
    std::string field;
    for (int at = 3; at <= 22; ++at) fields >> field;
    return field;
}

// An owner file left by a process that is gone on this machine is taken over, and so is one that
// names no holder at all (owner files are linked into place whole). The machine is told by the
// boot: an owner file of this boot is judged by its process whatever host it gives (the host was
// renamed since), one of another boot of this host is stale; one of another boot and another
// host (or without a boot) cannot be judged here, and the refusal names the file to remove.
TEST(CacheLockWithoutFlock, AnOwnerFileIsJudgedByTheProcessItNames) {
    const FlockRefused no_locks(ENOLCK);
    const std::string me = std::to_string(::getpid());
    const std::string boot = this_boot();
    ASSERT_FALSE(boot.empty());
    const std::string live = "pid " + me + "\nstart " + this_start() + "\n";  // this process: it runs
    const std::string gone = "pid " + me + "\nstart 0\n";  // this id, another process's start
    enum Outcome { taken, busy, foreign };
    struct Case {
        const char* name;
        std::string text;
        Outcome outcome;
    };
    const Case cases[] = {
        {"same host, same boot, its process runs", live + "boot " + boot + "\nhost " + this_host() + "\n", busy},
        {"same host, same boot, its process gone", gone + "boot " + boot + "\nhost " + this_host() + "\n", taken},
        {"same host, another boot", live + "boot another-boot\nhost " + this_host() + "\n", taken},
        {"another host, same boot, its process runs", live + "boot " + boot + "\nhost old-vm\n", busy},
        {"another host, same boot, its process gone", gone + "boot " + boot + "\nhost old-vm\n", taken},
        {"another host, another boot", live + "boot another-boot\nhost build-7.lab\n", foreign},
        {"another host, no boot", gone + "host build-7.lab\n", foreign},
        {"same host, no boot, its process gone", gone + "host " + this_host() + "\n", taken},
        {"not one we wrote", "garbage", taken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        const std::string cache = home.path() + "/quorvelin/labwright-workflow.json";
        ASSERT_TRUE(lock_cache_file(cache, 0ms));  // makes the folder
        const std::string owner = cache_lock_owner_path(cache);
        {
            std::ofstream out(owner);
            out << c.text;
        }
        ASSERT_EQ(::chmod(owner.c_str(), 0600), 0);
        auto lock = lock_cache_file(cache, 30ms);
        EXPECT_EQ(lock.ok(), c.outcome == taken) << (lock ? "" : lock.error().text);
        if (c.outcome == taken) {
            EXPECT_EQ(file_text(owner).rfind(live, 0), 0u) << file_text(owner);
            continue;
        }
        if (c.outcome == busy) {
            EXPECT_EQ(lock.error().text, cache_lock_busy_text);
        } else {
            EXPECT_EQ(lock.error().text, "cache file is in use by a labwright process on host build-7.lab, which this "
                                         "machine cannot check; remove " + owner + " once no labwright step runs there");
        }
        EXPECT_EQ(file_text(owner), c.text);
    }
}

}  // namespace
}  // namespace lw::test
