/*
 * Drives the program under test in two ways: inside a tmux pane that is read back as drawn rows,
 * and on a pseudo-terminal that yields its raw bytes. Each tmux call is a shell command sent
 * through run_capture, so it blocks until the client exits, and a failed call shows up only as
 * missing text. On the pseudo-terminal side, read_for does the reading and appends to out_;
 * read_until and wait_exit are built on it. Since out_ is not cleared, read_until returns at once
 * for text that arrived before the call.
 */
#include "e2e_util.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include <csignal>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::e2e {

// A failed popen and a command that prints nothing both give an empty string, and the exit status
// from pclose is dropped, so callers must judge success by the text.
std::string run_capture(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // A single quote cannot be escaped inside single quotes, so the string is closed, an
        // escaped quote added and the string reopened: a'b becomes 'a'\''b'.
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        // A last line without a newline still counts, and blank lines are kept so that indexes
        // stay screen rows: "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return out;
}

TmuxSession::TmuxSession(int width, int height, const std::string& command) {
    // The name holds only the process id and the size, so two sessions of one size must not be
    // alive at once in a process: they would share a server, and the first destructor would kill
    // both.
    socket_ = "qv-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(width) + "x" + std::to_string(height);
    // The empty configuration keeps the user's tmux settings out of the captures. Quoting makes
    // the whole command one tmux argument, and stderr is folded in so that start_output_ holds the
    // error text.
    start_output_ = run_capture("tmux -L " + socket_ + " -f /dev/null new-session -d -x " + std::to_string(width) + " -y " +
                std::to_string(height) + " " + shell_quote(command) + " 2>&1");
}

TmuxSession::~TmuxSession() { run_capture("tmux -L " + socket_ + " kill-server 2>/dev/null"); }

std::vector<std::string> TmuxSession::capture() const {
    return split_lines(run_capture("tmux -L " + socket_ + " capture-pane -p 2>/dev/null"));
}

std::vector<std::string> TmuxSession::wait_for(const std::string& text) const {
    std::vector<std::string> lines;
    // 200 rounds with 50 ms sleeps make ten seconds, plus the time of the captures. On a timeout
    // the last screen is returned without any mark, so callers check its content themselves.
    for (int i = 0; i < 200; ++i) {
        lines = capture();
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
}

// The keys reach the shell unquoted: "/ e" sends two keys, and text with spaces or shell
// characters must be quoted by the caller.
void TmuxSession::send_keys(const std::string& keys) const {
    run_capture("tmux -L " + socket_ + " send-keys " + keys + " 2>/dev/null");
}

PtyProgram::PtyProgram(const std::vector<std::string>& args, std::optional<std::string> colorterm) {
    struct winsize ws {};
    ws.ws_col = 120;
    ws.ws_row = 36;
    const std::string prog = program_path();
    // The pointers refer to prog and args, which stay alive until execv has replaced the child;
    // execv does not write to the strings, so casting const away is sound.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(prog.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        // This runs in the child alone, so the test process keeps its own environment. If execv
        // fails, _exit(127) leaves without running the exit handlers or flushing the stdio buffers
        // inherited from the test.
        if (colorterm) {
            ::setenv("COLORTERM", colorterm->c_str(), 1);
        } else {
            ::unsetenv("COLORTERM");
        }
        ::setenv("TERM", "xterm-256color", 1);
        ::execv(prog.c_str(), argv.data());
        ::_exit(127);
    }
}

PtyProgram::~PtyProgram() {
    // pid_ is -1 after a failed fork or once wait_exit has reaped the child. The check matters
    // because kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
}

void PtyProgram::send(const std::string& bytes) {
    [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size());
}

std::string PtyProgram::read_for(std::chrono::milliseconds d) {
    // Remembering the old length lets the call return just its own bytes while out_ keeps the full
    // history.
    const std::size_t from = out_.size();
    const auto end = std::chrono::steady_clock::now() + d;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        struct pollfd fd {master_, POLLIN, 0};
        const int r = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (r < 0) continue;  // interrupted
        if (r == 0) break;
        char buf[8192];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        // End of file or an error, such as the one Linux gives once the program's side is closed,
        // ends the read before the time is up.
        if (n <= 0) break;
        out_.append(buf, static_cast<std::size_t>(n));
    }
    return out_.substr(from);
}

std::string PtyProgram::read_until(const std::string& text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The search covers all of out_, not the newest slice, so text split between two reads is
    // still found.
    while (out_.find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
        read_for(std::chrono::milliseconds(50));
    return out_;
}

int PtyProgram::wait_exit() {
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        // Reading fails at once when the program has closed the terminal.
        if (read_for(std::chrono::milliseconds(20)).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped and its id may be reused, so it is forgotten here; started() is
            // false from now on. On the -2 path it is kept, and the destructor kills the child.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    return -2;
}

}  // namespace qv::e2e
