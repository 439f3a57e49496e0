// Time from process start to the window-open line: labwright against a bare Qt program that
// opens one empty window, side by side in one run, both under the offscreen platform.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Seconds from fork to the line "…_window_open_ms=" on the child's standard error.
double time_to_window_line(const char* program) {
    int fds[2];
    if (pipe(fds) != 0) return -1.0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        char* argv[] = {const_cast<char*>(program), nullptr};
        execv(program, argv);
        _exit(127);
    }
    close(fds[1]);
    std::string err;
    double seconds = -1.0;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        err.append(buffer, static_cast<std::size_t>(n));
        if (err.find("_window_open_ms=") != std::string::npos && err.find('\n', err.find("_window_open_ms=")) != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    return seconds;
}

void run(benchmark::State& state, const char* program) {
    for (auto _ : state) {
        const double s = time_to_window_line(program);
        if (s < 0) {
            state.SkipWithError("no window-open line");
            return;
        }
        state.SetIterationTime(s);
    }
}

void BM_StartupLabwright(benchmark::State& state) { run(state, LW_PROGRAM); }
void BM_StartupBareQtWindow(benchmark::State& state) { run(state, LW_BARE_PROGRAM); }

}  // namespace

BENCHMARK(BM_StartupLabwright)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartupBareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_MAIN();
