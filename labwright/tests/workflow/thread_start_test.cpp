// The one way the program starts a thread: a start that fails ends the program with the
// system's reason, since a worker that never runs would leave its flag claimed for good.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>

#include "workflow/worker_frame.hpp"

namespace lw {
namespace {

using namespace std::chrono_literals;

TEST(ThreadStart, RunsTheBodyOnItsOwnThread) {
    std::atomic<bool> ran{false};
    std::atomic<std::thread::id> on{};
    spawn_detached([&] {
        on = std::this_thread::get_id();
        ran = true;
    });
    for (int i = 0; i < 2000 && !ran; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(ran);
    EXPECT_NE(on.load(), std::this_thread::get_id());
}

// No room is left in the address space for a new thread's stack, so the start fails as it
// does when the system runs out of threads or memory.
void start_without_room() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const rlimit limit{used + (1u << 20), used + (1u << 20)};
    ::setrlimit(RLIMIT_AS, &limit);
    spawn_detached([] {});
}

TEST(ThreadStartDeathTest, AStartThatFailsEndsTheProgramWithTheSystemsError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string reason = std::system_category().message(EAGAIN);
    EXPECT_DEATH(start_without_room(), "^failed to spawn thread: " + reason + "\n");
}

}  // namespace
}  // namespace lw
