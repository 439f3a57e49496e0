/*
 * Builds the payload for each evidence, attempt or diagnostic read, sends it and turns the answer
 * into a record. Arguments with a bounded range or a fixed set of names are tested before a
 * request is built. Apart from the raw first page, answers pass through read_answer with the
 * matching record reader. The diagnostic summary differs: it carries expected hashes and its
 * answer is compared with the workspace it was asked for.
 */
#include "client/evidence_operations.hpp"

#include "records/artifact_kind.hpp"

namespace lw {

Result<EvidencePage> list_evidence(const ServiceClient& client, std::uint32_t offset, std::uint32_t limit) {
    if (limit < 1 || limit > max_evidence_page) return invalid_input("evidence limit must be 1..100");
    Json payload = Json::object();
    payload["offset"] = offset;
    payload["limit"] = limit;
    return read_answer(call_read(client, "ui-evidence-list", "evidence.list", std::move(payload)), evidence_page_from_json);
}

Result<Json> list_evidence_first_page(const ServiceClient& client) {
    Json payload = Json::object();
    // Both values are fixed and lie within the bounds list_evidence enforces, so no check is
    // needed.
    payload["offset"] = 0u;
    payload["limit"] = 20u;
    return call_read(client, "ui-evidence-list", "evidence.list", std::move(payload));
}

Result<OpenedEvidence> open_evidence(const ServiceClient& client, const std::string& artifact_id) {
    Json payload = Json::object();
    payload["artifact_id"] = artifact_id;
    return read_answer(call_read(client, "ui-evidence-open", "evidence.open", std::move(payload)), opened_evidence_from_json);
}

Result<AttemptInspection> inspect_attempt(const ServiceClient& client, const std::string& job_id,
                                          const std::string& control, std::uint32_t seed, const std::string& artifact,
                                          std::uint64_t offset, std::uint32_t limit) {
    // An unknown artifact name and a limit outside the range share one message, so a caller can't
    // tell from the text which one was wrong.
    const bool known_kind = parse_artifact_kind(artifact).has_value();
    if (limit < 1 || limit > max_attempt_chunk || !known_kind) return invalid_input("bounded named attempt artifact required");
    Json payload = Json::object();
    payload["job_id"] = job_id;
    payload["control"] = control;
    payload["seed"] = seed;
    payload["artifact"] = artifact;
    payload["offset"] = offset;
    payload["limit"] = limit;
    return read_answer(call_read(client, "ui-job-inspect", "job.inspect", std::move(payload)), attempt_inspection_from_json);
}

Result<DiagnosticSummary> get_diagnostic_summary(const ServiceClient& client, const Workspace& workspace) {
    if (workspace.context_id != client.context_id()) return invalid_input("diagnostic context mismatch");
    // Built by hand instead of through call_read because the request must also carry the
    // workspace's two hashes.
    Request request = new_request("ui-diagnostic-summary", "diagnostic.summary", client.context_id(), Json::object());
    request.expected_source_hash = workspace.source_hash;
    request.expected_environment_hash = workspace.environment_hash;
    auto response = round_trip(client.socket_path(), request_to_json(request));
    if (!response) return std::move(response).error();
    auto summary = read_answer(response_result(*response), diagnostic_summary_from_json);
    if (!summary) return summary;
    const DiagnosticSummary& d = *summary;
    // A well-formed record is not enough: context and both hashes must equal those of the
    // workspace passed in, and release_acceptance must be false. One differing field turns the
    // whole answer into invalid_data, and no part of the summary is returned.
    if (d.kind != "offline_diagnostic" || d.source != "trusted_profile" || d.context_id != workspace.context_id ||
        d.source_hash != workspace.source_hash || d.environment_hash != workspace.environment_hash ||
        d.release_acceptance || d.assurance != "read_only_incomplete")
        return invalid_data("diagnostic summary identity or assurance mismatch");
    return summary;
}

}  // namespace lw
