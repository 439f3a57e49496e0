// The cache lock under every order of several processes' system calls: windows in processes of
// their own are stepped call by call through taking the lock (over a stale owner file or none),
// a step, and the release, with flock working and answering ENOLCK. At most one holds the lock
// at a time, no step's key is lost or saved twice, and once no step runs the next press of
// every window goes on.
//
// The owner file's states and what each event does to it:
//
//   state \ event     | judge (read)      | move (unlink at   | link of a draft | release          | crash of a holder
//                     |                   | the gate)         |                 |                  |
//   absent            | try again         | nothing moved     | taken           | -                | -
//   own               | busy (a second    | never: live       | EEXIST, judged  | removed          | stale
//                     | lock of a window) |                   |                 |                  |
//   live other, holds | busy              | never: read again,| EEXIST, judged  | only its holder  | stale
//                     |                   | it is not the one |                 | removes it       |
//                     |                   | judged            |                 |                  |
//   live other, idle  | cannot be: a release removes its file and no one else does
//   stale             | taken over        | removed once, by  | EEXIST, judged  | -                | a taker's: the
//                     |                   | one taker         |                 |                  | gate is let go
//
// The stepped orders of two and three windows pass through every cell but "own" (a second lock in
// one process, CacheLockWithoutFlock.AnOwnerFileBesideTheCacheIsTheLock) and the crashes (a window
// killed before each call, below); "live other, idle" is checked once all windows are idle: there
// is no owner file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/cache_lock.hpp"
#include "core/core_test_util.hpp"
#include "libc_faults.hpp"
#include "owner_files.hpp"
#include "review_world.hpp"

namespace lw::test {
namespace {

using namespace std::chrono_literals;

// An owner file left by a killed holder of this machine: its process id names no process.
void plant_stale_owner(const std::string& owner) {
    std::ofstream(owner, std::ios::binary)
        << "pid " << gone_pid() << "\nstart 1\nboot " << boot_id() << "\nhost " << host_name() << "\n";
    ASSERT_EQ(::chmod(owner.c_str(), 0600), 0);
}

bool exists(const std::string& path) {
    struct stat meta {};
    return ::lstat(path.c_str(), &meta) == 0;
}

std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A window in a process of its own. It presses a keyed step twice: the first press waits for
// the lock up to a second, the second not at all. Its step takes a marker that a second holder
// at the same time would find, pauses, and adds its key to the keys file by a load and a save,
// which a second holder at the same time would undo. Between the presses it stays, idle. It
// pauses before each of its lock calls, at "step" and at "idle", saying so; and says "took",
// "refused: {text}" or "overlap" (the marker was there) for each press.
class SteppedWindow {
public:
    SteppedWindow(const std::string& cache, const std::string& folder, bool has_flock) {
        int said[2], go[2];
        if (::pipe(said) != 0 || ::pipe(go) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(said[0]);
            ::close(go[1]);
            if (!has_flock) set_flock_stand_in([](int, int) {
                errno = ENOLCK;
                return -1;
            });
            set_fsync_stand_in([](int) { return 0; });  // what is on the disk after a power cut is not the point
            pause_at_lock_calls(said[1], go[0]);
            const auto say = [&](const std::string& line) {
                const std::string all = line + "\n";
                if (::write(said[1], all.data(), all.size()) != static_cast<ssize_t>(all.size())) ::_exit(1);
            };
            for (int press = 1; press <= 2; ++press) {
                auto lock = lock_cache_file(cache, press == 1 ? 1000ms : 0ms);
                if (!lock) {
                    say("refused: " + lock.error().text);
                } else {
                    const std::string inside = folder + "/inside";
                    const int marker = ::open(inside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                    if (marker < 0) say("overlap");
                    pause_point("step");
                    auto keys = lines_of(folder + "/keys");
                    keys.push_back(std::to_string(::getpid()) + "-" + std::to_string(press));
                    {
                        std::ofstream out(folder + "/keys.new");
                        for (const auto& key : keys) out << key << "\n";
                    }
                    ::rename((folder + "/keys.new").c_str(), (folder + "/keys").c_str());
                    if (marker >= 0) {
                        ::close(marker);
                        ::unlink(inside.c_str());
                    }
                    lock->release();
                    say("took");
                }
                if (press == 1) pause_point("idle");
            }
            ::_exit(0);
        }
        ::close(said[1]);
        ::close(go[0]);
        said_ = said[0];
        go_ = go[1];
        read_to_pause();
    }
    // A run of lw-review-step with `args`, its output in `out_path`: one press, then it ends.
    SteppedWindow(std::vector<std::string> args, const std::string& out_path) {
        int said[2], go[2];
        if (::pipe(said) != 0 || ::pipe(go) != 0) return;
        ::fcntl(said[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(go[1], F_SETFD, FD_CLOEXEC);
        args.push_back("pause-at-lock-calls=" + std::to_string(said[1]) + "," + std::to_string(go[0]));
        pid_ = start_step_process(args, out_path);
        ::close(said[1]);
        ::close(go[0]);
        said_ = said[0];
        go_ = go[1];
        read_to_pause();
    }
    ~SteppedWindow() {
        if (pid_ <= 0) return;
        if (!ended()) ::kill(pid_, SIGKILL);
        ::close(said_);
        ::close(go_);
        ::waitpid(pid_, nullptr, 0);
    }
    SteppedWindow(const SteppedWindow&) = delete;
    SteppedWindow& operator=(const SteppedWindow&) = delete;

    // Lets it make the call it waits before and run to its next pause.
    void step() {
        if (ended()) return;
        if (::write(go_, "g", 1) != 1) at_.clear();
        read_to_pause();
        ++steps_;
    }
    // Runs it to its end; its wait status.
    int finish() {
        while (!ended()) step();
        const int status = wait_step_process(pid_);
        pid_ = -1;
        ::close(said_);
        ::close(go_);
        return status;
    }
    // The call or pause it waits before; empty once it has ended.
    const std::string& at() const { return at_; }
    bool ended() const { return at_.empty(); }
    bool idle() const { return at_ == "idle"; }
    int steps() const { return steps_; }
    const std::vector<std::string>& said() const { return reports_; }
    pid_t pid() const { return pid_; }

private:
    void read_to_pause() {
        at_.clear();
        std::string line;
        char c = 0;
        while (::read(said_, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.starts_with("@")) {
                at_ = line.substr(1);
                return;
            }
            reports_.push_back(line);
            line.clear();
        }
    }

    pid_t pid_ = -1;
    int said_ = -1, go_ = -1;
    std::string at_;
    int steps_ = 0;
    std::vector<std::string> reports_;
};

// Whether a call touches only what its own process sees (its draft, a wait), so that the order
// of it and another process's calls makes no difference.
bool on_its_own(const std::string& call) {
    return call == "sleep" || call.find(".draft-") != std::string::npos;
}

// Which window runs, and for how many of its calls (those that others' calls may meet); a window that has reached its idle pause
// or ended stops early.
struct Segment {
    int window;
    int calls;
};

struct ScheduleRun {
    bool ok = true;
    // The calls each window made in each segment, for the trace of a failure.
    std::string trace;
    // How many calls each segment's window made (it may stop early).
    std::vector<int> made;
};

// Starts `kinds.size()` windows (true: flock works), runs the segments in order, then every
// window one call at a time until all are idle; then each window's second press, one window
// after the other. Checks that no two held the lock at once, that the keys file holds the key
// of every press that took the lock once, and that every second press took it.
ScheduleRun run_schedule(const std::vector<bool>& kinds, bool stale, const std::vector<Segment>& segments) {
    ScheduleRun run;
    const FsyncSeam no_flush([](int) { return 0; });
    TempDir home;
    const std::string cache = home.path() + "/quorvelin/labwright-workflow.json";
    {
        auto made = lock_cache_file(cache, 0ms);  // the folder and the lock file
        if (!made) {
            ADD_FAILURE() << made.error().text;
            run.ok = false;
            return run;
        }
    }
    if (stale) plant_stale_owner(cache_lock_owner_path(cache));
    std::vector<std::unique_ptr<SteppedWindow>> windows;
    for (const bool has_flock : kinds) windows.push_back(std::make_unique<SteppedWindow>(cache, home.path(), has_flock));
    for (const Segment& s : segments) {
        SteppedWindow& w = *windows[static_cast<std::size_t>(s.window)];
        int made = 0;
        while (!w.ended() && !w.idle()) {
            if (!on_its_own(w.at())) {
                if (made == s.calls) break;
                ++made;
            }
            run.trace += std::to_string(s.window) + ":" + w.at() + " ";
            w.step();
        }
        run.made.push_back(made);
    }
    run.trace += "| then in turn";
    for (bool all_idle = false; !all_idle;) {
        all_idle = true;
        for (auto& w : windows)
            if (!w->ended() && !w->idle()) {
                w->step();
                all_idle = false;
            }
    }
    // No step runs now: every window's next press goes on.
    EXPECT_FALSE(exists(cache_lock_owner_path(cache))) << run.trace;
    for (auto& w : windows)
        while (!w->ended()) w->step();

    std::multiset<std::string> took;
    for (auto& w : windows) {
        const auto& said = w->said();
        const int presses = static_cast<int>(said.size());
        EXPECT_EQ(presses, 2) << run.trace;
        for (int press = 1; press <= presses; ++press) {
            const std::string& line = said[static_cast<std::size_t>(press - 1)];
            if (line == "took") took.insert(std::to_string(w->pid()) + "-" + std::to_string(press));
            else EXPECT_TRUE(press == 1 && line.starts_with("refused: ")) << line << " · " << run.trace;
        }
        EXPECT_EQ(said.empty() ? "" : said.back(), "took") << run.trace;
    }
    const auto keys = lines_of(home.path() + "/keys");
    EXPECT_EQ(std::multiset<std::string>(keys.begin(), keys.end()), took) << run.trace;
    run.ok = !::testing::Test::HasFailure();
    return run;
}

// The lock kinds of a case: how many windows, the first ones, have a flock that works; the
// others' answers ENOLCK.
struct KindsRow {
    const char* name;
    int with_flock;
};

void PrintTo(const KindsRow& row, std::ostream* out) { *out << row.name; }

const KindsRow kinds_rows[] = {{"FlockAnswersEnolck", 0}, {"FirstWindowsFlockWorks", 1}};
const KindsRow two_windows_rows[] = {{"FlockAnswersEnolck", 0}, {"FirstWindowsFlockWorks", 1}, {"EveryFlockWorks", 2}};

std::vector<bool> kinds_of(const KindsRow& row, int windows) {
    std::vector<bool> kinds(static_cast<std::size_t>(windows), false);
    for (int w = 0; w < row.with_flock && w < windows; ++w) kinds[static_cast<std::size_t>(w)] = true;
    return kinds;
}

class TwoWindows : public ::testing::TestWithParam<KindsRow> {};
class ThreeWindows : public ::testing::TestWithParam<KindsRow> {};

// Two windows, over a stale owner file and none: one runs its first `i` calls, the other its
// first `j`, then both in turn; every `i` and `j` up to a whole press and a wait.
TEST_P(TwoWindows, HoldTheLockOneAtATimeAtEveryPairOfCalls) {
    const auto kinds = kinds_of(GetParam(), 2);
    for (const bool stale : {true, false})
        for (const int first : {0, 1}) {
            SCOPED_TRACE(std::string(stale ? "a stale owner file" : "no owner file") + " · window " +
                         std::to_string(first) + " first");
            const int second = 1 - first;
            for (int i = 0;; ++i) {
                bool first_done = false;
                for (int j = 0; j <= 24; ++j) {
                    const ScheduleRun run = run_schedule(kinds, stale, {{first, i}, {second, j}});
                    ASSERT_TRUE(run.ok);
                    first_done = run.made[0] < i;
                    if (run.made[1] < j) break;  // the second one was idle before its j calls
                }
                if (first_done) break;  // the first one was idle before its i calls: all seen
                ASSERT_LT(i, 100);
            }
        }
}

// Three windows over a stale owner file: one runs its first `i` calls (it judges the file stale
// and stops before taking it away, or anywhere else), a second its first `j`, the third a whole
// press or a wait, then all in turn; in every order of the three.
TEST_P(ThreeWindows, HoldTheLockOneAtATimeAtEveryPairOfCalls) {
    const auto kinds = kinds_of(GetParam(), 3);
    std::vector<int> order{0, 1, 2};
    do {
        SCOPED_TRACE("windows in the order " + std::to_string(order[0]) + std::to_string(order[1]) +
                     std::to_string(order[2]));
        for (int i = 0;; ++i) {
            bool first_done = false;
            for (int j = 0; j <= 12; ++j) {
                const ScheduleRun run = run_schedule(kinds, true, {{order[0], i}, {order[1], j}, {order[2], 30}});
                ASSERT_TRUE(run.ok);
                first_done = run.made[0] < i;
                if (run.made[1] < j) break;
            }
            if (first_done) break;
            ASSERT_LT(i, 100);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// A window killed before each of its calls over a stale owner file (judging it, at the gate, once
// it is removed, holding the lock, releasing it), with either kind of flock: a window that
// presses next takes the lock at once, whatever the killed one left.
TEST_P(TwoWindows, AWindowKilledAtEachCallOfATakeoverLeavesTheLockToTheNext) {
    const FsyncSeam no_flush([](int) { return 0; });
    for (int call = 0;; ++call) {
        SCOPED_TRACE("killed before call " + std::to_string(call));
        TempDir home;
        const std::string cache = home.path() + "/quorvelin/labwright-workflow.json";
        ASSERT_TRUE(lock_cache_file(cache, 0ms));
        plant_stale_owner(cache_lock_owner_path(cache));
        bool idle = false;
        {
            SteppedWindow killed(cache, home.path(), GetParam().with_flock > 0);
            for (int made = 0; made < call && !killed.idle(); ++made) killed.step();
            idle = killed.idle();
        }  // killed where it stands
        ::unlink((home.path() + "/inside").c_str());  // its step, if it was in one, runs no more
        SteppedWindow next(cache, home.path(), false);
        while (!next.idle() && !next.ended()) next.step();
        ASSERT_EQ(next.said(), std::vector<std::string>{"took"});
        if (idle) break;  // killed after its whole press: every call has been a kill point
        ASSERT_LT(call, 100);
    }
}

// Three windows press Create candidate on one cache, over the owner file of a killed holder, the
// first two with a flock that answers ENOLCK and the third with either kind: the first judges the
// file stale and is stopped right after; the second takes it over and runs its step; while it
// holds the lock, the first goes on and the third presses, and both wait. One step at a time, so one creation key, sent by each and
// saved; no owner file is left, and a next press goes on.
TEST(LockTakeover, ThreeWindowsPressingCreateCandidateOverAKilledHoldersFileMintOneKey) {
    for (const bool third_has_flock : {false, true}) {
        SCOPED_TRACE(third_has_flock ? "the third window's flock works" : "every flock answers ENOLCK");
        ReviewWorld world;
        const std::string owner = cache_lock_owner_path(world.workflow_path());
        ASSERT_TRUE(lock_cache_file(world.workflow_path(), 0ms));  // the folder and the lock file
        plant_stale_owner(owner);
        TempDir out;
        const std::vector<std::string> no_flock{"candidate", "no-flock"};
        SteppedWindow judge(no_flock, out.path() + "/judge");
        SteppedWindow taker(no_flock, out.path() + "/taker");
        SteppedWindow third(third_has_flock ? std::vector<std::string>{"candidate"} : no_flock, out.path() + "/third");
        const std::string judged = "open " + owner.substr(owner.rfind('/') + 1);
        bool read_it = false;
        while (!judge.ended() && !read_it) {
            read_it = judge.at() == judged;
            judge.step();
        }
        ASSERT_FALSE(judge.ended());
        // The second takes the file over and runs its step, up to its release.
        const std::string release = "unlink " + owner.substr(owner.rfind('/') + 1);
        while (!taker.ended() && taker.at() != release) taker.step();
        ASSERT_FALSE(taker.ended());
        // While it holds the lock, the first makes the call that follows its judgement, the third
        // presses, and the first goes on: neither gets through.
        judge.step();
        for (SteppedWindow* w : {&third, &judge})
            for (int call = 0; call < 60 && !w->ended(); ++call) w->step();
        EXPECT_FALSE(judge.ended());
        EXPECT_FALSE(third.ended());
        EXPECT_EQ(taker.finish(), 0);
        for (bool running = true; running;) {
            running = false;
            for (SteppedWindow* w : {&judge, &third})
                if (!w->ended()) {
                    w->step();
                    running = true;
                }
        }
        EXPECT_EQ(judge.finish(), 0);
        EXPECT_EQ(third.finish(), 0);
        for (const char* name : {"/judge", "/taker", "/third"})
            EXPECT_EQ(lines_of(out.path() + name), (std::vector<std::string>{"CandidateReady: c1", "busy released"}))
                << name;
        const auto keys = world.keys_of("candidate.create");
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u);
        ASSERT_TRUE(world.workflow());
        EXPECT_EQ(world.workflow()->create_key, keys[0]);
        EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
        EXPECT_FALSE(exists(owner));
        EXPECT_EQ(run_step_process(no_flock, out.path() + "/next"),
                  (std::vector<std::string>{"CandidateReady: c1", "busy released"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TwoWindows, ::testing::ValuesIn(two_windows_rows),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Kinds, ThreeWindows, ::testing::ValuesIn(kinds_rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lw::test
