// The recorded scenes of one arm of a run (job id, control, seed), through job.scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "client/service_client.hpp"
#include "records/records.hpp"

namespace lw {

inline constexpr std::size_t max_scan_points = 360;

// job.scene {job_id, control, seed, part: "summary"}: asks for the scene to be prepared and
// reports how far it is. "preparing" and "failed" are returned as they are; "ready" only
// with a scene_id and a duration_s; any other status, or "ready" without them, fails with
// invalid_data "scene summary is incomplete".
Result<SceneSummary> scene_summary(const ServiceClient& client, const std::string& job_id, const std::string& control,
                                   std::uint32_t seed);

// job.scene {job_id, control, seed, part: "frame", t_s, scene_id}; a non-finite time is sent
// as null. The frame must carry the scene id asked for and at most 360 finite scan points,
// else invalid_data "scene frame does not match its request". A refusal keeps its code in
// the text (the scene controller looks for "changed_artifact" there).
Result<SceneFrame> scene_frame(const ServiceClient& client, const std::string& job_id, const std::string& control,
                               std::uint32_t seed, double t_s, const std::string& scene_id);

}  // namespace lw
