/*
 * Runs the owning descriptor type and the write, send and frame-reading calls against real kernel
 * pipes and socket pairs. Raw ends are handed to Fd values soon after they are made, so leaving a
 * test's scope closes them, and an inner block that holds a single Fd is how a test closes one end
 * on purpose. Errors are compared by kind or by the system's own text, and the last test adds a
 * second thread that feeds bytes slowly to show where a deadline cuts in.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "protocol/fd.hpp"
#include "protocol/frame.hpp"

namespace lw {
namespace {

// F_GETFD fails on a closed descriptor. Numbers are reused, so the answer holds only while nothing
// else is opened between the close and this check.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Fd, ClosesWhenTheValueGoes) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const Fd writer(ends[1]);
    int kept = -1;
    {
        Fd reader(ends[0]);
        Fd moved(std::move(reader));
        EXPECT_EQ(reader.fd(), -1);
        Fd assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.fd(), ends[0]);
        // release gives up ownership, so the end of this block must leave the descriptor open; the
        // number is kept to be looked at afterwards.
        kept = assigned.release();
    }
    EXPECT_TRUE(is_open(kept));
    { const Fd again(kept); }
    EXPECT_FALSE(is_open(kept));
    EXPECT_TRUE(is_open(writer.fd()));
}

TEST(Fd, WriteAllAndSendAllWriteEveryByte) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const Fd pipe_reader(pipe_ends[0]), pipe_writer(pipe_ends[1]);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const Fd near(pair[0]), far(pair[1]);

    // Nothing reads until both writes have returned, so the text must fit in the kernel's buffers;
    // a much larger one would block this single thread for good.
    const std::string text(3000, 'x');
    ASSERT_TRUE(write_all(pipe_writer.fd(), text).ok());
    ASSERT_TRUE(send_all(near.fd(), text).ok());
    for (int fd : {pipe_reader.fd(), far.fd()}) {
        std::string got(text.size(), '\0');
        std::size_t done = 0;
        while (done < got.size()) {
            const ssize_t n = ::read(fd, got.data() + done, got.size() - done);
            // A read may return fewer bytes than asked, hence the loop; end of file or an error
            // stops the test here instead of spinning.
            ASSERT_GT(n, 0);
            done += static_cast<std::size_t>(n);
        }
        EXPECT_EQ(got, text);
    }
}

TEST(Fd, WriteFailuresAreTheSystemsErrors) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const Fd pipe_writer(pipe_ends[1]);
    { const Fd reader(pipe_ends[0]); }
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const Fd near(pair[0]);
    { const Fd far(pair[1]); }

    // A socket whose peer has gone fails with EPIPE and raises no SIGPIPE.
    const auto sent = send_all(near.fd(), "x");
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error().kind, ErrorKind::broken_pipe);
    const auto not_socket = send_all(pipe_writer.fd(), "x");
    ASSERT_FALSE(not_socket.ok());
    EXPECT_EQ(not_socket.error().text, "Socket operation on non-socket (os error 88)");
    const auto closed = write_all(-1, "x");
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error().text, "Bad file descriptor (os error 9)");
    // An empty text succeeds even on a descriptor that cannot be written.
    EXPECT_TRUE(write_all(-1, "").ok());
}

// A deadline bounds the exchange, not each call: once it has passed nothing more is sent, and
// a frame whose bytes come one by one, each soon after the last, fails when it passes.
TEST(Deadline, BoundsTheWholeExchange) {
    using namespace std::chrono;
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const Fd near(pair[0]), far(pair[1]);

    // The socket has room for the byte, so only the passed deadline can make this fail.
    const auto late = send_all(near.fd(), "x", steady_clock::now() - milliseconds(1));
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error().kind, ErrorKind::would_block);
    EXPECT_EQ(late.error().text, "Resource temporarily unavailable (os error 11)");
    char byte = 0;
    EXPECT_EQ(::recv(far.fd(), &byte, 1, MSG_DONTWAIT), -1);  // nothing arrived
    // These bytes wait at the far end, so they do not mix with the frame read from the near end
    // below.
    ASSERT_TRUE(send_all(near.fd(), "ok", steady_clock::now() + seconds(3)).ok());

    // The explicit length 6 is needed because the text starts with NUL bytes: a four-byte length
    // of 2, then the two bytes of the body.
    const std::string frame = std::string("\0\0\0\x02{}", 6);
    std::thread slow([&] {
        for (char c : frame) {
            std::this_thread::sleep_for(milliseconds(100));
            if (::send(far.fd(), &c, 1, MSG_NOSIGNAL) != 1) return;
        }
    });
    const auto start = steady_clock::now();
    // Bytes arrive at about 100, 200 and 300 ms, then the deadline passes at 350. No single gap
    // comes near 350 ms, so a limit renewed at each read would let the whole frame in at about
    // 600.
    const auto read = read_frame(near.fd(), start + milliseconds(350));
    const auto waited = steady_clock::now() - start;
    // Join before any ASSERT: an early return with the thread still joinable would end the
    // program, and the thread uses far and frame by reference.
    slow.join();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, ErrorKind::would_block);
    EXPECT_GE(waited, milliseconds(340));
    EXPECT_LT(waited, milliseconds(550));
}

}  // namespace
}  // namespace lw
