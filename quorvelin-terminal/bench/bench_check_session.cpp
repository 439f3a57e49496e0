// `quorvelin-terminal --check-session` on a 23 MB session of 40,000 findings, whole process
// from spawn to exit, against a plain program that reads the same file and parses it with
// nlohmann::json (this program itself, started with --plain-parse). The two are started in
// turn within each iteration, so that both see the same machine; "check_over_parse" is the
// ratio of their median wall times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "sessions.hpp"

extern char** environ;

namespace {

const std::string& session_path() {
    static const std::string path = [] {
        std::string p = "/tmp/qv-bench-check-" + std::to_string(::getpid()) + ".json";
        std::ofstream(p, std::ios::binary) << qv::bench::findings_session();
        return p;
    }();
    return path;
}

std::string self_path() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

// Wall time of one run in ms; negative when it could not be started or did not exit 0.
double run_ms(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_CheckSessionAgainstPlainParse(benchmark::State& state) {
    const std::vector<std::string> check = {QV_TERMINAL_PROGRAM, "--check-session", session_path()};
    const std::vector<std::string> parse = {self_path(), "--plain-parse", session_path()};
    std::vector<double> check_ms, parse_ms;
    bool check_first = true;
    for (auto _ : state) {
        const double a = run_ms(check_first ? check : parse);
        const double b = run_ms(check_first ? parse : check);
        if (a < 0 || b < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        check_ms.push_back(check_first ? a : b);
        parse_ms.push_back(check_first ? b : a);
        state.SetIterationTime((check_first ? a : b) / 1e3);
        check_first = !check_first;
    }
    const double c = median(check_ms), p = median(parse_ms);
    state.counters["check_ms"] = c;
    state.counters["parse_ms"] = p;
    state.counters["check_over_parse"] = p > 0 ? c / p : 0.0;
}
BENCHMARK(BM_CheckSessionAgainstPlainParse)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: read the whole file, parse it, end as a plain program does.
int plain_parse(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const nlohmann::json doc = nlohmann::json::parse(bytes);
    return doc.is_object() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--plain-parse") return plain_parse(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    std::remove(session_path().c_str());
    return 0;
}
