// Loading a large session and building its model, against the bare JSON parse of the
// same bytes: 10,000 topics, 2,000 nodes, 20,000 edges and 1,000 TF frames, about 20 MiB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "model/session.hpp"
#include "model/session_model.hpp"

namespace {

using json = nlohmann::json;

std::string make_large_session() {
    json doc;
    doc["schema"] = "quorvelin.terminal-session/1";
    json entities = json::array();
    const std::string note(1000, 'n');
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "/robot/sensors/topic_" + std::to_string(i);
        entities.push_back({{"id", "topic:" + name},
                            {"kind", "topic"},
                            {"name", name},
                            {"details", {{"publisher_count", 1}, {"subscriber_count", 1}, {"type", "sensor_msgs/msg/LaserScan"}}},
                            {"project_mapping", {{"package", "robot_sensors"}, {"path", "/ws/src/robot_sensors/launch/sensors.launch.py"}}},
                            {"note", note}});
    }
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "/robot/node_" + std::to_string(i);
        entities.push_back({{"id", "node:" + name},
                            {"kind", "node"},
                            {"name", name},
                            {"details", {{"listed", true}, {"namespace", "/robot"}}},
                            {"note", note}});
    }
    doc["entities"] = std::move(entities);
    json edges = json::array();
    for (int i = 0; i < 20000; ++i) {
        edges.push_back({{"node", "/robot/node_" + std::to_string(i % 2000)},
                         {"topic", "/robot/sensors/topic_" + std::to_string(i % 10000)},
                         {"direction", i % 2 == 0 ? "pub" : "sub"},
                         {"type", "sensor_msgs/msg/LaserScan"},
                         {"qos", {{"reliability", "best_effort"}, {"durability", "volatile"}, {"depth", 10},
                                  {"history", "keep_last"}, {"liveliness", "automatic"}, {"deadline_s", 0.1}}}});
    }
    json frames = json::array();
    json tf_edges = json::array();
    for (int i = 0; i < 1000; ++i) {
        frames.push_back("frame_" + std::to_string(i));
        if (i > 0) {
            tf_edges.push_back({{"parent", "frame_" + std::to_string((i - 1) / 3)},
                                {"child", "frame_" + std::to_string(i)},
                                {"rate_hz", 20.0},
                                {"static", i % 2 == 0}});
        }
    }
    doc["current"] = {{"graph", {{"generated_at", 1767322800}, {"edges", std::move(edges)}}},
                      {"tf", {{"frames", std::move(frames)}, {"edges", std::move(tf_edges)}}}};
    return doc.dump();
}

const std::string& session_bytes() {
    static const std::string bytes = make_large_session();
    return bytes;
}

const std::string& session_path() {
    static const std::string path = [] {
        std::string p = "/tmp/qv-bench-session-" + std::to_string(::getpid()) + ".json";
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
        auto loaded = qv::session_from_bytes(bytes);
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_SessionFromBytes)->Unit(benchmark::kMillisecond);

void BM_BuildModelOnly(benchmark::State& state) {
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
    std::remove(session_path().c_str());
    return 0;
}
