/*
 * Fetches what is known of one arm's recorded scene and refuses answers that parse but cannot be
 * used. Both reads share arm_payload and go through call_read and read_answer, so a transport
 * failure, refusal or unreadable record returns before the checks made here. A frame request needs
 * a scene id, which a ready summary supplies.
 */
#include "client/scene_operations.hpp"

#include <cmath>

namespace lw {

namespace {

Json arm_payload(const std::string& job_id, const std::string& control, std::uint32_t seed, const char* part) {
    Json payload = Json::object();
    payload["job_id"] = job_id;
    payload["control"] = control;
    payload["seed"] = seed;
    payload["part"] = part;
    return payload;
}

// A frame without a scan passes on its id alone. With one, 360 points pass and 361 fail, and a
// single NaN or infinite coordinate rejects the whole frame.
bool frame_matches(const SceneFrame& frame, const std::string& scene_id) {
    if (frame.scene_id != scene_id) return false;
    if (!frame.scan) return true;
    if (frame.scan->points.size() > max_scan_points) return false;
    for (const Point& p : frame.scan->points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

}  // namespace

Result<SceneSummary> scene_summary(const ServiceClient& client, const std::string& job_id, const std::string& control,
                                   std::uint32_t seed) {
    auto summary = read_answer(call_read(client, "ui-scene-summary", "job.scene", arm_payload(job_id, control, seed, "summary")),
                               scene_summary_from_json);
    if (!summary) return summary;
    // An empty status equals none of the named states, so it ends up refused as incomplete.
    const std::optional<SceneSummaryStatus> status = summary->status.value();
    const bool complete = status == SceneSummaryStatus::Preparing || status == SceneSummaryStatus::Failed ||
                          (status == SceneSummaryStatus::Ready && summary->scene_id && summary->duration_s);
    if (!complete) return invalid_data("scene summary is incomplete");
    return summary;
}

Result<SceneFrame> scene_frame(const ServiceClient& client, const std::string& job_id, const std::string& control,
                               std::uint32_t seed, double t_s, const std::string& scene_id) {
    Json payload = arm_payload(job_id, control, seed, "frame");
    payload["t_s"] = t_s;
    payload["scene_id"] = scene_id;
    auto frame = read_answer(call_read(client, "ui-scene-frame", "job.scene", std::move(payload)), scene_frame_from_json);
    if (!frame) return frame;
    if (!frame_matches(*frame, scene_id)) return invalid_data("scene frame does not match its request");
    return frame;
}

}  // namespace lw
