// The client of the local service: where its socket is, which context the requests belong
// to, and the one road every request travels (round_trip), with the answer envelope's check.
//
// Every function here blocks its thread until the answer, an error or a 3-second time-out of
// a single send or receive. Nothing is retried and no connection outlives its call. Errors:
// see protocol/error.hpp; a refusal by the service is a ClientError of kind other carrying the
// ServiceError (test is_refusal(), never the text).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "protocol/envelope.hpp"
#include "protocol/error.hpp"
#include "protocol/json_reader.hpp"

namespace lw {

// The socket path and the context id; holds no connection. Immutable, safe to share.
class ServiceClient {
public:
    ServiceClient(std::string socket_path, std::string context_id)
        : socket_path_(std::move(socket_path)), context_id_(std::move(context_id)) {}

    const std::string& socket_path() const { return socket_path_; }
    const std::string& context_id() const { return context_id_; }

private:
    std::string socket_path_;
    std::string context_id_;
};

// The socket path from service_socket_path() (not_found "QUORVELIN_SOCKET or
// XDG_RUNTIME_DIR required" when there is none) and the context id from
// QUORVELIN_CONTEXT_ID when it is set and valid UTF-8 (the empty value included), else
// "slice". Connects to nothing.
Result<ServiceClient> from_env();

// One request on one fresh verified connection: the socket and peer checks, one request
// frame, one answer frame, check_response_envelope. Returns the whole answer value.
// Failures up to the peer check happen before any byte is sent. Writing the request and
// reading the answer share one deadline of service_io_timeout: a call ends within it after
// the connect, however slowly the service takes or gives its bytes.
Result<Json> round_trip(const std::string& socket_path, const Json& request);

// The answer must read as a Response (members of other names refused), have version 1,
// echo the request's request_id, and hold a result object and no error when ok is true,
// an error and no result when ok is false; else invalid_data "invalid response envelope"
// (or the reader's message).
Result<void> check_response_envelope(const Json& request, const Json& response);

// The result member of an answer with ok true; otherwise the service's refusal.
Result<Json> response_result(const Json& response);

// A read: fixed request id, the client's context id, no key, hashes or approval reference.
// Returns the result object.
Result<Json> call_read(const ServiceClient& client, const std::string& request_id, const std::string& operation,
                       Json payload);

// A keyed mutation's request: request id "ui-{operation}-{operation_key}", the key as
// idempotency_key, both expected hashes, approval_ref only when given; refused by
// check_sendable when it does not fit in one frame. Sends nothing, so a step can build it
// before it saves the key.
Result<Json> mutation_request(const ServiceClient& client, const std::string& operation, const std::string& operation_key,
                              const std::string& expected_source_hash, const std::string& expected_environment_hash,
                              const std::optional<std::string>& approval_ref, Json payload);

// Sends a request that mutation_request built; returns the result object. The caller has
// saved the key before calling.
Result<Json> send_mutation(const ServiceClient& client, const Json& request);

// A built mutation and the reader of its answer: what a keyed step checks before it saves its
// key, and then sends as it is.
template <class Answer>
struct KeyedCall {
    Json request;
    Result<Answer> (*read)(Json result);
};

// The call of a built request (its failure passes unchanged).
template <class Answer>
Result<KeyedCall<Answer>> keyed_call(Result<Json> request, Result<Answer> (*read)(Json result)) {
    if (!request) return std::move(request).error();
    return KeyedCall<Answer>{std::move(request).value(), read};
}

// Sends a built call and reads its answer; a failed build is returned as it is.
template <class Answer>
Result<Answer> send_keyed(const ServiceClient& client, const Result<KeyedCall<Answer>>& call) {
    if (!call) return call.error();
    auto result = send_mutation(client, call->request);
    if (!result) return std::move(result).error();
    return call->read(std::move(result).value());
}

// The text of the job_id member of a job.submit result; a missing member or one that is no
// JSON string fails with invalid_data and the given message. The empty text is returned as is.
Result<std::string> job_id_of(const Json& result, const std::string& missing_message);

// Maps an answer's result to a record with the record's reader; errors pass unchanged.
template <class Reader>
auto read_answer(Result<Json> answer, Reader reader) -> decltype(reader(Json())) {
    if (!answer) return std::move(answer).error();
    return reader(std::move(answer).value());
}

}  // namespace lw
