// Reads of the evidence catalog, of artifacts and attempts, and of the retained diagnostic.
#pragma once

#include <cstdint>
#include <string>

#include "client/service_client.hpp"
#include "records/records.hpp"

namespace lw {

inline constexpr std::uint32_t max_evidence_page = 100;
inline constexpr std::uint32_t max_attempt_chunk = 8192;

// evidence.list {offset, limit}; limit 1..100, else invalid_input
// "evidence limit must be 1..100" and nothing is sent.
Result<EvidencePage> list_evidence(const ServiceClient& client, std::uint32_t offset, std::uint32_t limit);

// evidence.list {offset: 0, limit: 20}; the result value as it came, not read as a record.
Result<Json> list_evidence_first_page(const ServiceClient& client);

// evidence.open {artifact_id}.
Result<OpenedEvidence> open_evidence(const ServiceClient& client, const std::string& artifact_id);

// job.inspect {job_id, control, seed, artifact, offset, limit}; limit 1..8192 and the kind
// "log", "proof" or "verdict" (byte for byte), else invalid_input
// "bounded named attempt artifact required" and nothing is sent.
Result<AttemptInspection> inspect_attempt(const ServiceClient& client, const std::string& job_id,
                                          const std::string& control, std::uint32_t seed, const std::string& artifact,
                                          std::uint64_t offset, std::uint32_t limit);

// diagnostic.summary with an empty payload and the workspace's hashes as expected hashes.
// The workspace must be of the client's context (else invalid_input "diagnostic context
// mismatch", nothing sent); the answer must be the trusted offline diagnostic of exactly
// that workspace, not accepted for release (else invalid_data "diagnostic summary
// identity or assurance mismatch").
Result<DiagnosticSummary> get_diagnostic_summary(const ServiceClient& client, const Workspace& workspace);

}  // namespace lw
