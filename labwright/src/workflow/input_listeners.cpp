/*
 * Turns wheel, pointer and typing input into changes of the scene and review state, with timeline
 * drags passing through the scrub path and the render left to the caller.
 */
#include "workflow/input_listeners.hpp"

#include <utility>

#include "scene/scene_geometry.hpp"
#include "scene/timeline_geometry.hpp"

namespace lw {

float wheel_zoom(float zoom, float delta_pixels) {
    const float factor = delta_pixels > 0.0f ? 1.1f : 1.0f / 1.1f;
    // Held in range before and after the step: 8.0 × 1.1 = 8.8 falls back to 8.0.
    return effective_zoom(effective_zoom(zoom) * factor);
}

void zoom_scene(SceneStates& scenes, ArmSide side, float delta_pixels) {
    SceneState& s = side == ArmSide::A ? scenes.scene_a : scenes.scene_b;
    set_zoom(s, wheel_zoom(s.zoom, delta_pixels));
}

bool scrub_timeline(SceneStates& scenes, std::optional<double> span, float pointer_x) {
    SceneState& a = scenes.scene_a;
    if (!ready_duration(a) || !span) return false;
    const TimelineBounds bounds = *a.timeline_bounds;
    if (bounds.present == 0) return false;
    const std::optional<double> t = timeline_time(bounds, *span, pointer_x);
    // Without a time for this pointer position the cursor stays put; otherwise place_cursor
    // decides the result.
    return t && place_cursor(a, *t);
}

bool drag_timeline(SceneStates& scenes, std::optional<double> span, float pointer_x, bool primary_held) {
    if (!primary_held) return false;
    return scrub_timeline(scenes, span, pointer_x);
}

void type_into(ReviewWorkflow& workflow, TextInput ReviewWorkflow::*input, std::string text) {
    (workflow.*input).text = std::move(text);
}

}  // namespace lw
