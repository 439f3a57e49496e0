#pragma once
// Helpers for driving the real program: paths from the test environment, tmux sessions.
#include <cstdlib>
#include <string>
#include <vector>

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
    // Captures until `text` appears on screen or about two seconds pass.
    std::vector<std::string> wait_for(const std::string& text) const;
    void send_keys(const std::string& keys) const;
    // What tmux printed when starting the session (empty when all went well).
    const std::string& start_output() const { return start_output_; }

private:
    std::string socket_;
    std::string start_output_;
};

}  // namespace qv::e2e
