/*
 * Builds the sidebar's data from connection, scene and run state without changing any of it. The
 * scene lanes are worked out first, by home_layers or by the caller, and then turned into coloured
 * rows beside the arm chips, run history, missing-data note and workspace lines. Side A drives the
 * arms, the rays toggle and the active run; side B only adds its mark in Compare. Run rows and
 * workspace text depend on being connected, while layers and arms do not.
 */
#include "views/model/home/sidebar.hpp"
#include "core/visible_text.hpp"

#include "core/result_texts.hpp"
#include "protocol/number_text.hpp"
#include "scene/scene_state.hpp"
#include "views/model/fixed_controls.hpp"
#include "workflow/element_ids.hpp"

namespace lw::home {

// Side A is tested first, so a ready side B alone gives no lanes. These tests also guard the
// dereferences of prepared_summary that follow them.
std::vector<SceneLane> home_layers(const SceneStates& scenes) {
    if (!scene_ready(scenes.scene_a)) return {};
    if (compare_b_taken(scenes))
        return compare_rows(*scenes.scene_a.prepared_summary, *scenes.scene_b.prepared_summary);
    return arm_scene_facts(*scenes.scene_a.prepared_summary);
}

// For a caller with no lanes in hand; one that already has them for this render can pass them to
// the overload below and avoid building them twice.
SidebarModel sidebar_model(const ConnectionState& connection, const SceneStates& scenes, const RunsHistory& runs) { return sidebar_model(connection, scenes, runs, home_layers(scenes)); }

SidebarModel sidebar_model(const ConnectionState& connection, const SceneStates& scenes, const RunsHistory& runs, const std::vector<SceneLane>& layers) {
    // The lw:: qualifier is needed: inside its own initializer the plain name would mean this
    // local bool, not the function.
    const bool connected = lw::connected(connection);
    const SceneState& a = scenes.scene_a;
    const SceneState& b = scenes.scene_b;
    SidebarModel m;

    m.layers.reserve(layers.size());
    for (const SceneLane& lane : layers)
        m.layers.push_back({lane.label, lane.warn ? Slot::Warning : Slot::Recorded, lane.warn ? Slot::Warning : Slot::Text});

    const bool a_duration = ready_duration(a).has_value();
    // The toggle is muted until side A has a ready duration, whatever show_rays says.
    m.rays = {control_id(FixedControl::RaysToggle), a.show_rays ? Shown("Hide lidar rays") : Shown("Show lidar rays"), false, !a_duration};

    const bool compare = scenes.view_mode == Mode::Compare;
    m.arms.reserve(a.arms.size());
    m.arm_choices.reserve(a.arms.size());
    m.arm_seeds.reserve(a.arms.size());
    // The three arm vectors are filled together, so one index means the same arm in all of them.
    // Both sides' arm_index values are places in side A's list. In Compare with A at 0 and B at 2,
    // and a run chosen for B, the chips start "A · ", nothing, "B · ". If both sides sit on the
    // same arm, only the A mark is shown.
    for (std::size_t i = 0; i < a.arms.size(); ++i) {
        Shown prefix;
        if (compare) {
            if (i == a.arm_index) prefix = "A · ";
            else if (i == b.arm_index && b.run_job_id) prefix = "B · ";
        }
        // Outside Compare the prefix is empty, so only side A's arm is active; in Compare a marked
        // B arm is active too.
        const bool active = !prefix.empty() || i == a.arm_index;
        Shown seed = " · " + shown_uint(a.arms[i].seed);
        m.arms.push_back({"scene-arm-" + num::uint_text(i), prefix + arm_short_caption(a.arms[i].control) + seed,
                          active, false});
        // The seed text is moved only now because the chip label above is built from it.
        m.arm_seeds.push_back(std::move(seed));
        m.arm_choices.push_back({a.arms[i].control.text(), a.arms[i].seed});
    }

    // Counts the rows loaded so far, so it can grow as pages arrive; when not connected it reads 0
    // even if the list still holds rows.
    m.runs_header = "RUNS / " + shown_uint(connected ? runs.list.size() : 0);
    // Set in a writable window and clear in a read-only one.
    m.readonly_chip = !connection.read_only;
    if (connected) {
        m.history.reserve(runs.list.size());
        for (const JobSummary& run : runs.list) {
            HistoryRow row;
            row.chip = {"home-history-" + run.id, display_value(short_job_id(run.id)) + " · " + display_value(humanize(run.operation.text())),
                        a.run_job_id && *a.run_job_id == run.id, false};
            row.run = RunChoice{run.id, RunList::Home};
            // Only runs of a scene check can be loaded into the scene; other runs are still
            // listed.
            row.loadable = is_scene_check(run.operation.value());
            m.history.push_back(std::move(row));
        }
    }
    // A cursor means another page exists. The chip stays in place but muted while a page is
    // loading.
    if (runs.next_cursor) m.more = Chip{control_id(FixedControl::MoreRuns), "Load more runs", false, runs.history_loading};

    if (scene_ready(a) && !a.prepared_summary->not_recorded.empty()) {
        Shown text;
        // Joins the names with commas and closes the sentence: "imu" and "lidar" give "imu, lidar.
        // The scene shows only what was recorded."
        for (const std::string& name : a.prepared_summary->not_recorded) {
            if (!text.empty()) text += ", ";
            text += display_value(name);
        }
        text += ". The scene shows only what was recorded.";
        m.not_recorded = std::move(text);
    }

    // This test is what allows the workspace to be dereferenced, so connected must keep implying
    // that a workspace is present.
    if (connected) {
        m.workspace_context = display_text(connection.workspace->context_id);
        m.workspace_scope = "Source scope · " + display_value(connection.workspace->source_scope);
    } else {
        m.workspace_context = "unopened";
        m.workspace_scope = "Source scope · unavailable";
    }
    return m;
}

}  // namespace lw::home
