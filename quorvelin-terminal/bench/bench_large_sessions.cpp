// Large sessions (sessions.hpp) of the shapes a real backend writes when much goes wrong
// and of a large graph:
//  - launch: 10,000 launch processes that each failed once and 10,000 child-failure log
//    lines (half of them name a listed process), about 2.7 MB;
//  - findings: 40,000 problem findings, about 23 MB;
//  - graph: 10,000 topics and 2,000 nodes with 20,000 edges and 1,000 TF frames, about 20 MB,
//    and the same with a measured and an expected rate for every topic;
//  - wide graph: 50,000 topics and 50,000 nodes with 50,000 edges, about 20 MB;
//  - the bound: topics and nodes, about 152,000 in all, filling 32 MiB, for the palette's keys
//    beside those on 20,000 topics;
//  - long name: 100 topics and one whose name is 8 MB long, about 17 MB, beside the same
//    session with that name one segment long.
// Sessions are loaded as the program's loader loads them (load_prepared_model).
// For each: load plus model build, the first frame from the file (load, model, start-up
// selection, a full 200x60 frame), a key with the frame that follows it: a view switch,
// a selection move and a filter keystroke, every key of a tour of all views right after a
// load and again once each view has been shown, and resident memory across eight reloads of
// the file with every view shown. Keys run without a request channel, but for the long name's,
// which run as the program's loop runs them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <time.h>
#include <unistd.h>

#include "app/event_loop.hpp"
#include "app/key_map.hpp"
#include "app/session_loader.hpp"
#include "app/session_sync.hpp"
#include "frame_diff.hpp"
#include "model/app_state.hpp"
#include "model/session.hpp"
#include "model/session_model.hpp"
#include "sessions.hpp"
#include "term/buffer.hpp"
#include "term/output.hpp"
#include "views/frame.hpp"
#include "texts/session_facts.hpp"
#include "views/overlay.hpp"
#include "views/palette.hpp"

namespace {

struct SessionFile {
    std::string bytes;
    std::string path;
    SessionFile(std::string b, const char* name) : bytes(std::move(b)) {
        path = "/tmp/qv-bench-" + std::string(name) + "-" + std::to_string(::getpid()) + ".json";
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~SessionFile() { std::remove(path.c_str()); }
};

const SessionFile& launch_file() {
    static const SessionFile f(qv::bench::launch_session(), "launch");
    return f;
}
const SessionFile& findings_file() {
    static const SessionFile f(qv::bench::findings_session(), "findings");
    return f;
}
const SessionFile& graph_file() {
    static const SessionFile f(qv::bench::topics_and_nodes_session(), "graph");
    return f;
}
const SessionFile& rates_file() {
    static const SessionFile f(qv::bench::topics_and_nodes_session(true), "rates");
    return f;
}
const SessionFile& wide_file() {
    static const SessionFile f(qv::bench::wide_graph_session(), "wide");
    return f;
}

const SessionFile& long_name_file(bool plain = false) {
    static const SessionFile f(qv::bench::long_name_session(), "long-name");
    static const SessionFile p(qv::bench::long_name_session(true), "plain-name");
    return plain ? p : f;
}

const SessionFile& bound_file() {
    static const SessionFile f(qv::bench::session_at_the_bound(), "bound");
    return f;
}

const SessionFile& hidden_names_file(int count) {
    static const SessionFile f20(qv::bench::hidden_name_rates_session(20000), "hidden-20k");
    static const SessionFile f60(qv::bench::hidden_name_rates_session(60000), "hidden-60k");
    return count == 20000 ? f20 : f60;
}

// The model as the program's loader hands it over.
qv::SessionModel load_model(const SessionFile& file, benchmark::State& state) {
    auto loaded = qv::load_prepared_model(file.path, qv::CaptureSide::Current);
    if (!loaded) {
        state.SkipWithError(loaded.error().debug_text().c_str());
        return {};
    }
    return std::move(loaded).value();
}

constexpr qv::term::Rect kArea{0, 0, 200, 60};

using qv::bench::frame;

qv::term::KeyEvent ch(char32_t c) { return qv::term::KeyEvent{qv::term::KeyCode::Char, c}; }

void load(benchmark::State& state, const SessionFile& file) {
    for (auto _ : state) {
        qv::SessionModel model = load_model(file, state);
        benchmark::DoNotOptimize(model);
    }
    state.counters["MB"] = static_cast<double>(file.bytes.size()) / 1e6;
}

// The whole start, with the load inside it timed apart: "load_share" is the load's part of
// the time to the first frame (the first frame costs 1 / load_share times the load).
void first_frame(benchmark::State& state, const SessionFile& file) {
    using clock = std::chrono::steady_clock;
    std::string out;
    clock::duration loading{}, total{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        qv::TerminalApp app(load_model(file, state), std::nullopt);
        const auto t1 = clock::now();
        qv::apply_startup_selection(app);
        qv::term::Buffer buf(kArea);
        qv::render_frame(buf, app, qv::draw_overlays);
        out.clear();
        qv::term::write_full(buf, out);
        benchmark::DoNotOptimize(out.data());
        const auto t2 = clock::now();
        loading += t1 - t0;
        total += t2 - t0;
    }
    state.counters["frame_over_load"] =
        loading.count() > 0 ? static_cast<double>(total.count()) / static_cast<double>(loading.count()) : 0.0;
}

// One key and the frame after it, per iteration; `keys` are pressed in turn.
void keys_with_frames(benchmark::State& state, const SessionFile& file, const std::vector<qv::term::KeyEvent>& setup,
                      const std::vector<qv::term::KeyEvent>& keys) {
    qv::TerminalApp app(load_model(file, state), std::nullopt);
    qv::apply_startup_selection(app);
    for (const auto& k : setup) qv::handle_key(app, k);
    qv::term::Buffer previous(kArea), current(kArea);
    std::string out;
    frame(app, previous, current, out);
    std::size_t i = 0;
    for (auto _ : state) {
        qv::handle_key(app, keys[i++ % keys.size()]);
        frame(app, previous, current, out);
    }
    state.counters["rows"] = static_cast<double>(app.rows.size());
}

// Health and Topics in turn.
void view_switch(benchmark::State& s, const SessionFile& f) { keys_with_frames(s, f, {}, {ch('3'), ch('1')}); }
// Down the Health list.
void selection_move(benchmark::State& s, const SessionFile& f) { keys_with_frames(s, f, {}, {ch('j')}); }
// A letter typed into the Health filter and taken back; the filter keeps most rows.
void filter_keystroke(benchmark::State& s, const SessionFile& f, char32_t first, char32_t second) {
    keys_with_frames(s, f, {ch('/'), ch(first)}, {ch(second), qv::term::KeyEvent{qv::term::KeyCode::Backspace, 0}});
}

// The slowest key of each kind on a tour of every view, right after a load ("first_*") and
// on the same tour again ("*" alone), in ms: in each view a switch to it, two row moves, a
// filter opened, two characters typed, one taken back, applied, a move in the filtered
// rows and the filter cleared. The iteration's time is its slowest key.
void key_tour(benchmark::State& state, const SessionFile& file) {
    using clock = std::chrono::steady_clock;
    using qv::term::KeyCode;
    using qv::term::KeyEvent;
    enum Kind { Switch, Move, Filter, Other, KindCount };
    struct Step {
        KeyEvent key;
        Kind kind;
    };
    std::vector<Step> tour;
    for (std::size_t v = 0; v < qv::kViewCount; ++v) {
        const KeyEvent down{KeyCode::Down, 0};
        tour.insert(tour.end(), {{ch(static_cast<char32_t>(qv::view_key_digit(static_cast<qv::ViewId>(v)))), Switch},
                                 {ch('j'), Move},
                                 {down, Move},
                                 {ch('/'), Filter},
                                 {ch('o'), Filter},
                                 {ch('b'), Filter},
                                 {KeyEvent{KeyCode::Backspace, 0}, Filter},
                                 {KeyEvent{KeyCode::Enter, 0}, Other},
                                 {ch('j'), Move},
                                 {KeyEvent{KeyCode::Esc, 0}, Filter}});
    }
    std::array<double, KindCount> first{}, again{};
    for (auto _ : state) {
        qv::TerminalApp app(load_model(file, state), std::nullopt);
        qv::apply_startup_selection(app);
        qv::term::Buffer previous(kArea), current(kArea);
        std::string out;
        frame(app, previous, current, out);
        double worst = 0;
        for (auto* slowest : {&first, &again}) {
            for (const Step& step : tour) {
                const auto t0 = clock::now();
                qv::handle_key(app, step.key);
                frame(app, previous, current, out);
                const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
                (*slowest)[step.kind] = std::max((*slowest)[step.kind], ms);
                worst = std::max(worst, ms);
            }
        }
        state.SetIterationTime(worst / 1e3);
    }
    state.counters["first_switch_ms"] = first[Switch];
    state.counters["first_move_ms"] = first[Move];
    state.counters["first_filter_ms"] = first[Filter];
    state.counters["switch_ms"] = again[Switch];
    state.counters["move_ms"] = again[Move];
    state.counters["filter_ms"] = again[Filter];
    state.counters["other_ms"] = std::max(first[Other], again[Other]);
}

std::size_t resident_bytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Resident memory after the first and the eighth reload, each reload followed by a frame of
// every view and ending in Health: a reload replaces the model whole, so the eighth must
// not hold more than the first ("eighth_over_first", goal at most 1.3).
void reload_memory(benchmark::State& state, const SessionFile& file) {
    double first = 0, eighth = 0;
    for (auto _ : state) {
        qv::TerminalApp app(load_model(file, state), std::nullopt);
        qv::apply_startup_selection(app);
        qv::term::Buffer previous(kArea), current(kArea);
        std::string out;
        for (int reload = 1; reload <= 8; ++reload) {
            if (!qv::reload_session(app, qv::load_prepared_model(file.path, app.model.side)))
                state.SkipWithError("reload refused");
            for (const char32_t key : {U'2', U'3', U'4', U'5', U'6', U'7', U'0', U'1'}) {
                qv::handle_key(app, ch(key));
                frame(app, previous, current, out);
            }
            if (reload == 1) first = static_cast<double>(resident_bytes());
            if (reload == 8) eighth = static_cast<double>(resident_bytes());
        }
    }
    state.counters["first_MB"] = first / 1e6;
    state.counters["eighth_MB"] = eighth / 1e6;
    state.counters["eighth_over_first"] = first > 0 ? eighth / first : 0.0;
}

void BM_LaunchLoad(benchmark::State& s) { load(s, launch_file()); }
void BM_LaunchFirstFrame(benchmark::State& s) { first_frame(s, launch_file()); }
void BM_LaunchViewSwitch(benchmark::State& s) { view_switch(s, launch_file()); }
void BM_LaunchSelectionMove(benchmark::State& s) { selection_move(s, launch_file()); }
void BM_LaunchFilterKeystroke(benchmark::State& s) { filter_keystroke(s, launch_file(), 'w', 'o'); }
void BM_LaunchReloadMemory(benchmark::State& s) { reload_memory(s, launch_file()); }
void BM_FindingsLoad(benchmark::State& s) { load(s, findings_file()); }
void BM_FindingsFirstFrame(benchmark::State& s) { first_frame(s, findings_file()); }
void BM_FindingsViewSwitch(benchmark::State& s) { view_switch(s, findings_file()); }
void BM_FindingsSelectionMove(benchmark::State& s) { selection_move(s, findings_file()); }
void BM_FindingsFilterKeystroke(benchmark::State& s) { filter_keystroke(s, findings_file(), 't', 'o'); }
void BM_FindingsReloadMemory(benchmark::State& s) { reload_memory(s, findings_file()); }
void BM_GraphLoad(benchmark::State& s) { load(s, graph_file()); }
void BM_GraphFirstFrame(benchmark::State& s) { first_frame(s, graph_file()); }
void BM_GraphViewSwitch(benchmark::State& s) { view_switch(s, graph_file()); }
void BM_GraphSelectionMove(benchmark::State& s) { selection_move(s, graph_file()); }
void BM_GraphFilterKeystroke(benchmark::State& s) { filter_keystroke(s, graph_file(), 't', 'o'); }
void BM_GraphReloadMemory(benchmark::State& s) { reload_memory(s, graph_file()); }
void BM_LaunchKeyTour(benchmark::State& s) { key_tour(s, launch_file()); }
void BM_FindingsKeyTour(benchmark::State& s) { key_tour(s, findings_file()); }
void BM_GraphKeyTour(benchmark::State& s) { key_tour(s, graph_file()); }
void BM_GraphWithRatesKeyTour(benchmark::State& s) { key_tour(s, rates_file()); }
void BM_WideGraphLoad(benchmark::State& s) { load(s, wide_file()); }
// Topics whose names hold a hidden character, each with its rate: a key at the end of the
// Topics list, and a filter keystroke there, cost what they cost on plain names.
void BM_HiddenNameRatesRowMove(benchmark::State& s) {
    const auto count = static_cast<int>(s.range(0));
    std::vector<qv::term::KeyEvent> to_end{ch('3')};
    to_end.push_back(qv::term::KeyEvent{qv::term::KeyCode::End, 0});
    keys_with_frames(s, hidden_names_file(count), to_end, {ch('k'), ch('j')});
}
void BM_HiddenNameRatesFilterKeystroke(benchmark::State& s) {
    keys_with_frames(s, hidden_names_file(static_cast<int>(s.range(0))), {ch('3'), ch('/'), ch('9')},
                     {ch('9'), qv::term::KeyEvent{qv::term::KeyCode::Backspace, 0}});
}
void BM_WideGraphKeyTour(benchmark::State& s) { key_tour(s, wide_file()); }
// The filter keys in Topics beside a topic with an 8 MB name, the selection on the first row
// or on that topic (range 0 or 50 rows down): each key in turn, with "<key>_ms" its mean time.
// Arguments: the selection's row (0, or 50: the long topic) and the session (0: the 8 MB
// name, 1: the plain one of the same shape). Each key runs as the program's loop runs it (its
// state kept to be put back should it fail), with a request channel, then the frame after it.
void BM_LongNameFilterKeys(benchmark::State& s) {
    using qv::term::KeyCode;
    using qv::term::KeyEvent;
    using clock = std::chrono::steady_clock;
    const std::string channel = "/tmp/qv-bench-long-name-requests-" + std::to_string(::getpid()) + ".jsonl";
    qv::TerminalApp app(load_model(long_name_file(s.range(1) != 0), s), channel);
    qv::apply_startup_selection(app);
    qv::handle_key(app, ch('3'));
    for (std::int64_t i = 0; i < s.range(0); ++i) qv::handle_key(app, ch('j'));
    struct Key {
        const char* name;
        KeyEvent key;
        double ms = 0;
    };
    std::array<Key, 4> keys{{{"slash", ch('/')},
                             {"x", ch('x')},
                             {"backspace", KeyEvent{KeyCode::Backspace, 0}},
                             {"esc", KeyEvent{KeyCode::Esc, 0}}}};
    qv::term::Buffer previous(kArea), current(kArea);
    std::string out;
    frame(app, previous, current, out);
    std::size_t i = 0, rounds = 0;
    for (auto _ : s) {
        Key& k = keys[i++ % keys.size()];
        const auto t0 = clock::now();
        qv::run_event_work(app, [&] { return qv::handle_key(app, k.key); });
        frame(app, previous, current, out);
        k.ms += std::chrono::duration<double, std::milli>(clock::now() - t0).count();
        if (i % keys.size() == 0) ++rounds;
    }
    for (const Key& k : keys) s.counters[std::string(k.name) + "_ms"] = rounds ? k.ms / static_cast<double>(rounds) : 0.0;
    std::remove(channel.c_str());
}

// The processor time of the calling thread: what a key costs the loop, whatever else runs.
double thread_cpu_ms() {
    struct timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The command palette's keys on a session at the size bound (range 0: 152,000 topics and
// nodes, 32 MiB) and on 20,000 topics (range 1): ":" opens it, a query is typed character by
// character, taken back with Backspace to nothing and Esc closes it. Each key runs as the loop
// runs it, with the frame after it; "<key>_ms" is its mean processor time, "slowest_ms" the
// slowest key of all rounds.
void BM_PaletteKeys(benchmark::State& s) {
    using qv::term::KeyCode;
    using qv::term::KeyEvent;
    const bool bound = s.range(0) == 0;
    const SessionFile& file = bound ? bound_file() : hidden_names_file(20000);
    qv::TerminalApp app(load_model(file, s), std::nullopt);
    // The indexes the loader's thread makes after the frame, made here before the keys.
    const qv::PaletteSource source = qv::palette_source(app.model);
    while (qv::make_palette_step(source, *app.model.palette, app.model.side)) {
    }
    qv::apply_startup_selection(app);
    const std::string query = bound ? "/e_11" : "/robot";
    struct Key {
        std::string name;
        KeyEvent key;
        double ms = 0;
    };
    std::vector<Key> keys{{"open", ch(':')}};
    for (std::size_t i = 0; i < query.size(); ++i)
        keys.push_back({"char" + std::to_string(i + 1), ch(static_cast<char32_t>(query[i]))});
    for (std::size_t i = query.size(); i > 0; --i)
        keys.push_back({"backspace_to" + std::to_string(i - 1), KeyEvent{KeyCode::Backspace, 0}});
    keys.push_back({"esc", KeyEvent{KeyCode::Esc, 0}});
    qv::term::Buffer previous(kArea), current(kArea);
    std::string out;
    frame(app, previous, current, out);
    std::size_t i = 0, rounds = 0;
    double slowest = 0;
    for (auto _ : s) {
        Key& k = keys[i++ % keys.size()];
        const double t0 = thread_cpu_ms();
        qv::run_event_work(app, [&] { return qv::handle_key(app, k.key); });
        frame(app, previous, current, out);
        const double ms = thread_cpu_ms() - t0;
        k.ms += ms;
        slowest = std::max(slowest, ms);
        if (i % keys.size() == 0) ++rounds;
    }
    for (const Key& k : keys) s.counters[k.name + "_ms"] = rounds ? k.ms / static_cast<double>(rounds) : 0.0;
    s.counters["slowest_ms"] = slowest;
    s.counters["candidates"] = static_cast<double>(app.model.palette->side(app.model.side).candidates->candidates.size());
    s.counters["MB"] = static_cast<double>(file.bytes.size()) / 1e6;
}

// The load at the bound as the loader makes it before it hands the model over (the palette's
// candidates included), and what it makes for the palette after: the candidates of a side
// and their index, on the loaded model.
void BM_BoundLoad(benchmark::State& s) { load(s, bound_file()); }
void BM_PaletteIndexBuild(benchmark::State& s) {
    qv::TerminalApp app(load_model(s.range(0) == 0 ? bound_file() : hidden_names_file(20000), s), std::nullopt);
    const qv::PaletteSource source = qv::palette_source(app.model);
    for (auto _ : s) {
        const qv::PaletteSideCandidates candidates = qv::make_palette_candidates(source, app.model.side);
        benchmark::DoNotOptimize(qv::PaletteIndex(candidates.candidates));
    }
}
void BM_PaletteCandidatesBuild(benchmark::State& s) {
    qv::TerminalApp app(load_model(s.range(0) == 0 ? bound_file() : hidden_names_file(20000), s), std::nullopt);
    const qv::PaletteSource source = qv::palette_source(app.model);
    for (auto _ : s) benchmark::DoNotOptimize(qv::make_palette_candidates(source, app.model.side));
}

BENCHMARK(BM_LaunchLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchViewSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchSelectionMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchFilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindingsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindingsFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindingsViewSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindingsSelectionMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindingsFilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphViewSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphSelectionMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphFilterKeystroke)->Unit(benchmark::kMillisecond);
// A few loads each: the counters are the slowest key over all of them.
BENCHMARK(BM_LaunchKeyTour)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindingsKeyTour)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphKeyTour)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphWithRatesKeyTour)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideGraphLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenNameRatesRowMove)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenNameRatesFilterKeystroke)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongNameFilterKeys)
    ->ArgsProduct({{0, 50}, {0, 1}})
    ->ArgNames({"row", "plain"})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideGraphKeyTour)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// Ten rounds of the palette's keys on each session.
BENCHMARK(BM_PaletteKeys)->Arg(0)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteKeys)->Arg(1)->Iterations(140)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundLoad)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteIndexBuild)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteCandidatesBuild)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
// Once each, and last: what earlier runs left on the heap is part of both figures alike.
BENCHMARK(BM_LaunchReloadMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindingsReloadMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphReloadMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
