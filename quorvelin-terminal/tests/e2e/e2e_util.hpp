#pragma once
// Helpers for driving the real program: paths from the test environment, tmux sessions and
// a pseudo-terminal for its raw bytes.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qv::e2e {

inline std::string program_path() { return QV_PROGRAM_PATH; }
inline std::string sample_session() { return QV_SAMPLE_SESSION; }

// Runs a shell command and returns its standard output.
std::string run_capture(const std::string& command);
std::string shell_quote(const std::string& s);
std::vector<std::string> split_lines(const std::string& text);

// A detached tmux session on a private server, killed on destruction.
class TmuxSession {
public:
    TmuxSession(int width, int height, const std::string& command);
    ~TmuxSession();
    // The visible pane, one text per row, trailing spaces trimmed by tmux.
    std::vector<std::string> capture() const;
    // Captures until `text` appears on screen or about ten seconds pass: the bound only ends a
    // hang, and a loaded machine can take seconds to start the program and draw.
    std::vector<std::string> wait_for(const std::string& text) const;
    void send_keys(const std::string& keys) const;
    // What tmux printed when starting the session (empty when all went well).
    const std::string& start_output() const { return start_output_; }

private:
    std::string socket_;
    std::string start_output_;
};

// The program on a 120x36 pseudo-terminal, for the exact bytes it writes. `args` follow the
// program's path; COLORTERM is set to `colorterm`, or removed when there is none. Killed on
// destruction if it is still running.
class PtyProgram {
public:
    explicit PtyProgram(const std::vector<std::string>& args, std::optional<std::string> colorterm = std::nullopt);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void send(const std::string& bytes);
    // Everything that arrives within `d`.
    std::string read_for(std::chrono::milliseconds d);
    // Reads until `text` has been seen or `limit` passes; everything read since the start.
    std::string read_until(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(3));
    // Waits up to three seconds for the exit, draining output so the program never blocks:
    // the exit status, -1 when a signal ended it, -2 when it did not end.
    int wait_exit();

private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::string out_;
};

}  // namespace qv::e2e
