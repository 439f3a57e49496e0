/*
 * Reads the retained diagnostic summary through a service client and turns it into labelled text
 * lines for the pane. The worker builds the client, asks for the summary, formats either the lines
 * or one failure line, and posts a single DiagnosticLoaded message in both cases. The formatting
 * works from the summary alone and touches no shared state.
 */
#include "workflow/diagnostic_worker.hpp"

#include "client/evidence_operations.hpp"
#include "protocol/display_text.hpp"
#include "protocol/number_text.hpp"
#include "protocol/utf8.hpp"

namespace lw {

namespace {

// An empty list still gives a line, so the pane says that nothing was declared instead of dropping
// the category. Two entries under CAPPED give two lines, each with the label in front.
void push_listed(std::vector<Shown>& lines, const Shown& label, const std::vector<std::string>& entries) {
    if (entries.empty()) lines.push_back(label + ": none declared");
    for (const std::string& e : entries) lines.push_back(label + ": " + display_value(e));
}

}  // namespace

std::vector<Shown> retained_diagnostic_lines(const DiagnosticSummary& s) {
    std::vector<Shown> raw;
    raw.emplace_back("RETAINED OFFLINE DIAGNOSTIC · incomplete · not a current job or repair proof");
    raw.push_back("Observation: " + display_value(s.observation));
    raw.push_back("Expected: " + display_value(s.expected));
    raw.push_back("Actual: " + display_value(s.actual));
    push_listed(raw, "MISSING", s.missing_evidence);
    push_listed(raw, "CAPPED", s.capped_evidence);
    push_listed(raw, "UNVERIFIED", s.unverified_evidence);
    raw.push_back("Next safe action: " + display_value(s.next_safe_action));
    // The service's own release-acceptance value is never shown: this is not a release proof.
    raw.push_back("Reference " + display_value(s.diagnostic_ref) + " · " + shown_uint(s.manifest_file_count) + " files / " +
                  shown_uint(s.manifest_total_bytes) + " bytes · release acceptance false");
    raw.push_back("Manifest SHA-256 " + display_value(s.manifest_sha256));
    raw.push_back("Summary SHA-256 " + display_value(s.summary_sha256));
    raw.push_back("Context " + display_value(s.context_id) + " · source " + display_value(s.source_hash) + " · environment " +
                  display_value(s.environment_hash));
    // Whole lines: the pane breaks them into rows as wide as it paints them.
    return raw;
}

void diagnostic_worker(DiagnosticInputs in) {
    std::vector<Shown> lines;
    Result<ServiceClient> client = in.link.client();
    // Without a client the service is not asked: the client's error becomes the summary's error,
    // so the one branch below words both failures.
    Result<DiagnosticSummary> summary =
        client ? get_diagnostic_summary(client.value(), in.workspace) : Result<DiagnosticSummary>(client.error());
    if (summary) lines = retained_diagnostic_lines(summary.value());
    else lines = {"Pinned retained diagnostic unavailable: " + error_text(summary.error())};
    // The identity and the request generation go back as they came in, on failure too, so the
    // answer names the workspace and request it belongs to.
    in.link.post(msg::DiagnosticLoaded{in.workspace.context_id, in.workspace.source_hash,
                                       in.workspace.environment_hash, std::move(lines), in.request_generation});
}

}  // namespace lw
