#include "term/terminal.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

namespace {

// A closed input must end the wait at once and say so, or the loop would spin on it.
TEST(TerminalWait, ClosedInputEndsTheWaitAndIsReported) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[1]);
    {
        qv::term::Terminal terminal(fds[0], fds[0]);
        EXPECT_FALSE(terminal.input_closed());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(terminal.wait_event(std::chrono::milliseconds(5000)).has_value());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_TRUE(terminal.input_closed());
    }
    ::close(fds[0]);
}

TEST(TerminalWait, OpenQuietInputTimesOutWithoutClosing) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        qv::term::Terminal terminal(fds[0], fds[1]);
        EXPECT_FALSE(terminal.wait_event(std::chrono::milliseconds(20)).has_value());
        EXPECT_FALSE(terminal.input_closed());
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
