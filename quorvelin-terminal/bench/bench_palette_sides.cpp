// The command palette where its search costs the most, each session loaded by the program's
// loader (SessionLoader) on its own thread, as the program loads it:
//  - two sides at the size bound: a current and a baseline capture, each of half the 32 MiB in
//    topics and nodes; the palette's first character after `b` and after `b` `b`;
//  - 12 topics "/bigNN_" and 200,000 "x", 4.8 MB: `:` `x` `x` Backspace Backspace Esc;
//  - 100,000 topics "/N" under one namespace of 70 bytes: a 73-character query (which the
//    names from 99 on begin with) typed into the palette key by key, and as one paste, and a
//    key after it;
//  - the loaded frame of the session at the bound (sessions.hpp): from the load's request to its
//    first frame, and the process's memory then and at its peak once the loader is done, each
//    in a process of its own.
// Key times are the loop thread's processor time for the key and the frame after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fstream>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <sys/wait.h>

#include "app/event_loop.hpp"
#include "app/key_map.hpp"
#include "app/session_loader.hpp"
#include "app/session_sync.hpp"
#include "frame_diff.hpp"
#include "model/app_state.hpp"
#include "sessions.hpp"
#include "term/buffer.hpp"
#include "term/output.hpp"
#include "views/frame.hpp"
#include "views/overlay.hpp"

namespace {

using qv::term::KeyCode;
using qv::term::KeyEvent;

struct SessionFile {
    std::string path;
    std::size_t bytes = 0;
    SessionFile(const std::string& b, const char* name) : bytes(b.size()) {
        path = "/tmp/qv-bench-palette-" + std::string(name) + "-" + std::to_string(::getpid()) + ".json";
        std::ofstream(path, std::ios::binary) << b;
    }
    ~SessionFile() { std::remove(path.c_str()); }
};

// Topics and nodes of one capture side named "/{prefix}_N", as many as fill `bytes` of entities.
std::string side_entities(const std::string& prefix, std::size_t bytes) {
    std::string out = "[";
    for (std::size_t i = 0;; ++i) {
        const std::string kind = i % 2 == 0 ? "topic" : "node";
        const std::string name = "/" + prefix + "_" + std::to_string(1000000 + i);
        std::string entity = (i ? "," : "") + std::string(R"({"id":")") + kind + ":" + name + R"(","kind":")" + kind +
                             R"(","name":")" + name + R"(","details":{"publisher_count":1,"subscriber_count":1}})";
        if (out.size() + entity.size() + 1 > bytes) break;
        out += entity;
    }
    return out + "]";
}

const SessionFile& two_sides_file() {
    static const SessionFile f(R"({"schema":"quorvelin.terminal-session/1","current":{},"baseline":{},"entities":)" +
                                   side_entities("e", 16700000) + R"(,"baseline_entities":)" +
                                   side_entities("b", 16700000) + "}",
                               "two-sides");
    return f;
}

const SessionFile& repeated_file() {
    static const SessionFile f = [] {
        nlohmann::json doc;
        doc["schema"] = "quorvelin.terminal-session/1";
        nlohmann::json entities = nlohmann::json::array();
        for (int i = 10; i < 22; ++i) {
            const std::string name = "/big" + std::to_string(i) + "_" + std::string(200000, 'x');
            entities.push_back({{"id", "topic:" + name}, {"kind", "topic"}, {"name", name}});
        }
        doc["entities"] = std::move(entities);
        return SessionFile(doc.dump(), "repeated");
    }();
    return f;
}

const std::string kNamespace = "/" + std::string(69, 'n');

const SessionFile& deep_file() {
    static const SessionFile f = [] {
        nlohmann::json doc;
        doc["schema"] = "quorvelin.terminal-session/1";
        nlohmann::json entities = nlohmann::json::array();
        for (int i = 0; i < 100000; ++i) {
            const std::string name = kNamespace + "/" + std::to_string(i);
            entities.push_back({{"id", "topic:" + name}, {"kind", "topic"}, {"name", name}});
        }
        doc["entities"] = std::move(entities);
        return SessionFile(doc.dump(), "deep");
    }();
    return f;
}

const SessionFile& bound_file() {
    static const SessionFile f(qv::bench::session_at_the_bound(), "bound");
    return f;
}

double thread_cpu_ms() {
    struct timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double process_cpu_ms() {
    struct timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The loader's first model, waited for.
qv::SessionModel load_with(qv::SessionLoader& loader, benchmark::State& state) {
    loader.request(qv::CaptureSide::Current);
    for (;;) {
        if (auto loaded = loader.take()) {
            if (!*loaded) {
                state.SkipWithError(loaded->error().debug_text().c_str());
                return {};
            }
            return std::move(*loaded).value();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The loader's thread finishes what it makes after handing the model over.
void settle() { std::this_thread::sleep_for(std::chrono::seconds(6)); }

constexpr qv::term::Rect kArea{0, 0, 200, 60};
KeyEvent ch(char32_t c) { return KeyEvent{KeyCode::Char, c}; }

struct Screen {
    qv::term::Buffer previous{kArea}, current{kArea};
    std::string out;
    void frame(qv::TerminalApp& app) { qv::bench::frame(app, previous, current, out); }
};

// One key as the loop runs it, with its frame: the loop thread's processor time.
double key_ms(qv::TerminalApp& app, Screen& screen, const KeyEvent& key) {
    const double t0 = thread_cpu_ms();
    qv::run_event_work(app, [&] { return qv::handle_key(app, key); });
    screen.frame(app);
    return thread_cpu_ms() - t0;
}

// Keys pressed in rounds; "<name>_ms" is a key's mean, "slowest_ms" the slowest key.
struct NamedKey {
    std::string name;  // empty: not reported
    KeyEvent key;
    double ms = 0;
};
void key_rounds(benchmark::State& s, qv::TerminalApp& app, std::vector<NamedKey> keys) {
    Screen screen;
    screen.frame(app);
    double slowest = 0;
    std::size_t rounds = 0;
    for (auto _ : s) {
        for (NamedKey& k : keys) {
            const double ms = key_ms(app, screen, k.key);
            k.ms += ms;
            slowest = std::max(slowest, ms);
        }
        ++rounds;
    }
    for (const NamedKey& k : keys)
        if (!k.name.empty()) s.counters[k.name + "_ms"] = rounds ? k.ms / static_cast<double>(rounds) : 0.0;
    s.counters["slowest_ms"] = slowest;
}

// Range 0: once the loader is done; 1: at once after the load, as a user who types at once.
void BM_PaletteAfterSideSwitch(benchmark::State& s) {
    qv::SessionLoader loader(two_sides_file().path);
    qv::TerminalApp app(load_with(loader, s), std::nullopt);
    qv::apply_startup_selection(app);
    if (s.range(0) == 0) settle();
    const KeyEvent esc{KeyCode::Esc, 0};
    key_rounds(s, app,
               {{"", ch('b')}, {"", ch(':')}, {"after_b_char1", ch('/')}, {"after_b_char2", ch('b')}, {"", esc},
                {"", ch('b')}, {"", ch(':')}, {"after_bb_char1", ch('/')}, {"after_bb_char2", ch('e')}, {"", esc}});
    s.counters["MB"] = static_cast<double>(two_sides_file().bytes) / 1e6;
}

void BM_PaletteRepeatedNames(benchmark::State& s) {
    qv::SessionLoader loader(repeated_file().path);
    qv::TerminalApp app(load_with(loader, s), std::nullopt);
    qv::apply_startup_selection(app);
    settle();
    const KeyEvent back{KeyCode::Backspace, 0};
    key_rounds(s, app,
               {{"open", ch(':')}, {"x1", ch('x')}, {"x2", ch('x')}, {"back1", back}, {"back2", back},
                {"esc", KeyEvent{KeyCode::Esc, 0}}});
}

void BM_PaletteLongQuery(benchmark::State& s) {
    qv::SessionLoader loader(deep_file().path);
    qv::TerminalApp app(load_with(loader, s), std::nullopt);
    qv::apply_startup_selection(app);
    settle();
    const std::string query = kNamespace + "/99";  // 73 bytes, which 1,111 names begin with
    std::vector<NamedKey> keys{{"", ch(':')}};
    for (std::size_t i = 0; i < query.size(); ++i)
        keys.push_back({i == 63 ? "char64" : i == 64 ? "char65" : i + 1 == query.size() ? "char73" : "",
                        ch(static_cast<char32_t>(query[i]))});
    keys.push_back({"then_9", ch('9')});
    keys.push_back({"then_backspace", KeyEvent{KeyCode::Backspace, 0}});
    keys.push_back({"", KeyEvent{KeyCode::Esc, 0}});
    key_rounds(s, app, keys);
}

// The whole 73-character query's keys together, as one paste.
void BM_PaletteLongQueryPaste(benchmark::State& s) {
    qv::SessionLoader loader(deep_file().path);
    qv::TerminalApp app(load_with(loader, s), std::nullopt);
    qv::apply_startup_selection(app);
    settle();
    const std::string query = kNamespace + "/99";
    Screen screen;
    screen.frame(app);
    double total = 0;
    std::size_t rounds = 0;
    for (auto _ : s) {
        key_ms(app, screen, ch(':'));
        const double t0 = thread_cpu_ms();
        for (const char c : query) qv::run_event_work(app, [&] { return qv::handle_key(app, ch(static_cast<char32_t>(c))); });
        screen.frame(app);
        total += thread_cpu_ms() - t0;
        ++rounds;
        key_ms(app, screen, KeyEvent{KeyCode::Esc, 0});
    }
    s.counters["paste_ms"] = rounds ? total / static_cast<double>(rounds) : 0.0;
}

long status_kb(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "re");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// In a process of its own: the load requested, the model taken, the start-up selection and the
// first frame. Writes wall ms, process CPU ms, resident MB at the frame, then (once the loader is
// done) peak resident MB and peak address space MB.
void loaded_frame_child(int fd, const std::string& path) {
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    const double c0 = process_cpu_ms();
    qv::SessionLoader& loader = *new qv::SessionLoader(path);
    loader.request(qv::CaptureSide::Current);
    std::optional<qv::Result<qv::SessionModel>> loaded;
    while (!(loaded = loader.take())) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!*loaded) ::_exit(2);
    auto* app = new qv::TerminalApp(std::move(*loaded).value(), std::nullopt);
    qv::apply_startup_selection(*app);
    qv::term::Buffer buf(kArea);
    qv::render_frame(buf, *app, qv::draw_overlays);
    std::string out;
    qv::term::write_full(buf, out);
    const double wall = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    const double cpu = process_cpu_ms() - c0;
    const double rss = static_cast<double>(status_kb("VmRSS:")) / 1024.0;
    settle();
    const double hwm = static_cast<double>(status_kb("VmHWM:")) / 1024.0;
    const double vpeak = static_cast<double>(status_kb("VmPeak:")) / 1024.0;
    const double after = static_cast<double>(status_kb("VmRSS:")) / 1024.0;
    const double values[6] = {wall, cpu, rss, hwm, vpeak, after};
    [[maybe_unused]] ssize_t w = ::write(fd, values, sizeof values);
    ::_exit(0);
}

void BM_LoadedFrame(benchmark::State& s) {
    const std::string path = bound_file().path;
    double sums[6] = {0, 0, 0, 0, 0, 0};
    double most[6] = {0, 0, 0, 0, 0, 0};
    std::size_t runs = 0;
    for (auto _ : s) {
        int p[2];
        if (::pipe(p) != 0) {
            s.SkipWithError("pipe");
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            loaded_frame_child(p[1], path);
        }
        ::close(p[1]);
        double values[6] = {0, 0, 0, 0, 0, 0};
        const ssize_t n = ::read(p[0], values, sizeof values);
        ::close(p[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (n != static_cast<ssize_t>(sizeof values)) {
            s.SkipWithError("the child did not report");
            return;
        }
        s.SetIterationTime(values[0] / 1e3);
        for (int i = 0; i < 6; ++i) {
            sums[i] += values[i];
            most[i] = std::max(most[i], values[i]);
        }
        ++runs;
    }
    const char* names[6] = {"wall_ms", "cpu_ms", "rss_at_frame_MB", "peak_rss_MB", "peak_vm_MB", "rss_settled_MB"};
    for (int i = 0; i < 6; ++i) s.counters[names[i]] = runs ? sums[i] / static_cast<double>(runs) : 0.0;
    s.counters["peak_vm_most_MB"] = most[4];
}

}  // namespace

BENCHMARK(BM_PaletteAfterSideSwitch)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteAfterSideSwitch)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteRepeatedNames)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteLongQuery)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteLongQueryPaste)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadedFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
