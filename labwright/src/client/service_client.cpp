/*
 * Carries requests to the local service and turns its answers into a result object or an error.
 * Reads and mutations differ in how the request is built, then both go through round_trip, which
 * checks the envelope, and response_result, which separates results from refusals. A mutation is
 * built and sent in two calls, so that the caller can save its key in between.
 */
#include "client/service_client.hpp"

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "protocol/frame.hpp"
#include "protocol/transport.hpp"
#include "protocol/utf8.hpp"
#include "records/records.hpp"

namespace lw {

namespace {

ClientError bad_envelope() { return invalid_data("invalid response envelope"); }

}  // namespace

Result<ServiceClient> from_env() {
    auto path = service_socket_path();
    if (!path) return ClientError::make(ErrorKind::not_found, "QUORVELIN_SOCKET or XDG_RUNTIME_DIR required");
    std::string context = "slice";
    // An empty variable replaces the default, while invalid UTF-8 leaves "slice" in place without
    // an error.
    if (const char* value = std::getenv("QUORVELIN_CONTEXT_ID"); value && utf8::is_valid(value)) context = value;
    return ServiceClient(std::move(*path), std::move(context));
}

Result<Json> round_trip(const std::string& socket_path, const Json& request) {
    auto conn = connect_verified(socket_path);
    if (!conn) return std::move(conn).error();
    // Taken after the connect, so connecting does not use up this time. It is a fixed point, not a
    // span per call: if writing takes two seconds, reading gets only the remainder.
    const Deadline deadline = std::chrono::steady_clock::now() + service_io_timeout;
    if (auto sent = write_frame(conn->fd(), request, deadline); !sent) return std::move(sent).error();
    auto response = read_frame(conn->fd(), deadline);
    if (!response) return response;
    if (auto checked = check_response_envelope(request, *response); !checked) return std::move(checked).error();
    return response;
}

Result<void> check_response_envelope(const Json& request, const Json& response) {
    auto read = response_from_json(response);
    if (!read) return std::move(read).error();
    const Response& r = *read;
    if (r.protocol_version != service_protocol_version) return bad_envelope();
    // A request that is no object gets end() here, and the test for end() must stay first because
    // the later ones dereference the iterator.
    const auto sent_id = request.is_object() ? request.find("request_id") : request.end();
    if (sent_id == request.end() || !sent_id->is_string() || sent_id->get_ref<const std::string&>() != r.request_id)
        return bad_envelope();
    if (r.ok) {
        // Result and error exclude each other: ok true with both is refused, as is a result that
        // is an array or null.
        if (!r.result || !r.result->is_object() || r.error) return bad_envelope();
    } else {
        if (!r.error || r.result) return bad_envelope();
    }
    return {};
}

// Relies on check_response_envelope having run, as it has for answers from round_trip. Given an
// unchecked answer, ok true without a result yields JSON null, and an ok that is no boolean is
// handled as a refusal.
Result<Json> response_result(const Json& response) {
    if (response.is_object()) {
        auto ok = response.find("ok");
        if (ok != response.end() && ok->is_boolean() && ok->get<bool>()) {
            auto result = response.find("result");
            return result != response.end() ? *result : Json();
        }
    }
    // Stays null when there is no error member, which leaves the record reader to judge it.
    Json error;
    if (response.is_object()) {
        auto found = response.find("error");
        if (found != response.end()) error = *found;
    }
    auto refusal = service_error_from_json(std::move(error));
    if (!refusal) return std::move(refusal).error();
    return ClientError::refusal(std::move(refusal).value());
}

Result<Json> call_read(const ServiceClient& client, const std::string& request_id, const std::string& operation,
                       Json payload) {
    Json request = build_request(request_id, operation, client.context_id(), std::move(payload));
    auto response = round_trip(client.socket_path(), request);
    if (!response) return response;
    return response_result(*response);
}

Result<Json> mutation_request(const ServiceClient& client, const std::string& operation, const std::string& operation_key,
                              const std::string& expected_source_hash, const std::string& expected_environment_hash,
                              const std::optional<std::string>& approval_ref, Json payload) {
    // The request id is derived from the operation and key, so building the same step again under
    // its saved key gives the same id.
    Request r = new_request(mutation_request_id(operation, operation_key), operation, client.context_id(), std::move(payload));
    r.idempotency_key = operation_key;
    r.expected_source_hash = expected_source_hash;
    r.expected_environment_hash = expected_environment_hash;
    r.approval_ref = approval_ref;
    Json request = request_to_json(r);
    if (auto sendable = check_sendable(request, operation); !sendable) return std::move(sendable).error();
    return request;
}

Result<Json> send_mutation(const ServiceClient& client, const Json& request) {
    auto response = round_trip(client.socket_path(), request);
    if (!response) return response;
    return response_result(*response);
}

Result<std::string> job_id_of(const Json& result, const std::string& missing_message) {
    if (result.is_object()) {
        auto id = result.find("job_id");
        if (id != result.end() && id->is_string()) return id->get<std::string>();
    }
    return invalid_data(missing_message);
}

}  // namespace lw
