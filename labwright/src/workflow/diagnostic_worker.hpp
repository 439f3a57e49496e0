// The retained diagnostic of the workspace: read it from the service and turn it into the
// pane's wrapped display lines on the worker thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {

struct DiagnosticInputs {
    WorkerLink link;
    Workspace workspace;
    std::uint64_t request_generation = 0;  // diagnostic_generation as the launcher set it
};

// diagnostic.summary for the workspace; posts DiagnosticLoaded with the workspace's identity
// and either the wrapped diagnostic lines or the one line "Pinned retained diagnostic
// unavailable: {}".
void diagnostic_worker(DiagnosticInputs in);

// The pane's lines of a diagnostic, each whole: the pane breaks them into rows as wide as it
// paints them.
std::vector<Shown> retained_diagnostic_lines(const DiagnosticSummary& summary);

}  // namespace lw
