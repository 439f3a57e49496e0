// The whole labwright program on the X display, its standard error a pipe whose reader has gone
// or no descriptor at all: the diff key, whose marker line goes to standard error, and every key
// after it still work, and the process goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "fixtures.hpp"
#include "scripted_service.hpp"
#include "x_input.hpp"

namespace lw::test {
namespace {

using namespace std::chrono_literals;

enum class StandardError { Read, ReaderGone, Closed };

// labwright on this process's display, its standard error as `mode` says; killed with the object.
class Program {
public:
    Program(StandardError mode, const ScriptedService& svc) {
        int pipe_fds[2] = {-1, -1};
        if (mode != StandardError::Closed && ::pipe(pipe_fds) != 0) return;
        // The reader is gone before the program writes its first line.
        if (mode == StandardError::ReaderGone) ::close(pipe_fds[0]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // ends with this test process, however it ends
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDOUT_FILENO);
            if (mode == StandardError::Closed) ::close(STDERR_FILENO);
            else ::dup2(pipe_fds[1], STDERR_FILENO);
            ::setenv("QUORVELIN_SOCKET", svc.socket_path().c_str(), 1);
            ::setenv("XDG_CACHE_HOME", svc.dir().c_str(), 1);
            ::unsetenv("QUORVELIN_READONLY_INSPECT");
            ::execl(LW_PROGRAM, LW_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
        if (mode == StandardError::Read) err_fd_ = pipe_fds[0];
    }
    ~Program() {
        if (err_fd_ >= 0) ::close(err_fd_);
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Running, or how it ended: "exit N" or "signal N".
    std::string state() {
        int status = 0;
        if (pid_ <= 0) return "not started";
        if (ended_.empty() && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                         : "exit " + std::to_string(WEXITSTATUS(status));
            pid_ = -1;
        }
        return ended_.empty() ? "running" : ended_;
    }
    // What it wrote to standard error so far, when it is read.
    const std::string& err() {
        for (pollfd p{err_fd_, POLLIN, 0}; err_fd_ >= 0 && ::poll(&p, 1, 0) > 0;) {
            char buffer[4096];
            const ssize_t n = ::read(err_fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            err_.append(buffer, static_cast<std::size_t>(n));
        }
        return err_;
    }

private:
    pid_t pid_ = -1;
    int err_fd_ = -1;
    std::string err_;
    std::string ended_;
};

std::size_t connects(const ScriptedService& svc) {
    std::size_t n = 0;
    for (const auto& r : svc.requests()) n += r.operation == "workspace.open";
    return n;
}

// Presses `r` (connect) until the window has sent one more connect than `before`, so that a key
// is known to have reached it and been handled.
bool connect_pressed(XInput& x, const ScriptedService& svc, std::size_t before, Program& program) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline && program.state() == "running") {
        x.key('r');
        for (int i = 0; i < 10; ++i) {
            if (connects(svc) > before) return true;
            std::this_thread::sleep_for(50ms);
        }
    }
    return false;
}

TEST(ClosedStandardError, TheDiffKeyAndTheKeysAfterItGoOn) {
    XInput x;
    ASSERT_TRUE(x.ok()) << "no XTEST on the display";
    for (const auto& [mode, name] : {std::pair{StandardError::Read, "read"}, std::pair{StandardError::ReaderGone, "reader gone"},
                                     std::pair{StandardError::Closed, "closed"}}) {
        SCOPED_TRACE(name);
        ScriptedService svc;
        fixtures::answer_everything(svc);
        Program program(mode, svc);
        ASSERT_TRUE(connect_pressed(x, svc, 0, program)) << program.state();
        // The first press opens the candidate diff, the second, on that page, writes the marker.
        x.key('d');
        x.key('d');
        ASSERT_TRUE(connect_pressed(x, svc, connects(svc), program)) << program.state();
        EXPECT_EQ(program.state(), "running");
        if (mode == StandardError::Read) {
            EXPECT_NE(program.err().find("qt_action_diff\n"), std::string::npos) << program.err();
        }
    }
}

}  // namespace
}  // namespace lw::test
