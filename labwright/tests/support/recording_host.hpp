// The host the labwright tests give launchers, actions and clicks in place of a window: it
// records what they asked, in order. Worker bodies are kept for the test to run (run_workers)
// or, with run_inline, run at once on the caller's thread.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "workflow/host.hpp"

namespace lw::test {

struct RecordingHost : Host {
    int renders = 0;
    // Every request but a render, in order: "worker", "window {job id, or -}", "focus",
    // "palette" (open), "dismiss".
    std::vector<std::string> calls;
    std::vector<std::optional<std::string>> windows;  // the job id of each read-only window asked for
    std::optional<std::string> window_error;          // what a read-only window answers: none opens it
    bool run_inline = false;
    std::vector<std::function<void()>> bodies;

    void request_render() override { ++renders; }
    void start_worker(std::function<void()> body) override {
        calls.emplace_back("worker");
        if (run_inline) body();
        else bodies.push_back(std::move(body));
    }
    std::optional<std::string> open_readonly_window(std::optional<std::string> job_id) override {
        calls.push_back("window " + job_id.value_or("-"));
        windows.push_back(std::move(job_id));
        return window_error;
    }
    void focus_root() override { calls.emplace_back("focus"); }
    void open_palette() override { calls.emplace_back("palette"); }
    void dismiss_palette() override { calls.emplace_back("dismiss"); }

    // How many times `call` was asked.
    long count(std::string_view call) const { return std::count(calls.begin(), calls.end(), call); }

    // Runs every kept body in order, on this thread, and forgets them (which drops their copies).
    void run_workers() {
        auto taken = std::move(bodies);
        bodies.clear();
        for (auto& b : taken) b();
    }
    // Runs every kept body on a thread of its own and waits for all.
    void run_workers_on_threads() {
        auto taken = std::move(bodies);
        bodies.clear();
        std::vector<std::thread> threads;
        for (auto& b : taken) threads.emplace_back(std::move(b));
        for (auto& t : threads) t.join();
    }
};

}  // namespace lw::test
