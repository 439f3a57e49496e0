// Small scene records and a Workbench connected to a workspace, for the scene view tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "scene/scene_state.hpp"
#include "scene/scene_test_util.hpp"

namespace lw::test {

// Builds scene records in memory with fixed defaults, so a view test states only what it varies.
// scan_of makes a scan that frame_with can wrap into a frame, and ready_with_frame stores that
// frame beside a ready_summary on side A. connect fills the workbench's connection separately, so
// a test needing both calls both.
inline ScanFrame scan_of(std::vector<Point> points, std::string frame = "map") {
    ScanFrame s;
    s.frame = std::move(frame);
    s.sensor_frame = "laser";
    s.placement = "header_stamp";
    s.points = std::move(points);
    return s;
}

// Passing std::nullopt leaves the pose or scan absent, giving a partial frame.
inline SceneFrame frame_with(std::optional<RobotPose> pose, std::optional<ScanFrame> scan, std::string scene_id = "sc1") {
    SceneFrame f;
    f.scene_id = std::move(scene_id);
    f.robot_pose = std::move(pose);
    f.scan = std::move(scan);
    return f;
}

// The scan's count equals the sum of its bins: 3 + 5 + 0 + 8 + 10 + 4 = 30. Change them together.
inline SceneSummary ready_summary(double duration_s = 12.5, std::string scene_id = "sc1") {
    SceneSummary s;
    s.status = "ready";
    s.scene_id = std::move(scene_id);
    s.duration_s = duration_s;
    s.bin_s = 1.0;
    SceneTopic scan;
    scan.topic = "/scan";
    scan.count = 30;
    scan.bins = std::vector<std::uint64_t>{3, 5, 0, 8, 10, 4};
    s.topics.push_back(scan);
    SceneTf tf;
    tf.map_odom = SceneEdgeStat{4, 0.5};
    s.tf = tf;
    return s;
}

// Writes only connection state; scene selections stay as they were.
inline void connect(Workbench& wb) {
    wb.connection.link = ServiceLink::Connected;
    wb.connection.label = "connected · local service";
    Workspace ws;
    ws.context_id = "slice";
    wb.connection.workspace = ws;
}

// Selects a run with two arms on side A and makes it ready with a frame.
inline void ready_with_frame(Workbench& wb, Instant now, SceneFrame frame, double duration_s = 12.5) {
    // Selection comes first, so the values assigned below are what remain on side A.
    set_scene_selection(wb.scenes.scene_a, std::string("0a1b2c3d4e"), "Canonical gate · 0a1b2c3d",
                        {{"healthy_known_good", 7}, {"frozen_failing_baseline", 7}}, now);
    // The summary keeps the default id "sc1"; a frame built with another scene_id will not match
    // it.
    wb.scenes.scene_a.prepared_summary = ready_summary(duration_s);
    wb.scenes.scene_a.status = {ScenePhase::Ready, "ready"};
    wb.scenes.scene_a.current_frame = std::move(frame);
}

}  // namespace lw::test
