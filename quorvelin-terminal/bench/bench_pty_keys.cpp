// The real program in a 200x60 pseudo-terminal, a fresh process for every run, as a user
// meets it: a key is timed from its byte written to the first byte of the frame after it.
//  - BM_FirstKeys_*: right after the first load of each session, a tour that types a filter
//    character in Health, then switches to every view in turn with a row move in each: the
//    first key after the load, the slowest switch, the slowest row move and the first filter
//    character ("*_ms" counters, the worst of the runs; the iteration time is its slowest key);
//  - BM_ReloadAtTheBound: a 32 MiB session of topics and nodes: the first frame after the
//    start, the slowest of the keys pressed every 50 ms while a reload loads (Topics and Nodes
//    in turn, for up to 3 s), a reload timed to its frame, and resident memory in Health at
//    the first frame, at its peak over both reloads and after they settle;
//  - BM_QuitDuringLoad: the same session, `q` pressed 200 ms into the first load and into a
//    reload: the time from the key to the process's end.
// Sessions: the launch of 10,000 failed processes beside 2,500 topics and nodes, 40,000
// findings, 10,000 topics and 2,000 nodes with their measured rates, and 50,000 topics with
// 50,000 nodes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sessions.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

struct SessionFile {
    std::string path;
    SessionFile(const std::string& bytes, const char* name) {
        path = "/tmp/qv-bench-pty-" + std::string(name) + "-" + std::to_string(::getpid()) + ".json";
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~SessionFile() { std::remove(path.c_str()); }
    // Rewritten beside and renamed in, as a backend writes it: a new modification time.
    void rewrite(const std::string& bytes) const {
        const std::string tmp = path + ".tmp";
        std::ofstream(tmp, std::ios::binary) << bytes;
        std::rename(tmp.c_str(), path.c_str());
    }
};

// The program on a pseudo-terminal of its own, killed when done.
class Program {
public:
    explicit Program(const std::string& session) {
        struct winsize ws {};
        ws.ws_col = 200;
        ws.ws_row = 60;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::execl(QV_TERMINAL_PROGRAM, QV_TERMINAL_PROGRAM, "--session", session.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Writes `bytes`, then reads on until the process has ended (within `limit`): the
    // milliseconds from the write to the end, negative when it did not end.
    double until_exit(std::string_view bytes, std::chrono::seconds limit) {
        const auto t0 = clock_type::now();
        [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
        while (ms_since(t0) < static_cast<double>(limit.count()) * 1e3) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return ms_since(t0);
            }
            if (wait_readable(std::chrono::milliseconds(1))) read_some();
        }
        return -1;
    }

    // Reads what arrives until nothing has come for `quiet`; false when nothing came within `first`.
    bool drain(std::chrono::milliseconds first, std::chrono::milliseconds quiet = std::chrono::milliseconds(60)) {
        if (!wait_readable(first)) return false;
        do read_some();
        while (wait_readable(quiet));
        return true;
    }
    // Reads until `text` has arrived (within `limit`).
    bool read_until(std::string_view text, std::chrono::seconds limit) {
        const auto end = clock_type::now() + limit;
        while (seen_.find(text) == std::string::npos) {
            if (clock_type::now() > end || !wait_readable(std::chrono::milliseconds(100))) {
                if (clock_type::now() > end) return false;
                continue;
            }
            read_some();
        }
        return true;
    }
    // Milliseconds from the key written to the first byte of the frame after it, the frame
    // then read whole; a negative value when nothing came within a second (a key that
    // changes nothing on screen writes nothing).
    double key(std::string_view bytes) {
        const auto t0 = clock_type::now();
        [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (!wait_readable(std::chrono::seconds(1))) return -1;
        const double ms = ms_since(t0);
        drain(std::chrono::milliseconds(0));
        return ms;
    }
    // The first frame that shows the loaded session (after one that says "Loading session…"
    // when the load takes longer than the program waits for it before the first frame): the
    // sessions here open in Health, whose first row is marked "≡".
    bool wait_loaded(std::chrono::seconds limit) {
        if (!read_until("\xE2\x89\xA1", limit)) return false;
        drain(std::chrono::milliseconds(0));
        return true;
    }
    void forget() { seen_.clear(); }
    // True when output arrives within `d` without a key: a frame the program drew by itself.
    bool unprompted(std::chrono::milliseconds d) { return wait_readable(d); }
    std::size_t status_kib(std::string_view field) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.starts_with(field)) return std::stoull(line.substr(field.size()));
        return 0;
    }

private:
    bool wait_readable(std::chrono::milliseconds d) {
        struct pollfd fd {master_, POLLIN, 0};
        return ::poll(&fd, 1, static_cast<int>(d.count())) > 0 && (fd.revents & POLLIN);
    }
    void read_some() {
        char buf[65536];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) seen_.append(buf, static_cast<std::size_t>(n));
    }

    int master_ = -1;
    pid_t pid_ = -1;
    std::string seen_;
};

// The first keys after a load, in a fresh process each iteration.
void first_keys(benchmark::State& state, const std::string& bytes, const char* name) {
    const SessionFile file(bytes, name);
    double first_key = 0, switch_max = 0, move_max = 0, filter = 0;
    std::string slowest_view;
    for (auto _ : state) {
        Program p(file.path);
        if (!p.started() || !p.wait_loaded(std::chrono::seconds(60))) {
            state.SkipWithError("the session never showed");
            return;
        }
        double worst = 0;
        auto timed = [&](std::string_view k) {
            const double ms = p.key(k);
            worst = std::max(worst, ms);
            return ms;
        };
        first_key = std::max(first_key, timed("/"));
        filter = std::max(filter, timed("o"));
        p.key("\x1b");  // untimed: a lone Esc is taken only after its pause
        for (const char* view : {"2", "3", "4", "5", "6", "7", "8", "9", "0", "1"}) {
            const double ms = timed(view);
            if (ms > switch_max) {
                switch_max = ms;
                slowest_view = view;
            }
            move_max = std::max(move_max, timed("j"));
        }
        state.SetIterationTime(worst / 1e3);
    }
    state.counters["first_key_ms"] = first_key;
    state.counters["first_filter_ms"] = filter;
    state.counters["switch_max_ms"] = switch_max;
    state.counters["slowest_switch_to"] = std::stod(slowest_view.empty() ? "0" : slowest_view);
    state.counters["move_max_ms"] = move_max;
}

void BM_FirstKeys_Launch(benchmark::State& s) { first_keys(s, qv::bench::launch_session(), "launch"); }
void BM_FirstKeys_Findings(benchmark::State& s) { first_keys(s, qv::bench::findings_session(), "findings"); }
void BM_FirstKeys_GraphWithRates(benchmark::State& s) {
    first_keys(s, qv::bench::topics_and_nodes_session(true), "rates");
}
void BM_FirstKeys_WideGraph(benchmark::State& s) { first_keys(s, qv::bench::wide_graph_session(), "wide"); }

// A 32 MiB session: its first frame, a reload with keys pressed while it loads, a reload
// without keys (timed), and memory.
void BM_ReloadAtTheBound(benchmark::State& state) {
    const std::string bytes = qv::bench::session_at_the_bound();
    const SessionFile file(bytes, "bound");
    double first_frame = 0, reload = 0, key_max = 0, keys = 0;
    double rss_first = 0, rss_peak = 0, rss_after = 0;
    auto reload_begun = [&](Program& p) {
        file.rewrite(bytes);
        p.forget();
        return p.read_until("Loading the refreshed session", std::chrono::seconds(5));
    };
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        Program p(file.path);
        if (!p.started() || !p.wait_loaded(std::chrono::seconds(60))) {
            state.SkipWithError("the session never showed");
            return;
        }
        first_frame = std::max(first_frame, ms_since(t0));
        ::usleep(300000);
        rss_first = std::max(rss_first, static_cast<double>(p.status_kib("VmRSS:")));
        if (!reload_begun(p)) {
            state.SkipWithError("the reload never began");
            return;
        }
        p.drain(std::chrono::milliseconds(0));
        // Topics and Nodes in turn, a key every 50 ms, until the program draws a frame by
        // itself (the reloaded session swapped in) or for 3 s.
        const auto keys_from = clock_type::now();
        bool swapped = false;
        while (!swapped && ms_since(keys_from) < 3000) {
            key_max = std::max(key_max, p.key(static_cast<int>(keys) % 2 == 0 ? "4" : "3"));
            ++keys;
            swapped = p.unprompted(std::chrono::milliseconds(50));
        }
        p.key("1");
        // Let the reload end (its frame may also have come with a key's).
        if (!swapped) p.drain(std::chrono::seconds(15));
        // The same reload with no key pressed, timed to the frame that shows it.
        if (!reload_begun(p)) {
            state.SkipWithError("the second reload never began");
            return;
        }
        const auto t1 = clock_type::now();
        p.drain(std::chrono::milliseconds(0));
        p.drain(std::chrono::seconds(60));
        reload = std::max(reload, ms_since(t1));
        rss_peak = std::max(rss_peak, static_cast<double>(p.status_kib("VmHWM:")));
        // Settled: the replaced capture is freed on the loader's thread after the swap.
        std::size_t before = 0, now = p.status_kib("VmRSS:");
        for (int i = 0; i < 30 && now != before; ++i) {
            ::usleep(500000);
            before = now;
            now = p.status_kib("VmRSS:");
        }
        rss_after = std::max(rss_after, static_cast<double>(now));
        state.SetIterationTime(key_max / 1e3);
    }
    state.counters["first_frame_ms"] = first_frame;
    state.counters["reload_ms"] = reload;
    state.counters["keys_during_reload"] = keys;
    state.counters["key_during_reload_max_ms"] = key_max;
    state.counters["rss_first_MB"] = rss_first / 1024;
    state.counters["rss_peak_MB"] = rss_peak / 1024;
    state.counters["rss_after_MB"] = rss_after / 1024;
}

// `q` pressed while the 32 MiB session loads, first at the start (nothing shown yet), then
// during a reload behind the capture on screen.
void BM_QuitDuringLoad(benchmark::State& state) {
    const std::string bytes = qv::bench::session_at_the_bound();
    const SessionFile file(bytes, "quit");
    double first_load = 0, reload = 0;
    for (auto _ : state) {
        {
            Program p(file.path);
            if (!p.started() || !p.read_until("Loading session", std::chrono::seconds(10))) {
                state.SkipWithError("the program never started");
                return;
            }
            ::usleep(200000);
            const double ms = p.until_exit("q", std::chrono::seconds(30));
            if (ms < 0) {
                state.SkipWithError("q did not end the program during the first load");
                return;
            }
            first_load = std::max(first_load, ms);
        }
        Program p(file.path);
        if (!p.started() || !p.wait_loaded(std::chrono::seconds(60))) {
            state.SkipWithError("the session never showed");
            return;
        }
        file.rewrite(bytes);
        p.forget();
        if (!p.read_until("Loading the refreshed session", std::chrono::seconds(5))) {
            state.SkipWithError("the reload never began");
            return;
        }
        ::usleep(200000);
        const double ms = p.until_exit("q", std::chrono::seconds(30));
        if (ms < 0) {
            state.SkipWithError("q did not end the program during a reload");
            return;
        }
        reload = std::max(reload, ms);
        state.SetIterationTime(std::max(first_load, reload) / 1e3);
    }
    state.counters["quit_in_first_load_ms"] = first_load;
    state.counters["quit_in_reload_ms"] = reload;
}

}  // namespace

BENCHMARK(BM_FirstKeys_Launch)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKeys_Findings)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKeys_GraphWithRates)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKeys_WideGraph)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadAtTheBound)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuitDuringLoad)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
