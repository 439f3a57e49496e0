// The listeners of input other than clicks: the wheel over a scene view zooms it, a press or a
// drag on the timeline lanes moves side A's cursor, typing into a review input keeps its text.
// Like a click listener, each one runs on the UI thread and changes only the group it takes.
#pragma once

#include <optional>
#include <string>

#include "core/workbench.hpp"

namespace lw {

// The zoom after one wheel step: × 1.1 for a delta above 0, else × 1/1.1, held to 1.0..8.0.
float wheel_zoom(float zoom, float delta_pixels);

// The wheel over a side's scene view: stores the new zoom. The caller always re-renders.
void zoom_scene(SceneStates& scenes, ArmSide side, float delta_pixels);

// A press (scrub) or a drag with the primary button held (drag) on the lanes at window x:
// sets side A's cursor and seek target through the inverse time mapping, capped at side A's
// duration. False when it changed nothing (not ready, never laid out, no usable width, no
// span, a negative duration): the caller re-renders only on true.
bool scrub_timeline(SceneStates& scenes, std::optional<double> span, float pointer_x);
bool drag_timeline(SceneStates& scenes, std::optional<double> span, float pointer_x, bool primary_held);

// Typing into one of the review inputs (the editor, the reviewer and rationale inputs): the
// input holds the text at once; the next render's apply leaves the widget as it is.
void type_into(ReviewWorkflow& workflow, TextInput ReviewWorkflow::*input, std::string text);

}  // namespace lw
