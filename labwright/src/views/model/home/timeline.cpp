/*
 * Sizes the timeline strip and picks its right side: the live note, the not-ready note, or the
 * lanes with their inputs.
 */
#include "views/model/home/timeline.hpp"
#include "views/model/fixed_controls.hpp"

#include <algorithm>

namespace lw::home {

// Clamping before the cast keeps a huge count from overflowing int. Up to 3 layers give 104, 5
// give 172, and 7 or more give 240 cut to 220.
int timeline_height(std::size_t layers) {
    const std::size_t rows = std::min<std::size_t>(std::max<std::size_t>(layers, 3), 7);
    return std::min(static_cast<int>(rows) * 34 + 2, 220);
}

TimelineModel timeline_model(const SceneStates& scenes, const SceneValues& v) {
    TimelineModel m;
    m.height = timeline_height(v.layers.size());
    const bool playing = scenes.scene_a.playing;
    m.play = {control_id(FixedControl::ScenePlay), playing ? Shown("❚❚ Pause") : Shown("▶ Play"), playing, !v.a_duration};
    m.cursor_text = scene_cursor_text(v);
    // Live is tested first, so its note shows even when a scene is ready. The next branch rules
    // out a missing span before it is dereferenced.
    if (scenes.view_mode == Mode::Live) {
        m.right = TimelineModel::Right::LiveNote;
        m.note = timeline_live_note;
    } else if (!v.a_ready || !v.a_duration || !v.span) {
        m.right = TimelineModel::Right::NotReadyNote;
        m.note = timeline_not_ready_note;
    } else {
        m.right = TimelineModel::Right::Lanes;
        m.layers = v.layers;
        m.span = *v.span;
        m.cursor = v.cursor;
    }
    return m;
}

}  // namespace lw::home
