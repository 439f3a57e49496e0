/*
 * Answers from the scene and job state whether a mode may be chosen; a value outside the enum gets
 * false.
 */
#include "workflow/modes.hpp"

#include "scene/live_watch.hpp"

namespace lw {

bool mode_allowed(const SceneStates& scenes, const JobWatch& job, Mode mode, Instant now) {
    switch (mode) {
        case Mode::Replay: return ready_duration(scenes.scene_a).has_value();
        case Mode::Live: return is_live_fresh(job.live_watch, now);
        case Mode::Compare: return scenes.scene_a.arms.size() >= 2;
    }
    return false;
}

}  // namespace lw
