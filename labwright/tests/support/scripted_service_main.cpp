// lw-scripted-service: the scripted local service as a process of its own, for
// tests that start a whole labwright.
//
//   lw-scripted-service [--fixtures] [--script FILE] [--log FILE] [--runtime-dir-layout]
//
// --fixtures answers every operation with the well-formed results of fixtures.hpp; the
// script's entries take precedence over them.
//
// On start it prints two lines to standard output: the socket path (for
// QUORVELIN_SOCKET) and its private directory (for XDG_RUNTIME_DIR with
// --runtime-dir-layout). It runs until SIGTERM or SIGINT, then removes the
// directory.
//
// The script file is a JSON object from script keys (see scripted_service.hpp; a key may
// name one job, as "job.get/5e1f0a2b")
// to a reply or to an array of replies, in the form of Reply::from_json; of an
// array, every reply but the last is used once, in order, and the last for
// every later request.
//
// The log file gets one JSON line per connection, written as it arrives:
//   {"connection":1,"complete":true,"operation":"job.get","body":"{...}"}
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "fixtures.hpp"
#include "scripted_service.hpp"

using lw::test::Json;
using lw::test::Reply;
using lw::test::ScriptedService;

namespace {

int usage() {
    std::cerr << "usage: lw-scripted-service [--fixtures] [--script FILE] [--log FILE] [--runtime-dir-layout]\n";
    return 2;
}

bool load_script(const std::string& path, ScriptedService& service) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "lw-scripted-service: cannot read " << path << "\n";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json script = Json::parse(text.str(), nullptr, false);
    if (!script.is_object()) {
        std::cerr << "lw-scripted-service: the script must be a JSON object\n";
        return false;
    }
    for (const auto& [key, entry] : script.items()) {
        Json list = entry.is_array() ? entry : Json::array({entry});
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto reply = Reply::from_json(list[i]);
            if (!reply) {
                std::cerr << "lw-scripted-service: unreadable reply for " << key << "\n";
                return false;
            }
            if (i + 1 < list.size())
                service.answer_once(key, *reply);
            else
                service.answer(key, *reply);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string script_path, log_path;
    ScriptedService::Options options;
    bool with_fixtures = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--script" && i + 1 < argc)
            script_path = argv[++i];
        else if (arg == "--log" && i + 1 < argc)
            log_path = argv[++i];
        else if (arg == "--fixtures")
            with_fixtures = true;
        else if (arg == "--runtime-dir-layout")
            options.runtime_dir_layout = true;
        else
            return usage();
    }

    // Block the stop signals before any thread starts, so that only sigwait sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    ScriptedService service(options);
    if (with_fixtures) lw::test::fixtures::answer_everything(service);
    if (!script_path.empty() && !load_script(script_path, service)) return 1;

    std::ofstream log;
    std::mutex log_mutex;
    if (!log_path.empty()) {
        log.open(log_path, std::ios::binary | std::ios::app);
        if (!log) {
            std::cerr << "lw-scripted-service: cannot write " << log_path << "\n";
            return 1;
        }
        service.on_request([&](const lw::test::ReceivedRequest& r) {
            Json line = Json::object();
            line["connection"] = r.connection;
            line["complete"] = r.complete;
            line["operation"] = r.operation;
            line["body"] = r.complete ? r.body : r.received;
            std::lock_guard lock(log_mutex);
            log << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
        });
    }

    std::cout << service.socket_path() << '\n' << service.dir() << '\n' << std::flush;
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    service.stop();
    return 0;
}
