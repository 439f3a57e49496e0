#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_util.hpp"

namespace qv::e2e {
namespace {

// The program on a pseudo-terminal of 120x36, with COLORTERM set or removed.
class PtyProgram {
public:
    explicit PtyProgram(const char* colorterm) {
        struct winsize ws {};
        ws.ws_col = 120;
        ws.ws_row = 36;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            if (colorterm) {
                ::setenv("COLORTERM", colorterm, 1);
            } else {
                ::unsetenv("COLORTERM");
            }
            ::setenv("TERM", "xterm-256color", 1);
            const std::string prog = program_path();
            const std::string session = sample_session();
            ::execl(prog.c_str(), prog.c_str(), "--session", session.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~PtyProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    bool started() const { return pid_ > 0; }

    // Everything the program writes within `ms` milliseconds.
    std::string read_for(int ms) {
        std::string out;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            struct pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[8192];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    // Reads until `marker` has been seen (or two seconds pass).
    std::string read_until(const std::string& marker) {
        std::string out;
        for (int i = 0; i < 40 && out.find(marker) == std::string::npos; ++i) out += read_for(50);
        return out;
    }
    void write(std::string_view s) { [[maybe_unused]] auto n = ::write(master_, s.data(), s.size()); }
    int wait_exit() {
        int status = 0;
        for (int i = 0; i < 40; ++i) {
            read_for(50);  // keep draining so the program never blocks on output
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -2;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
};

TEST(PtyBytes, TrueColourWritesRgbAndIdleWritesNothing) {
    PtyProgram p("truecolor");
    ASSERT_TRUE(p.started());
    std::string first = p.read_until("Backend connected");
    EXPECT_NE(first.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(first.find("38;2;"), std::string::npos);
    EXPECT_NE(first.find("48;2;"), std::string::npos);
    first += p.read_for(300);  // let the first frame settle
    EXPECT_EQ(p.read_for(700), "") << "an idle screen must write nothing";
    p.write("q");
    EXPECT_EQ(p.wait_exit(), 0);
}

TEST(PtyBytes, Without24BitColourOnlyPaletteColours) {
    PtyProgram p(nullptr);
    ASSERT_TRUE(p.started());
    std::string bytes = p.read_until("Backend connected");
    bytes += p.read_for(300);
    EXPECT_EQ(bytes.find("38;2;"), std::string::npos);
    EXPECT_EQ(bytes.find("48;2;"), std::string::npos);
    EXPECT_NE(bytes.find("38;5;"), std::string::npos);
    EXPECT_NE(bytes.find("48;5;"), std::string::npos);
    p.write("q");
    EXPECT_EQ(p.wait_exit(), 0);
}

}  // namespace
}  // namespace qv::e2e
