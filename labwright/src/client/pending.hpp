// The pending preflight submission: the record written to the pending cache file before the
// request is sent, so that a submission whose answer was lost is resent with the same key,
// identity and approval reference instead of under a new key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/service_client.hpp"
#include "protocol/error.hpp"
#include "records/mapping.hpp"
#include "records/records.hpp"

namespace lw {

struct Pending {
    std::string context_id;
    std::string source_hash;
    std::string environment_hash;
    std::string approval_ref;
    std::string idempotency_key;  // "ui-{pid}-{unix nanoseconds}"
    std::optional<std::string> job_id;
    std::optional<std::string> definitive_refusal;  // the refusal code of a resubmission refused for good
    bool operator==(const Pending&) const = default;
};

// The loaded record when its identity and approval reference equal the given ones (byte for
// byte), unchanged with its key, job id and refusal; otherwise a fresh record with a new key.
Pending prepare_pending(const Workspace& workspace, const std::string& approval_ref, std::optional<Pending> loaded);

// "ui-{pid}-{unix nanoseconds}".
std::string new_preflight_key();

// Whether the record's job.submit fits in one frame: invalid_input "job.submit request too large
// to send: {n} bytes, over the 65536 a frame may carry" when it does not. A record whose request
// does not fit was never sent, so nothing at the service holds its key. Checked before a new
// record is saved, so that nothing is saved that can never be sent.
Result<void> check_preflight_sendable(const Pending& pending);

// Sends the record as a slice preflight job.submit and returns the job id. A record of another
// context than the client's, or one whose request does not fit in a frame, is refused before
// anything is sent. The cache file is not touched.
Result<std::string> submit_preflight(const ServiceClient& client, const Pending& pending);

// The JSON text form: one compact object with all seven members, absent ones as null.
Result<std::string> write_pending_json(const Pending& pending);
Result<Pending> read_pending_json(std::string_view text);

Result<std::optional<Pending>> load_pending(const std::string& path);
Result<void> save_pending(const std::string& path, const Pending& pending);

namespace mapping {
LW_MAPPED_RECORD(Pending);
}

}  // namespace lw
