// The whole program as a process under the offscreen platform: its start-up lines on standard
// error, the read-only automatic connect against the scripted service, and the failure line.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fixtures.hpp"
#include "scripted_service.hpp"

namespace {

using namespace std::chrono_literals;

// Runs the built program as a child process and judges it by what it writes to standard error and
// how it ends. run_program collects that text through a pipe and hands the whole of it to a
// predicate from the test, which says when enough has been seen. The outcome comes back as a
// ProgramRun, and the tests then match whole lines in its text with the two regular expressions. A
// program that opens its window keeps running, so a successful run normally ends by being killed;
// the failure tests instead expect it to exit by itself.
struct ProgramRun {
    std::string err;
    int status = -1;       // exit status when it ended by itself, else -1
    bool killed = false;   // still running when we stopped it
};

// Starts labwright with `env` added to a clean environment, reads standard error until
// `done` holds for it or the time runs out, then ends the process.
template <class Done>
ProgramRun run_program(const std::map<std::string, std::string>& env, Done done, std::chrono::milliseconds limit = 8000ms) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDERR_FILENO);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDOUT_FILENO);
        close(pipe_fds[0]);
        std::vector<std::string> vars{"PATH=/usr/bin:/bin", "HOME=/tmp", "XDG_RUNTIME_DIR=/tmp"};
        for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
        // These pointers lead into the strings of `vars`, so `vars` must be complete first: a
        // later push_back could move the strings and leave the pointers dangling.
        std::vector<char*> envp;
        for (auto& s : vars) envp.push_back(s.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(LW_PROGRAM), nullptr};
        execve(LW_PROGRAM, argv, envp.data());
        // Reached only when execve fails. _exit ends the child without running the exit handlers
        // it inherited from the test program, and 127 stays distinct from the program's own
        // failure status 1.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or read would not report end of file once
    // the child is gone.
    close(pipe_fds[1]);
    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    // `done` is asked again after each poll, which waits at most 50 ms, so a predicate that
    // depends on the clock or on the service also gets its turn while the child is silent.
    while (std::chrono::steady_clock::now() < deadline && !done(run.err)) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
            // Zero means that the write end is closed, as happens when the child exits; a read
            // error is treated alike. Neither leads to a kill below.
            if (n <= 0) {
                ended = true;
                break;
            }
            run.err.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    // WNOHANG returns 0 only while the child still runs. If it has just exited, this call reaps it
    // and fills in `status`; the second waitpid then fails and the value stays.
    if (!ended && waitpid(pid, &status, WNOHANG) == 0) {
        run.killed = true;
        kill(pid, SIGKILL);
    }
    waitpid(pid, &status, 0);
    if (!run.killed && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    // A death by signal is told apart from an exit as shells do it: an abort, signal 6, gives 134.
    if (!run.killed && WIFSIGNALED(status)) run.status = 128 + WTERMSIG(status);
    close(pipe_fds[0]);
    return run;
}

std::size_t count_of(const std::string& text, const std::regex& line) {
    return static_cast<std::size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator()));
}

// The pattern needs the line's start and its closing newline, so a line of which only a part has
// been read does not match yet.
const std::regex open_line(R"((^|\n)qt_window_open_ms=\d+\n)");
const std::regex metrics_line(
    R"((^|\n)\{"event":"quorvelin_startup_frame","source":"qt-6\.\d+\.\d+-render-next-frame","clock_origin":"main_entry",)"
    R"("first_workbench_render_entry_ms":(\d+),"post_first_render_next_frame_callback_ms":(\d+)\}\n)");

TEST(Process, WindowOpenLineWithoutMetrics) {
    // The empty string stands for leaving the variable unset; the other two are set, but are not
    // the exact value "1".
    for (const char* value : {"", "01", "true"}) {
        std::map<std::string, std::string> env{{"QT_QPA_PLATFORM", "offscreen"}};
        if (*value) env["QUORVELIN_STARTUP_METRICS"] = value;
        // Give the first frame time to pass after the window opened (a loaded machine may take
        // seconds to get there): no metrics line may follow it.
        std::optional<std::chrono::steady_clock::time_point> opened;
        const ProgramRun run = run_program(env, [&](const std::string& err) {
            if (!opened && std::regex_search(err, open_line)) opened = std::chrono::steady_clock::now();
            return opened && std::chrono::steady_clock::now() - *opened > 1500ms;
        });
        EXPECT_EQ(count_of(run.err, open_line), 1u) << value << run.err;
        EXPECT_EQ(run.err.find("quorvelin_startup_frame"), std::string::npos) << value;
    }
}

TEST(Process, MetricsLineOnceAfterTheFirstFrame) {
    const std::map<std::string, std::string> env{{"QT_QPA_PLATFORM", "offscreen"}, {"QUORVELIN_STARTUP_METRICS", "1"}};
    const auto started = std::chrono::steady_clock::now();
    const ProgramRun run = run_program(env, [&](const std::string& err) {
        // Even when the line comes early the run goes on for a full second, so that a second
        // metrics line would be caught by the count.
        return std::regex_search(err, metrics_line) && std::chrono::steady_clock::now() - started > 1000ms;
    });
    EXPECT_EQ(count_of(run.err, open_line), 1u) << run.err;
    ASSERT_EQ(count_of(run.err, metrics_line), 1u) << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.err, m, metrics_line));
    // Group 1 is the line's start, so the two times are groups 2 and 3; the first render cannot
    // come after the callback for the next frame.
    EXPECT_LE(std::stoull(m[2].str()), std::stoull(m[3].str()));
}

TEST(Process, ReadOnlyInspectionConnectsAtOnce) {
    lw::test::ScriptedService service;
    lw::test::fixtures::answer_everything(service);
    const std::map<std::string, std::string> env{{"QT_QPA_PLATFORM", "offscreen"},
                                                 {"QUORVELIN_READONLY_INSPECT", "1"},
                                                 {"QUORVELIN_SOCKET", service.socket_path()}};
    auto opened = [&] {
        for (const auto& r : service.requests())
            if (r.operation == "workspace.open") return true;
        return false;
    };
    // The window line and the request may come in either order, so both are awaited.
    const ProgramRun run = run_program(env, [&](const std::string& err) { return std::regex_search(err, open_line) && opened(); });
    EXPECT_EQ(count_of(run.err, open_line), 1u) << run.err;
    // Without this flag the loop would pass when no workspace.open had arrived at all.
    bool found = false;
    for (const auto& r : service.requests()) {
        if (r.operation != "workspace.open") continue;
        found = true;
        // No input: the payload holds nothing the user typed.
        const auto& payload = r.value.contains("payload") ? r.value["payload"] : lw::test::Json::object();
        EXPECT_TRUE(payload.is_null() || payload.empty() || !payload.contains("input")) << r.body;
    }
    EXPECT_TRUE(found);
}

TEST(Process, UnknownPlatformFailsWithTheWindowLine) {
    // The predicate never holds, so the run ends only by the child's own exit or at the limit,
    // which would show as killed.
    const ProgramRun run = run_program({{"QT_QPA_PLATFORM", "no-such-platform"}}, [](const std::string&) { return false; }, 8000ms);
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("Failed to open native window", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("qt_window_open_ms"), std::string::npos);
}

TEST(Process, MissingDisplayFailsWithTheWindowLine) {
    const ProgramRun run = run_program({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":97531"}}, [](const std::string&) { return false; });
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.status, 1) << run.err;
    // Unlike the test above, this one lets other output come before the failure line.
    EXPECT_NE(run.err.find("Failed to open native window"), std::string::npos) << run.err;
}

}  // namespace
