/*
 * Sends workspace and job requests through call_read, each under a request id of its own. Four
 * answers are read into records by read_answer; the cancel result goes back as plain JSON. Nothing
 * is kept between calls, so the caller carries the paging position: the cursor for job lists and
 * the sequence number for events.
 */
#include "client/job_operations.hpp"

namespace lw {

Result<Workspace> open_workspace(const ServiceClient& client) {
    return read_answer(call_read(client, "ui-workspace-open", "workspace.open", Json::object()), workspace_from_json);
}

Result<Job> get_job(const ServiceClient& client, const std::string& job_id) {
    Json payload = Json::object();
    payload["job_id"] = job_id;
    return read_answer(call_read(client, "ui-job-get", "job.get", std::move(payload)), job_from_json);
}

Result<JobPage> list_jobs(const ServiceClient& client, const std::optional<std::string>& cursor, std::uint32_t limit) {
    if (limit < 1 || limit > max_job_page) return invalid_input("job limit must be 1..50");
    Json payload = Json::object();
    payload["limit"] = limit;
    // Without a cursor the member is left out entirely, not sent as null.
    if (cursor) payload["cursor"] = *cursor;
    return read_answer(call_read(client, "ui-job-list", "job.list", std::move(payload)), job_page_from_json);
}

Result<Json> cancel_service_job(const ServiceClient& client, const std::string& job_id) {
    Json payload = Json::object();
    payload["job_id"] = job_id;
    return call_read(client, "ui-job-cancel", "job.cancel", std::move(payload));
}

Result<EventPage> subscribe_job(const ServiceClient& client, const std::string& job_id, std::uint64_t after_sequence) {
    Json payload = Json::object();
    payload["job_id"] = job_id;
    payload["after_sequence"] = after_sequence;
    // The page size is a constant, not an argument, so unlike list_jobs there is no range to
    // check.
    payload["limit"] = event_page_limit;
    return read_answer(call_read(client, "ui-job-subscribe", "job.subscribe", std::move(payload)), event_page_from_json);
}

}  // namespace lw
