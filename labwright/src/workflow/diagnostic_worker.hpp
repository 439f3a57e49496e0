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

// The pane's lines of a diagnostic, each wrapped to 112 characters.
std::vector<Shown> retained_diagnostic_lines(const DiagnosticSummary& summary);

// Greedy word wrap to `width` characters (code points; 0 counts as 1). Words are the runs
// between Unicode White_Space characters, joined by one space; a word longer than the width is
// cut into pieces of the width, each marker ("⟨U+000C⟩") whole in one piece. A text without
// words gives no lines.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width);
// The same for a shown text: each row is made of the text's own pieces.
std::vector<Shown> wrap_shown(const Shown& text, std::size_t width);

}  // namespace lw
