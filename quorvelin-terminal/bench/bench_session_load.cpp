// Loading a large session and building its model, against the bare JSON parse of the
// same bytes: 10,000 topics, 2,000 nodes, 20,000 edges and 1,000 TF frames, about 20 MiB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "model/session.hpp"
#include "model/session_model.hpp"
#include "sessions.hpp"

namespace {

using json = nlohmann::json;

// The text is generated on the first call and kept until the process ends, so the returned
// reference stays valid. Benchmarks fetch it, directly or through session_path(), before their
// timed loop; otherwise the first iteration would also pay for generating about 20 MiB.
const std::string& session_bytes() {
    static const std::string bytes = qv::bench::topics_and_nodes_session();
    return bytes;
}

const std::string& session_path() {
    static const std::string path = [] {
        std::string p = "/tmp/qv-bench-session-" + std::to_string(::getpid()) + ".json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anyone can open the path. The process id in the name keeps two benchmark runs at
        // once from writing the same file.
        std::ofstream(p, std::ios::binary) << session_bytes();
        return p;
    }();
    return path;
}

void BM_JsonParse(benchmark::State& state) {
    const std::string& bytes = session_bytes();
    for (auto _ : state) {
        json doc = json::parse(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

void BM_LoadSessionAndBuildModel(benchmark::State& state) {
    const std::string& path = session_path();
    for (auto _ : state) {
        auto loaded = qv::load_session(path);
        // A failed load ends the benchmark with its error text, because value() below needs a
        // loaded session.
        if (!loaded) {
            state.SkipWithError(loaded.error().debug_text().c_str());
            break;
        }
        qv::SessionModel model = qv::build_entity_model(std::move(loaded).value());
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * session_bytes().size()));
}
BENCHMARK(BM_LoadSessionAndBuildModel)->Unit(benchmark::kMillisecond);

void BM_LoadSessionOnly(benchmark::State& state) {
    const std::string& path = session_path();
    for (auto _ : state) {
        auto loaded = qv::load_session(path);
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadSessionOnly)->Unit(benchmark::kMillisecond);

void BM_SessionFromBytes(benchmark::State& state) {
    const std::string& bytes = session_bytes();
    for (auto _ : state) {
        // Takes the bytes from memory, so the gap to BM_LoadSessionOnly shows what going through
        // the file costs.
        auto loaded = qv::session_from_bytes(bytes);
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_SessionFromBytes)->Unit(benchmark::kMillisecond);

void BM_BuildModelOnly(benchmark::State& state) {
    // Parsed once outside the loop and const, so each iteration builds from the same unchanged
    // document and parsing is not timed.
    const json doc = json::parse(session_bytes());
    for (auto _ : state) {
        qv::SessionModel model = qv::build_entity_model(doc);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_BuildModelOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the last benchmark, since those that load by path share this one file.
    std::remove(session_path().c_str());
    return 0;
}
