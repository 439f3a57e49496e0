// A small Workbench builder for the home view-model tests, with the tests' recording host.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "recording_host.hpp"
#include "workflow/actions.hpp"

namespace lw::test {
// Test folders share one program: each helper header keeps its names apart, so that
// two hosts or folders of the same name never meet at link time.
inline namespace home_fixture {

inline Instant t0() { return Instant(std::chrono::seconds(1000)); }
inline Instant after(double seconds) {
    return t0() + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

inline std::shared_ptr<Workbench> home_workbench() { return build_workbench(false, [](std::string_view) { return std::nullopt; }); }

inline void connect(Workbench& wb) {
    wb.connection.link = ServiceLink::Connected;
    wb.connection.label = "connected · local service";
    wb.connection.workspace = Workspace{"slice", "s1", "e1", "repo/src", "local"};
}

inline JobSummary run(std::string id, std::string operation, JobState state = JobState::Succeeded, double created = 1.7e9) {
    JobSummary j;
    j.id = std::move(id);
    j.operation = std::move(operation);
    j.state = state;
    j.created_at = created;
    return j;
}

inline SceneSummary ready_summary(std::optional<double> duration = 12.5) {
    SceneSummary s;
    s.status = "ready";
    s.duration_s = duration;
    return s;
}

}  // namespace home_fixture
}  // namespace lw::test
