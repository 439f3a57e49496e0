// The request envelope around every operation's payload. Members are written in this
// order, and a member that is not given is left out (never written as null):
//   protocol_version, request_id, idempotency_key, operation, context_id,
//   expected_source_hash, expected_environment_hash, approval_ref, payload
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/json_reader.hpp"

namespace lw {

inline constexpr std::uint64_t service_protocol_version = 1;

struct Request {
    std::uint64_t protocol_version = service_protocol_version;
    std::string request_id;
    std::optional<std::string> idempotency_key;
    std::string operation;
    std::optional<std::string> context_id;
    std::optional<std::string> expected_source_hash;
    std::optional<std::string> expected_environment_hash;
    std::optional<std::string> approval_ref;
    Json payload = Json::object();
};

// Version 1, without key, hashes or approval reference; callers set those they need.
Request new_request(std::string request_id, std::string operation, std::optional<std::string> context_id, Json payload);

// The JSON object of a request, members in wire order.
Json request_to_json(const Request& request);

// new_request, then request_to_json.
Json build_request(std::string request_id, std::string operation, std::optional<std::string> context_id, Json payload);

// A "job.submit" request with all nine members present (the preflight submission).
Json build_submit_request(std::string request_id, std::string idempotency_key, std::string context_id,
                          std::string expected_source_hash, std::string expected_environment_hash,
                          std::string approval_ref, Json payload);

// "ui-{operation}-{key}": the request id of a keyed mutation.
std::string mutation_request_id(const std::string& operation, const std::string& operation_key);

}  // namespace lw
