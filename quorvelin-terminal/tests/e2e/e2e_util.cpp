#include "e2e_util.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace qv::e2e {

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
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return out;
}

TmuxSession::TmuxSession(int width, int height, const std::string& command) {
    socket_ = "qv-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(width) + "x" + std::to_string(height);
    start_output_ = run_capture("tmux -L " + socket_ + " -f /dev/null new-session -d -x " + std::to_string(width) + " -y " +
                std::to_string(height) + " " + shell_quote(command) + " 2>&1");
}

TmuxSession::~TmuxSession() { run_capture("tmux -L " + socket_ + " kill-server 2>/dev/null"); }

std::vector<std::string> TmuxSession::capture() const {
    return split_lines(run_capture("tmux -L " + socket_ + " capture-pane -p 2>/dev/null"));
}

std::vector<std::string> TmuxSession::wait_for(const std::string& text) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) {
        lines = capture();
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
}

void TmuxSession::send_keys(const std::string& keys) const {
    run_capture("tmux -L " + socket_ + " send-keys " + keys + " 2>/dev/null");
}

}  // namespace qv::e2e
