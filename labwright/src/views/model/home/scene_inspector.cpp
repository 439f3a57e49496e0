/*
 * Gathers the values that the views around the scene share into one SceneValues, then shapes them
 * into the inspector and the differences column. scene_values must run first: the other functions
 * read its result and never go back to the scene states.
 */
#include "views/model/home/scene_inspector.hpp"

#include "views/model/home/scene_panels.hpp"
#include "views/model/home/sidebar.hpp"

namespace lw::home {
SceneValues scene_values(const SceneStates& scenes) {
    const SceneState& a = scenes.scene_a;
    const SceneState& b = scenes.scene_b;
    SceneValues v;
    v.a_ready = scene_ready(a);
    v.a_duration = ready_duration(a);
    v.b_taken = compare_b_taken(scenes);
    v.cursor = a.playback_cursor;
    v.span = timeline_span_s(scenes);
    v.layers = home_layers(scenes);
    // The flags guard the dereferences: a summary is read only for a side reported ready, and
    // differences need both. Each side is compared at its own current frame.
    if (v.a_ready && v.b_taken)
        v.differences = topic_compare_rows(*a.prepared_summary, *b.prepared_summary, a.current_frame, b.current_frame);
    if (v.a_ready) v.facts = scene_inspector_rows(*a.prepared_summary, a.current_frame);
    return v;
}

Shown scene_cursor_text(const SceneValues& values) {
    if (!values.a_duration) return "—";
    return shown_fixed(values.cursor, 2) + " s";
}

SceneInspectorModel scene_inspector_model(const SceneValues& values) {
    SceneInspectorModel m;
    m.cursor_text = scene_cursor_text(values);
    // Without facts has_facts stays false, and the badge, title, rows and notes keep their empty
    // defaults.
    if (!values.facts) return m;
    const SceneInspection& f = *values.facts;
    m.has_facts = true;
    m.badge = f.badge_label;
    m.badge_tone = f.badge_warn ? PillTone::Warning : PillTone::Accent;
    m.title = f.badge_text;
    for (const InspectorRow& r : f.rows) m.rows.push_back({r.label, r.value, r.warn ? Slot::Warning : Slot::Text});
    m.notes = f.notes;
    return m;
}

std::optional<SceneDifferencesModel> scene_differences_model(const SceneValues& values, bool compare_active) {
    // Differences can be held while the frame's compare value is false, so both are tested.
    if (!compare_active || !values.differences) return std::nullopt;
    SceneDifferencesModel m;
    for (const CompareRow& r : values.differences->rows) {
        m.rows.push_back({r.label, r.a_text, r.b_text, r.differs ? Slot::Warning : Slot::SecondaryText});
    }
    m.notes = values.differences->notes;
    return m;
}

}  // namespace lw::home
