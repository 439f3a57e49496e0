// Our strict reader against nlohmann's own parser on representative service answers.
#include <cmath>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "protocol/json_reader.hpp"
#include "protocol/number_text.hpp"

namespace {

using lw::num::append_fixed;
using lw::num::append_float;
using lw::num::append_uint;

// A list_jobs answer of just under 64 KiB: an envelope around a page of job summaries.
std::string job_page() {
    std::string s = R"({"ok":true,"request_id":"lw-7f3a9c21","protocol":1,"result":{"jobs":[)";
    // No end condition here: the size check at the bottom of the loop ends it.
    for (unsigned i = 0;; ++i) {
        // The comma belongs to the job it precedes, so it counts towards the size check and none
        // is left dangling when a job is dropped.
        std::string job = i ? "," : "";
        job += R"({"id":"job-2026-12-15-)";
        append_uint(job, 100000 + i);
        job += R"(","kind":")";
        // Kinds repeat every 3 jobs and states every 4, so a pairing comes back after 12 jobs: i =
        // 5 is a running simulation_prepare.
        job += (i % 3 == 0) ? "canonical_gate" : (i % 3 == 1 ? "focused_check" : "simulation_prepare");
        job += R"(","state":")";
        job += (i % 4 == 0) ? "succeeded" : (i % 4 == 1 ? "running" : (i % 4 == 2 ? "queued" : "failed"));
        job += R"(","created_at":"2026-12-15T04:)";
        // Stays within 10 to 59, so the minutes always have two digits without padding.
        append_uint(job, 10 + i % 50);
        job += R"(:07.123Z","updated_at":"2026-12-15T05:00:00Z","queue_position":)";
        append_uint(job, i % 7);
        job += R"(,"elapsed_s":)";
        append_float(job, 0.37 * i + 0.125);
        job += R"(,"candidate_id":"cand-)";
        append_uint(job, 4000 + i);
        job += R"(","summary":"Run \"gate\" on workspace \u00e9t\u00e9 \u2014 step )";
        append_uint(job, i);
        job += R"( of 12","retryable":)";
        job += (i % 2) ? "true" : "false";
        job += R"(,"result":null,"labels":["nightly","ci","arm64"]})";
        // Tested before the append: a job that would pass the limit is dropped whole, and the
        // closing text below still completes a well-formed document.
        if (s.size() + job.size() + 40 > 65536) break;
        s += job;
    }
    s += R"(],"next_cursor":"c-000912"},"error":null})";
    return s;
}

// A scene_frame answer: pose, a 360-point scan and a few reasons.
std::string scene_frame() {
    std::string s =
        R"({"ok":true,"request_id":"lw-00000042","protocol":1,"result":{"t_s":12.345678901,)"
        R"("robot_pose":{"frame":"map","x":1.2345678901234,"y":-3.4567890123,"yaw":0.78539816339,"t_s":12.3401,"source":"tf"},)"
        R"("scan":{"frame":"base_scan","t_s":12.3399,"angle_min":-3.14159265358979,"angle_max":3.12413936106985,)"
        R"("angle_increment":0.0174532925199433,"range_min":0.12,"range_max":12.0,"count":360,"valid":351,"points":[)";
    for (int i = 0; i < 360; ++i) {
        if (i) s += ',';
        // One-degree steps from -π, in radians; i = 359 gives about 3.124, the angle_max stated in
        // the header.
        const double a = -3.14159265358979 + i * 0.0174532925199433;
        // A sawtooth of 17 steps plus a slow drift, so the coordinates are long fractions that
        // vary from point to point: i = 18 gives 2 + 0.0441 + 0.0022, about 2.046.
        const double r = 2.0 + 0.75 * (i % 17) / 17.0 + 0.000123 * i;
        s += '[';
        append_float(s, r * std::cos(a));
        s += ',';
        append_float(s, r * std::sin(a));
        s += ']';
    }
    s += R"(]},"reasons":["scan older than pose by 0.0002 s","9 ranges out of bounds"]},"error":null})";
    return s;
}

// Many documents nested to the deepest legal depth, objects and arrays in turn.
std::string deep_document() {
    std::string s = "[";
    for (int doc = 0; doc < 40; ++doc) {
        if (doc) s += ',';
        // the outer array is depth 0, each document starts at depth 1
        for (int d = 1; d < lw::max_json_depth; ++d) {
            // Odd depths open an object and even depths an array, each left open at the place
            // where the next level goes: d = 1 writes {"level":1,"name":"n1","next": and d = 2
            // writes [1.0, after it.
            if (d % 2) {
                s += R"({"level":)";
                append_uint(s, static_cast<unsigned>(d));
                s += R"(,"name":"n)";
                append_uint(s, static_cast<unsigned>(d));
                s += R"(","next":)";
            } else {
                s += R"([)";
                append_fixed(s, d * 0.5, 1);
                s += ",";
            }
        }
        s += "-1";  // depth 24, the deepest legal value
        // Closes from the innermost level outwards; the parity test must match the one that opened
        // the levels, or the brackets would not pair up.
        for (int d = lw::max_json_depth - 1; d >= 1; --d) s += (d % 2) ? "}" : "]";
    }
    s += "]";
    return s;
}

// The text is made by the caller, so only the parse and the release of its result are timed.
void run_ours(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto r = lw::read_json_body(text);
        // A text the reader refuses is reported as an error, so a quick refusal cannot pass for a
        // fast parse. The current iteration still finishes.
        if (!r) state.SkipWithError(r.error().text.c_str());
        benchmark::DoNotOptimize(r);
    }
    // Adds a bytes-per-second figure, which lets texts of different lengths be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void run_nlohmann(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // Needs no result check, since parse throws on malformed text. ordered_json keeps object
        // keys in the order they were inserted.
        auto v = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Built on the first call and kept: the library may call a benchmark function several times, and
// both parsers must read the same string.
const std::string& job_page_text() {
    static const std::string t = job_page();
    return t;
}
const std::string& scene_frame_text() {
    static const std::string t = scene_frame();
    return t;
}
const std::string& deep_text() {
    static const std::string t = deep_document();
    return t;
}

void BM_JobPage_Ours(benchmark::State& s) { run_ours(s, job_page_text()); }
void BM_JobPage_Nlohmann(benchmark::State& s) { run_nlohmann(s, job_page_text()); }
void BM_SceneFrame_Ours(benchmark::State& s) { run_ours(s, scene_frame_text()); }
void BM_SceneFrame_Nlohmann(benchmark::State& s) { run_nlohmann(s, scene_frame_text()); }
void BM_DeepDocument_Ours(benchmark::State& s) { run_ours(s, deep_text()); }
void BM_DeepDocument_Nlohmann(benchmark::State& s) { run_nlohmann(s, deep_text()); }

// Registered in pairs, so the two parsers' results for one text are listed next to each other.
BENCHMARK(BM_JobPage_Ours);
BENCHMARK(BM_JobPage_Nlohmann);
BENCHMARK(BM_SceneFrame_Ours);
BENCHMARK(BM_SceneFrame_Nlohmann);
BENCHMARK(BM_DeepDocument_Ours);
BENCHMARK(BM_DeepDocument_Nlohmann);

}  // namespace

BENCHMARK_MAIN();
