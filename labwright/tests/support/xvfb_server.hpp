#pragma once
// An X server of a test process's own: Xvfb on a display it picks itself, stopped with the
// object, and ended by the kernel when the process that started it ends in any other way (a
// failed assertion's exit, a sanitizer's halt, a crash), so no server outlives its test and
// holds the test runner's output pipe.
#include <sys/prctl.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace lw::test {

inline constexpr const char* xvfb_path = "/usr/bin/Xvfb";

class XvfbServer {
public:
    // Xvfb writes the number of the display it took to the pipe (-displayfd); a server that
    // writes none did not start, and `display()` stays empty.
    XvfbServer() {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // The signal follows the thread that forked: this one, which outlives every case.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);  // ended before the request was in place
            close(pipe_fds[0]);
            const std::string fd = std::to_string(pipe_fds[1]);
            execl(xvfb_path, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipe_fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipe_fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XvfbServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace lw::test
