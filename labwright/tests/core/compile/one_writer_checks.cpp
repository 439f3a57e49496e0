// Compiled by the one_writer.lw.* tests, once as written and once with each fault: the scene's
// zoom and the dock's result lane are read as their values and written by their one writer
// alone; a value assigned to either past it must stop the compile at the check that says so.
#include "core/workbench.hpp"

namespace {

[[maybe_unused]] float zoomed_in(lw::SceneState& scene) {
    lw::set_zoom(scene, scene.zoom * 2.0f);
    const lw::SceneState copy = scene;
    scene = copy;
    return scene.zoom.value();
}

[[maybe_unused]] bool shows_checks(lw::JobWatch& job) {
    lw::show_result_lane(job, lw::DockLane::ReviewedChange);
    lw::JobWatch other;
    other.result_lane = job.result_lane;
    switch (job.result_lane.value()) {
    case lw::DockLane::SlicePreflight:
    case lw::DockLane::SimulationEvidence: return false;
    case lw::DockLane::ReviewedChange: return other.result_lane == lw::DockLane::ReviewedChange;
    }
    return false;
}

#if defined(BREAK_ZOOM_ASSIGNED)
[[maybe_unused]] void zoom_past_its_writer(lw::SceneState& scene) { scene.zoom = 12.0f; }
#elif defined(BREAK_ZOOM_ASSIGNED_A_DOUBLE)
[[maybe_unused]] void zoom_past_its_writer(lw::SceneState& scene) { scene.zoom = 0.5; }
#elif defined(BREAK_RESULT_LANE_ASSIGNED)
[[maybe_unused]] void lane_past_its_writer(lw::JobWatch& job) { job.result_lane = lw::DockLane::SimulationEvidence; }
#endif

}  // namespace
