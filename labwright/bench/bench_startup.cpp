// Start-up against a bare Qt program whose one window shows one label in the same font, the
// two started in turn within each iteration so that both see the same machine load:
//   - launch to the first painted frame (labwright's start-up metrics line, which its first
//     render's next frame writes; the bare program's first-frame line);
//   - launch to the window-open line.
// Wall time from fork to the line on the child's standard error. The platform is the one in
// QT_QPA_PLATFORM (offscreen when unset); under Xvfb pass DISPLAY and QT_QPA_PLATFORM=xcb.
// Counters: the medians of each program and their ratio.
// A third program, the text floor, shows only the home screen's texts in their fonts: its first
// frame against the label window's is the least any window with those texts takes here.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Seconds from fork to the first whole line of the child's standard error that holds `marker`.
double time_to_line(const char* program, const char* marker) {
    int fds[2];
    if (pipe(fds) != 0) return -1.0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QUORVELIN_STARTUP_METRICS", "1", 1);
        // One size for every program: the bare windows are 1280 × 800, and labwright would
        // otherwise take the offscreen screen's smaller size.
        setenv("QUORVELIN_WINDOW_SIZE", "1280x800", 1);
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
        const std::size_t at = err.find(marker);
        if (at != std::string::npos && err.find('\n', at) != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    return seconds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Each iteration starts `program` (labwright unless told) and the bare program, one after the
// other, the first of the two in turn (what starts second finds the files the first read in
// the page cache); the iteration time is `program`'s.
void side_by_side(benchmark::State& state, const char* marker, const char* bare_marker,
                  const char* program = LW_PROGRAM, const char* counter = "labwright_ms") {
    std::vector<double> ours, bare;
    bool ours_first = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (ours_first) {
            a = time_to_line(program, marker);
            b = time_to_line(LW_BARE_PROGRAM, bare_marker);
        } else {
            b = time_to_line(LW_BARE_PROGRAM, bare_marker);
            a = time_to_line(program, marker);
        }
        ours_first = !ours_first;
        if (a < 0 || b < 0) {
            state.SkipWithError("no timing line");
            return;
        }
        ours.push_back(a);
        bare.push_back(b);
        state.SetIterationTime(a);
    }
    const double m_ours = median(ours), m_bare = median(bare);
    state.counters[counter] = m_ours * 1e3;
    state.counters["bare_label_window_ms"] = m_bare * 1e3;
    state.counters["ratio"] = m_bare > 0 ? m_ours / m_bare : 0.0;
}

void BM_FirstFrame(benchmark::State& state) {
    side_by_side(state, "\"post_first_render_next_frame_callback_ms\":", "bare_first_frame_ms=");
}
void BM_WindowOpen(benchmark::State& state) { side_by_side(state, "qt_window_open_ms=", "bare_window_open_ms="); }
void BM_TextFloorFirstFrame(benchmark::State& state) {
    side_by_side(state, "text_floor_first_frame_ms=", "bare_first_frame_ms=", LW_TEXT_FLOOR_PROGRAM, "text_floor_ms");
}

}  // namespace

BENCHMARK(BM_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_WindowOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_TextFloorFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    return 0;
}
