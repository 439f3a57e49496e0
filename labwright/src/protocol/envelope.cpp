/*
 * Fills a Request and turns it into the JSON object that carries an operation to the service. Both
 * builders start from new_request and end in request_to_json, so plain and submit requests share
 * one layout; the functions keep no state between calls.
 */
#include "protocol/envelope.hpp"

#include <utility>

namespace lw {

Request new_request(std::string request_id, std::string operation, std::optional<std::string> context_id, Json payload) {
    Request r;
    r.request_id = std::move(request_id);
    r.operation = std::move(operation);
    r.context_id = std::move(context_id);
    r.payload = std::move(payload);
    return r;
}

Json request_to_json(const Request& request) {
    Json out = Json::object();
    // An unset optional leaves its key out of the object instead of writing null; a set but empty
    // string is still written.
    auto put = [&out](const char* name, const std::optional<std::string>& value) {
        if (value) out[name] = *value;
    };
    // new_request does not assign the version, so this is the value Request itself starts with.
    out["protocol_version"] = request.protocol_version;
    out["request_id"] = request.request_id;
    put("idempotency_key", request.idempotency_key);
    out["operation"] = request.operation;
    put("context_id", request.context_id);
    put("expected_source_hash", request.expected_source_hash);
    put("expected_environment_hash", request.expected_environment_hash);
    put("approval_ref", request.approval_ref);
    out["payload"] = request.payload;
    return out;
}

Json build_request(std::string request_id, std::string operation, std::optional<std::string> context_id, Json payload) {
    return request_to_json(new_request(std::move(request_id), std::move(operation), std::move(context_id), std::move(payload)));
}

Json build_submit_request(std::string request_id, std::string idempotency_key, std::string context_id,
                          std::string expected_source_hash, std::string expected_environment_hash,
                          std::string approval_ref, Json payload) {
    // These four fields are assigned even when an argument is empty, so a submit always carries
    // their keys.
    Request r = new_request(std::move(request_id), "job.submit", std::move(context_id), std::move(payload));
    r.idempotency_key = std::move(idempotency_key);
    r.expected_source_hash = std::move(expected_source_hash);
    r.expected_environment_hash = std::move(expected_environment_hash);
    r.approval_ref = std::move(approval_ref);
    return request_to_json(r);
}

// The same operation and key always give the same id: "job.submit" with "k1" gives
// "ui-job.submit-k1".
std::string mutation_request_id(const std::string& operation, const std::string& operation_key) {
    return "ui-" + operation + "-" + operation_key;
}

}  // namespace lw
