/*
 * Keeps one preflight submission repeatable across runs. prepare_pending either reuses the loaded
 * record or makes one with a new key; the caller checks that it fits a frame, saves it, and only
 * then submits it. The request is built from the record alone, so a reloaded record yields the
 * same key, identity and approval as before. Submitting changes neither record nor file, so the
 * caller has to store the returned job id itself.
 */
#include "client/pending.hpp"

#include <unistd.h>

#include <array>
#include <utility>

#include "client/cache_files.hpp"
#include "client/cache_records.hpp"
#include "client/cache_text_reader.hpp"
#include "protocol/envelope.hpp"
#include "protocol/frame.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/number_text.hpp"
#include "records/check_names.hpp"

namespace lw {

namespace mapping {

// Describes the record for read_cache_text_as. The names must stay equal to those in
// write_pending_json: a required member renamed on one side only would make saved files
// unreadable. Both tables are static, so the returned reference stays valid.
const RecordDesc& RecordInfo<Pending>::describe() {
    static constexpr std::array members = {
        member<&Pending::context_id>("context_id", Presence::required),
        member<&Pending::source_hash>("source_hash", Presence::required),
        member<&Pending::environment_hash>("environment_hash", Presence::required),
        member<&Pending::approval_ref>("approval_ref", Presence::required),
        member<&Pending::idempotency_key>("idempotency_key", Presence::required),
        member<&Pending::job_id>("job_id", Presence::optional),
        member<&Pending::definitive_refusal>("definitive_refusal", Presence::defaulting),
    };
    static const RecordDesc desc{"Pending", members};
    return desc;
}

}  // namespace mapping

// Process id and time together tell keys apart: process 42 at nanosecond count 1700 gives
// "ui-42-1700".
std::string new_preflight_key() {
    std::string key = "ui-";
    num::append_uint(key, static_cast<std::uint64_t>(::getpid()));
    key += '-';
    key += unix_time_nanos_text();
    return key;
}

Pending prepare_pending(const Workspace& workspace, const std::string& approval_ref, std::optional<Pending> loaded) {
    // All four values must match. If only the environment hash changed, the old key is dropped
    // along with its job id and refusal, since the new request would no longer be the one that key
    // was used for.
    if (loaded && loaded->context_id == workspace.context_id && loaded->source_hash == workspace.source_hash &&
        loaded->environment_hash == workspace.environment_hash && loaded->approval_ref == approval_ref) {
        return std::move(*loaded);
    }
    Pending fresh;
    fresh.context_id = workspace.context_id;
    fresh.source_hash = workspace.source_hash;
    fresh.environment_hash = workspace.environment_hash;
    fresh.approval_ref = approval_ref;
    fresh.idempotency_key = new_preflight_key();
    return fresh;
}

namespace {

// Used for the size check as well as for sending, so the request that was measured has the same
// content as the one sent.
Json preflight_request(const Pending& pending) {
    Json payload = Json::object();
    payload["check"] = std::string(check_name(Check::SlicePreflight));
    return build_submit_request("ui-job-submit", pending.idempotency_key, pending.context_id, pending.source_hash,
                                pending.environment_hash, pending.approval_ref, std::move(payload));
}

}  // namespace

Result<void> check_preflight_sendable(const Pending& pending) {
    return check_sendable(preflight_request(pending), "job.submit");
}

Result<std::string> submit_preflight(const ServiceClient& client, const Pending& pending) {
    // The socket comes from the client but the context from the record, so a record loaded for
    // another context has to be stopped here.
    if (pending.context_id != client.context_id()) {
        return invalid_input("pending context differs from active client context");
    }
    if (auto sendable = check_preflight_sendable(pending); !sendable) return std::move(sendable).error();
    const Json request = preflight_request(pending);
    auto response = round_trip(client.socket_path(), request);
    // An error at this point does not tell whether the service received the request. The record
    // still holds its key, so the caller can submit it again unchanged.
    if (!response) return std::move(response).error();
    auto result = response_result(*response);
    if (!result) return std::move(result).error();
    return job_id_of(*result, "submit response missing job_id");
}

Result<std::string> write_pending_json(const Pending& pending) {
    Json value = Json::object();
    value["context_id"] = pending.context_id;
    value["source_hash"] = pending.source_hash;
    value["environment_hash"] = pending.environment_hash;
    value["approval_ref"] = pending.approval_ref;
    value["idempotency_key"] = pending.idempotency_key;
    // Null here reads back as an absent value, so a record without a job id survives a save and
    // load.
    value["job_id"] = text_or_null(pending.job_id);
    value["definitive_refusal"] = text_or_null(pending.definitive_refusal);
    return write_compact_json(value);
}

Result<Pending> read_pending_json(std::string_view text) { return read_cache_text_as<Pending>(text); }

Result<std::optional<Pending>> load_pending(const std::string& path) {
    return load_cache_record<Pending>(path, read_pending_json);
}

Result<void> save_pending(const std::string& path, const Pending& pending) {
    return save_cache_text(path, [&] { return write_pending_json(pending); });
}

}  // namespace lw
