// The command palette where its search costs the most, each session loaded by the program's
// loader (SessionLoader) on its own thread, as the program loads it:
//  - two sides at the size bound: a current and a baseline capture, each of half the 32 MiB in
//    topics and nodes; the palette's first character after `b` and after `b` `b`;
//  - 12 topics "/bigNN_" and 200,000 "x", 4.8 MB: `:` `x` `x` Backspace Backspace Esc;
//  - 100,000 topics "/N" under one namespace of 70 bytes: a 73-character query (which the
//    names from 99 on begin with) typed into the palette key by key, and as one paste, and a
//    key after it;
//  - `b` and `b` `b` on the two sides at the bound and on a current side of nearly the bound
//    beside a small baseline; and the palette's keys on the latter under an address-space limit;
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
#include <sys/resource.h>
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
#include "views/palette.hpp"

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

// Topics and nodes of one capture side named "/{prefix}_N", as many as fill `bytes` of entities;
// N counts from 1000000, or from 00000 when `padded`.
std::string side_entities(const std::string& prefix, std::size_t bytes, bool padded = false) {
    std::string out = "[";
    for (std::size_t i = 0;; ++i) {
        const std::string kind = i % 2 == 0 ? "topic" : "node";
        std::string number = std::to_string(padded ? i : 1000000 + i);
        if (padded && number.size() < 5) number.insert(0, 5 - number.size(), '0');
        const std::string name = "/" + prefix + "_" + number;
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

// A current side of nearly the whole 32 MiB ("/robot/sensors/topic_00000" on) beside a small
// baseline.
const SessionFile& one_side_large_file() {
    static const SessionFile f(R"({"schema":"quorvelin.terminal-session/1","current":{},"baseline":{},"entities":)" +
                                   side_entities("robot/sensors/topic", 33000000, true) + R"(,"baseline_entities":)" +
                                   side_entities("b", 500000) + "}",
                               "one-side-large");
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

// `b` and `b` again with the frame after each, in Health and in Topics, once the loader is done:
// range 0 the two sides at the bound, 1 the large current side beside the small baseline. A row
// move after each pair shows that the keys after them answer in order.
void BM_SideSwitch(benchmark::State& s) {
    const SessionFile& file = s.range(0) == 0 ? two_sides_file() : one_side_large_file();
    qv::SessionLoader loader(file.path);
    qv::TerminalApp app(load_with(loader, s), std::nullopt);
    qv::apply_startup_selection(app);
    std::this_thread::sleep_for(std::chrono::seconds(12));
    key_rounds(s, app,
               {{"health_b", ch('b')}, {"health_bb", ch('b')}, {"health_move", ch('j')}, {"", ch('3')},
                {"topics_b", ch('b')}, {"topics_bb", ch('b')}, {"topics_move", ch('j')}, {"", ch('1')}});
    s.counters["MB"] = static_cast<double>(file.bytes) / 1e6;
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

// Runs `child` (given the pipe's writing end; it never returns) in a process of its own and reads
// the `N` values it writes; false (the benchmark skipped) when it wrote none.
template <std::size_t N, class Child>
bool child_values(benchmark::State& s, Child&& child, double (&values)[N]) {
    int p[2];
    if (::pipe(p) != 0) {
        s.SkipWithError("pipe");
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        child(p[1]);
    }
    ::close(p[1]);
    const ssize_t n = ::read(p[0], values, sizeof values);
    ::close(p[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (n == static_cast<ssize_t>(sizeof values)) return true;
    s.SkipWithError("the child did not report");
    return false;
}

// Range 0: the session at the bound; 1: its two sides; 2: the large current side and the small
// baseline.
void BM_LoadedFrame(benchmark::State& s) {
    const std::string path =
        (s.range(0) == 0 ? bound_file() : s.range(0) == 1 ? two_sides_file() : one_side_large_file()).path;
    double sums[6] = {0, 0, 0, 0, 0, 0};
    double most[6] = {0, 0, 0, 0, 0, 0};
    std::size_t runs = 0;
    for (auto _ : s) {
        double values[6] = {0, 0, 0, 0, 0, 0};
        if (!child_values(s, [&](int fd) { loaded_frame_child(fd, path); }, values)) return;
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

// In a process of its own under an address-space limit (range: the MiB it may take beyond what
// it holds before the load): the large current side beside the small
// baseline loaded, then (once the loader is done) the palette opened and "se", Backspaces and
// "topic_00012" typed, then Esc, `b` and `b`. Writes whether the load was refused, then the palette
// keys refused, the slowest palette key's thread CPU ms, the resident MB after the load, the
// entries of the last query, the two `b` keys' ms, how the palette searched and the limit.
void palette_under_limit_child(int fd, const std::string& path, std::size_t room) {
    // The limit beyond what this process holds already (the benchmark's own heap, which differs
    // from run to run), so that a limit means the same in every run and in either build.
    const std::size_t limit = static_cast<std::size_t>(status_kb("VmSize:")) * 1024 + room;
    struct rlimit as {limit, limit};
    if (::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(3);
    double values[9] = {1, 0, 0, 0, 0, 0, 0, 0, static_cast<double>(limit >> 20)};
    qv::SessionLoader& loader = *new qv::SessionLoader(path);
    loader.request(qv::CaptureSide::Current);
    std::optional<qv::Result<qv::SessionModel>> loaded;
    while (!(loaded = loader.take())) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (*loaded) {
        values[0] = 0;
        auto* app = new qv::TerminalApp(std::move(*loaded).value(), std::nullopt);
        qv::apply_startup_selection(*app);
        values[3] = static_cast<double>(status_kb("VmRSS:")) / 1024.0;
        settle();
        auto* screen = new Screen;
        screen->frame(*app);
        const std::string typed = std::string(":se") + "\x7f\x7f" + "topic_00012";
        for (const char c : typed) {
            const KeyEvent key = c == '\x7f' ? KeyEvent{KeyCode::Backspace, 0} : ch(static_cast<char32_t>(c));
            app->notice.clear();
            const double ms = key_ms(*app, *screen, key);
            if (c != ':' && app->notice.starts_with("Key refused")) values[1] += 1;
            values[2] = std::max(values[2], ms);
        }
        if (const qv::CommandPalette* palette = app->screen.palette())
            values[4] = static_cast<double>(qv::palette_entries(*app, palette->query).size());
        // How the side was searched: 0 the model candidate by candidate, 1 the candidates' scan,
        // 2 their index.
        const qv::PaletteSide searched = app->model.palette->side(app->model.side);
        values[7] = searched.index ? 2 : searched.candidates ? 1 : 0;
        key_ms(*app, *screen, KeyEvent{KeyCode::Esc, 0});
        values[5] = key_ms(*app, *screen, ch('b'));
        values[6] = key_ms(*app, *screen, ch('b'));
    }
    [[maybe_unused]] ssize_t w = ::write(fd, values, sizeof values);
    ::_exit(0);
}

void BM_PaletteUnderLimit(benchmark::State& s) {
    const std::string path = one_side_large_file().path;
    const std::size_t room = static_cast<std::size_t>(s.range(0)) << 20;
    double values[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (auto _ : s)
        if (!child_values(s, [&](int fd) { palette_under_limit_child(fd, path, room); }, values)) return;
    const char* names[9] = {"load_refused", "keys_refused", "slowest_key_ms", "rss_loaded_MB", "entries",
                            "b_ms",         "bb_ms",        "searched_by",    "limit_MB"};
    for (int i = 0; i < 9; ++i) s.counters[names[i]] = values[i];
}

}  // namespace

BENCHMARK(BM_SideSwitch)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteUnderLimit)->DenseRange(480, 640, 20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteAfterSideSwitch)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteAfterSideSwitch)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteRepeatedNames)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteLongQuery)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteLongQueryPaste)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadedFrame)->DenseRange(0, 2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
