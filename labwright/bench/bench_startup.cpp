// Start-up against a bare Qt program whose one window shows one label in the same font, the
// two started in turn within each iteration so that both see the same machine load:
//   - launch to the first painted frame (labwright's start-up metrics line, which its first
//     render's next frame writes; the bare program's first-frame line);
//   - launch to the window-open line;
//   - beside the first frame, launch to the last paint before the window stopped painting
//     (each program's settled line; the figure past its first frame's, added to that).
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
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The whole number just after `marker` in `text` (-1 when there is none).
double figure_after(const std::string& text, const char* marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) return -1.0;
    return std::strtod(text.c_str() + at + std::strlen(marker), nullptr);
}

// Whether `text` holds a whole line with `marker`.
bool has_line(const std::string& text, const char* marker) {
    const std::size_t at = text.find(marker);
    return at != std::string::npos && text.find('\n', at) != std::string::npos;
}

struct LineTimes {
    double line = -1.0;     // seconds from fork to the line with the marker
    double settled = -1.0;  // seconds from fork to the last paint, when a settled marker was given
};

// Seconds from fork to the first whole line of the child's standard error that holds `marker`.
// With `settled_marker`, reading goes on to that line, written once the window has stopped
// painting; its figure past the marker line's (both in milliseconds from the child's entry),
// added to the marker line's time, is the time from fork to the last paint.
LineTimes time_to_line(const char* program, const char* marker, const char* settled_marker = nullptr) {
    LineTimes times;
    int fds[2];
    if (pipe(fds) != 0) return times;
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
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        err.append(buffer, static_cast<std::size_t>(n));
        if (times.line < 0 && has_line(err, marker))
            times.line = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (times.line < 0) continue;
        if (!settled_marker) break;
        if (has_line(err, settled_marker)) {
            const double first = figure_after(err, marker), last = figure_after(err, settled_marker);
            if (first >= 0 && last >= first) times.settled = times.line + (last - first) / 1e3;
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    return times;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Each iteration starts `program` (labwright unless told) and the bare program, one after the
// other, the first of the two in turn (what starts second finds the files the first read in
// the page cache); the iteration time is `program`'s. With settled markers, each program's
// median time to its last paint is a counter too.
struct Markers {
    const char* ours;
    const char* bare;
    const char* ours_settled = nullptr;
    const char* bare_settled = nullptr;
};

void side_by_side(benchmark::State& state, Markers markers, const char* program = LW_PROGRAM,
                  const char* counter = "labwright_ms") {
    std::vector<double> ours, bare, ours_settled, bare_settled;
    bool ours_first = true;
    for (auto _ : state) {
        LineTimes a, b;
        if (ours_first) {
            a = time_to_line(program, markers.ours, markers.ours_settled);
            b = time_to_line(LW_BARE_PROGRAM, markers.bare, markers.bare_settled);
        } else {
            b = time_to_line(LW_BARE_PROGRAM, markers.bare, markers.bare_settled);
            a = time_to_line(program, markers.ours, markers.ours_settled);
        }
        ours_first = !ours_first;
        if (a.line < 0 || b.line < 0 || (markers.ours_settled && (a.settled < 0 || b.settled < 0))) {
            state.SkipWithError("no timing line");
            return;
        }
        ours.push_back(a.line);
        bare.push_back(b.line);
        ours_settled.push_back(a.settled);
        bare_settled.push_back(b.settled);
        state.SetIterationTime(a.line);
    }
    const double m_ours = median(ours), m_bare = median(bare);
    state.counters[counter] = m_ours * 1e3;
    state.counters["bare_label_window_ms"] = m_bare * 1e3;
    state.counters["ratio"] = m_bare > 0 ? m_ours / m_bare : 0.0;
    if (markers.ours_settled) {
        state.counters["labwright_settled_ms"] = median(ours_settled) * 1e3;
        state.counters["bare_label_window_settled_ms"] = median(bare_settled) * 1e3;
    }
}

void BM_FirstFrame(benchmark::State& state) {
    side_by_side(state, {"\"post_first_render_next_frame_callback_ms\":", "bare_first_frame_ms=", "labwright_settled_ms=",
                         "bare_settled_ms="});
}
void BM_WindowOpen(benchmark::State& state) { side_by_side(state, {"qt_window_open_ms=", "bare_window_open_ms="}); }
void BM_TextFloorFirstFrame(benchmark::State& state) {
    side_by_side(state, {"text_floor_first_frame_ms=", "bare_first_frame_ms="}, LW_TEXT_FLOOR_PROGRAM,
                 "text_floor_ms");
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
