// Small scene records shared by the scene tests and the scene view tests.
#pragma once

#include <string>
#include <utility>

#include "records/records.hpp"

namespace lw::test {

inline RobotPose pose_at(double x, double y, std::string frame = "map", double yaw = 0.0) {
    RobotPose p;
    p.frame = std::move(frame);
    p.base_frame = "base_link";
    p.x = x;
    p.y = y;
    p.yaw = yaw;
    return p;
}

}  // namespace lw::test
