// Shared pieces of the launcher and worker tests: the recording host, a Workbench pointed at a
// scripted service, a private cache folder, and message names.
#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/core_test_util.hpp"
#include "fixtures.hpp"
#include "core/apply.hpp"
#include "core/workbench.hpp"
#include "recording_host.hpp"
#include "scripted_service.hpp"
#include "temp_dir.hpp"
#include "workflow/launchers.hpp"
#include "workflow/worker_frame.hpp"

namespace lw::test {
// Test folders share one program: each helper header keeps its names apart, so that
// two hosts or folders of the same name never meet at link time.
inline namespace workflow_util {

inline ClientSource client_of(const std::string& socket_path) {
    return [socket_path] { return Result<ServiceClient>(ServiceClient(socket_path, "slice")); };
}

// A Workbench whose workers reach `svc`, with an environment of the test's own.
inline std::shared_ptr<Workbench> workbench_for(const ScriptedService& svc, bool read_only = false,
                                                std::map<std::string, std::string> env = {}) {
    auto wb = build_workbench(read_only, env_of(std::move(env)));
    wb->connection.client_source = client_of(svc.socket_path());
    return wb;
}

inline Workspace fixture_workspace() { return Workspace{"slice", "s1", "e1", "tracked", "local"}; }


inline std::vector<QueuedMessage> taken(Workbench& wb) { return std::move(*take_all(*wb.handles.message_queue)); }

inline std::vector<std::string> kinds(const std::vector<QueuedMessage>& batch) {
    std::vector<std::string> out;
    for (const auto& e : batch) out.push_back(kind_name(e.message));
    return out;
}

// The text-bearing messages as "Kind: text" (others as their kind name).
inline std::vector<std::string> texts(const std::vector<QueuedMessage>& batch) {
    std::vector<std::string> out;
    for (const auto& e : batch) {
        const UiMessage& m = e.message;
        std::string line = kind_name(m);
        if (auto* x = std::get_if<msg::ConnectionLabel>(&m)) line += ": " + x->text.str();
        else if (auto* x = std::get_if<msg::StatusLine>(&m)) line += ": " + x->text.str();
        else if (auto* x = std::get_if<msg::JobReadRefused>(&m)) line += ": " + x->text.str();
        else if (auto* x = std::get_if<msg::JobPhase>(&m)) line += ": " + std::string(job_phase_text(x->phase));
        else if (auto* x = std::get_if<msg::HistoryError>(&m)) line += ": " + x->text.str();
        else if (auto* x = std::get_if<msg::EvidenceLines>(&m)) {
            for (const auto& l : x->lines) line += ": " + l.str();
        }
        out.push_back(line);
    }
    return out;
}

// The operations of the complete requests the service saw, in order.
inline std::vector<std::string> operations(const ScriptedService& svc) {
    std::vector<std::string> out;
    for (const auto& r : svc.requests()) out.push_back(r.operation);
    return out;
}

// Applies what is queued, as the pump would at one instant.
inline TickOutcome pump_once(Workbench& wb, ApplyHooks& hooks) {
    return tick(wb, taken(wb), tick_time_now(), hooks);
}

}  // namespace workflow_util
}  // namespace lw::test
