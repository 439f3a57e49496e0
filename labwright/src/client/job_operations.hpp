// Operations on the workspace and on jobs. All five are reads: fixed request ids, no
// operation key (job.cancel changes the service's state but is sent the same way).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/service_client.hpp"
#include "records/records.hpp"

namespace lw {

inline constexpr std::uint32_t max_job_page = 50;
inline constexpr std::uint32_t event_page_limit = 50;

// workspace.open with an empty payload.
Result<Workspace> open_workspace(const ServiceClient& client);

// job.get {job_id}.
Result<Job> get_job(const ServiceClient& client, const std::string& job_id);

// job.list {limit, cursor (only when given)}; limit 1..50, else invalid_input
// "job limit must be 1..50" and nothing is sent.
Result<JobPage> list_jobs(const ServiceClient& client, const std::optional<std::string>& cursor, std::uint32_t limit);

// job.cancel {job_id}; the result object as it came, not read as a record.
Result<Json> cancel_service_job(const ServiceClient& client, const std::string& job_id);

// job.subscribe {job_id, after_sequence, limit: 50}. Pass 0 first, then the previous
// page's next_sequence.
Result<EventPage> subscribe_job(const ServiceClient& client, const std::string& job_id, std::uint64_t after_sequence);

}  // namespace lw
