// One frame of a large session at 200x60: the whole render plus the bytes of the flush.
// 10,000 topics, 2,000 nodes, 20,000 edges, 1,000 TF frames and 500 findings.
#include <benchmark/benchmark.h>

#include <string>

#include "model/app_state.hpp"
#include "model/session_model.hpp"
#include "term/buffer.hpp"
#include "term/output.hpp"
#include "views/frame.hpp"
#include "app/list_models.hpp"

namespace {

using json = nlohmann::json;

// Builds the session as JSON in memory, so no file reading or parsing is part of these benchmarks.
// Names are made from the loop index, so every run gets the same session.
json make_large_session() {
    json doc;
    doc["schema"] = "quorvelin.terminal-session/1";
    doc["mode"] = "live";
    // The doubled braces matter: a list of pairs becomes a JSON object, while {"state", "running"}
    // alone would become an array of two strings.
    doc["runtime"] = {{"status", "Capture ready"}, {"updated_at", "2026-01-02T03:04:05Z"},
                      {"distribution", "demo"}, {"domain_id", 0}, {"launch", {{"state", "running"}}}};
    json entities = json::array();
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "/robot/sensors/topic_" + std::to_string(i);
        // The id is the kind, a colon and the name. Findings point at topics by this id, while
        // edges use the bare name. The subscriber count cycles through 0, 1 and 2.
        entities.push_back({{"id", "topic:" + name}, {"kind", "topic"}, {"name", name},
                            {"details", {{"publisher_count", 1}, {"subscriber_count", i % 3}}}});
    }
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "/robot/node_" + std::to_string(i);
        entities.push_back({{"id", "node:" + name}, {"kind", "node"}, {"name", name}, {"details", {{"listed", true}}}});
    }
    doc["entities"] = std::move(entities);
    json findings = json::array();
    for (int i = 0; i < 500; ++i) {
        // Targets are seven topics apart: finding 499 points at topic_3493, below 10,000, so each
        // target is a listed topic.
        findings.push_back({{"id", "problem:f" + std::to_string(i)},
                            {"severity", i % 2 ? "warning" : "error"},
                            {"title", "Finding number " + std::to_string(i) + " on a topic of the robot"},
                            {"target", "topic:/robot/sensors/topic_" + std::to_string(i * 7)}});
    }
    doc["problems"] = {{"status", "complete"}, {"findings", std::move(findings)}};
    json edges = json::array();
    for (int i = 0; i < 20000; ++i) {
        // Edge 2001 links node_1 to topic_2001 as "sub". Since 2,000 is even, even-numbered nodes
        // only publish and odd ones only subscribe.
        edges.push_back({{"node", "/robot/node_" + std::to_string(i % 2000)},
                         {"topic", "/robot/sensors/topic_" + std::to_string(i % 10000)},
                         {"direction", i % 2 == 0 ? "pub" : "sub"}});
    }
    json frames = json::array();
    json tf_edges = json::array();
    for (int i = 0; i < 1000; ++i) {
        frames.push_back("frame_" + std::to_string(i));
        // Frame 0 is the root and gets no edge. Each parent has up to three children: frames 1 to
        // 3 hang under 0, frame 4 under 1. A parent's number is lower than its child's, so the
        // tree has no cycle.
        if (i > 0)
            tf_edges.push_back({{"parent", "frame_" + std::to_string((i - 1) / 3)},
                                {"child", "frame_" + std::to_string(i)}, {"rate_hz", 20.0}, {"static", i % 2 == 0}});
    }
    // The arrays are moved in to spare a copy, so they must not be read after this.
    doc["current"] = {{"label", "large capture"},
                      {"graph", {{"edges", std::move(edges)}}},
                      {"tf", {{"frames", std::move(frames)}, {"edges", std::move(tf_edges)}}}};
    return doc;
}

qv::TerminalApp& large_app() {
    // Built on the first call and shared by every benchmark in the process, so view, colour mode
    // and selection carry over from one to the next.
    static qv::TerminalApp app(qv::build_entity_model(make_large_session()), std::nullopt);
    return app;
}

// Renders and flushes one frame per iteration, moving the selection so every frame differs.
void frame_in_view(benchmark::State& state, qv::ViewId view, bool truecolor) {
    qv::TerminalApp& app = large_app();
    app.view = view;
    app.truecolor = truecolor;
    app.selected = 5000;
    // Called after the view is chosen and outside the timed loop.
    qv::build_list_models(app);
    const qv::term::Rect area{0, 0, 200, 60};
    qv::term::Buffer previous(area), current(area);
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        // The empty check avoids a modulo by zero. With 2,000 rows the first selection is 5000 %
        // 2000 = 1000, then 1001, wrapping at the end.
        app.selected = app.rows.empty() ? 0 : (5000 + i++) % app.rows.size();
        current.reset();
        qv::render_frame(current, app);
        out.clear();
        qv::term::write_diff(previous, current, out);
        // The frame just drawn becomes the base of the next diff. The other buffer still holds an
        // older frame, hence the reset before each render.
        std::swap(previous, current);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = static_cast<double>(app.rows.size());
}

void BM_FrameTopics(benchmark::State& s) { frame_in_view(s, qv::ViewId::Topics, true); }
// Differs from BM_FrameTopics only in the colour flag, so the two can be compared directly.
void BM_FrameTopics256(benchmark::State& s) { frame_in_view(s, qv::ViewId::Topics, false); }
void BM_FrameHealth(benchmark::State& s) { frame_in_view(s, qv::ViewId::Health, true); }
void BM_FrameNodes(benchmark::State& s) { frame_in_view(s, qv::ViewId::Nodes, true); }
void BM_FrameTF(benchmark::State& s) { frame_in_view(s, qv::ViewId::TF, true); }

// The first frame: every cell written.
void BM_FullFlush(benchmark::State& state) {
    qv::TerminalApp& app = large_app();
    app.view = qv::ViewId::Topics;
    qv::build_list_models(app);
    // One buffer is enough, as write_full takes no previous frame.
    qv::term::Buffer buf(qv::term::Rect{0, 0, 200, 60});
    std::string out;
    for (auto _ : state) {
        buf.reset();
        qv::render_frame(buf, app);
        out.clear();
        qv::term::write_full(buf, out);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_FrameTopics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTopics256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameHealth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFlush)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
