/*
 * Builds the home screen's frame in one pass from the workbench and a single instant. home_values
 * derives the shared facts first; home_frame then fills the header, footer and layout from them
 * and from the workbench, and adds the panel model in Live. The freshness pill, the live clock,
 * the mode buttons and the live panel are all judged at the same `now`, so they agree within a
 * frame.
 */
#include "views/model/home/home_frame.hpp"
#include "views/model/home/footer_status.hpp"
#include "views/model/home/home_rows.hpp"
#include "core/visible_text.hpp"

#include <chrono>

#include "protocol/number_text.hpp"
#include "scene/live_watch.hpp"
#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"
#include "workflow/modes.hpp"

namespace lw::frame {

HomeValues home_values(const ConnectionState& connection, const SceneStates& scenes, const JobWatch& job, Instant now) {
    HomeValues v;
    v.now = now;
    v.connected = lw::connected(connection);
    v.compare_active = compare_active(scenes);
    v.live_fresh = is_live_fresh(job.live_watch, now);
    v.stale_age = live_stale_age(job.live_watch, now);
    v.live_clock = live_clock(job.live_watch, now);
    v.a_ready = scene_ready(scenes.scene_a);
    // The dereference of prepared_summary rests on a_ready, so that test stays first. A ready
    // scene without a duration leaves the value empty, and the footer then names no source.
    if (v.a_ready && scenes.scene_a.prepared_summary->duration_s) v.scene_a_duration = *scenes.scene_a.prepared_summary->duration_s;
    v.b_taken = compare_b_taken(scenes);
    return v;
}

namespace {

// A control's label and state; a control left out here does not build. Its id is its row's.
ChipModel header_control_state(HeaderControl control, const char* id, const Workbench& wb, const HomeValues& v) {
    switch (control) {
    case HeaderControl::Search: return {id, "Search", false, false};
    case HeaderControl::Runs: return {id, "Runs", wb.panes.sheet_open(), false};
    case HeaderControl::Details: return {id, "Details", false, false};
    // The flag is the index: unconnected takes entry 0, "Connect", and connected entry 1,
    // "Reconnect".
    case HeaderControl::Connect: return {id, Shown(connect_labels[v.connected ? 1 : 0]), false, false};
    case HeaderControl::Theme: return {id, {}, false, false};
    }
    // Reached only by a value outside the enum. The switch has no default case, so the compiler
    // can still name a control that lacks one.
    return {};
}

// The control's model, its label ending with its key where its row shows the key there.
ChipModel header_control(HeaderControl control, const Workbench& wb, const HomeValues& v) {
    const HeaderControlRow& row = row_of(header_control_rows, control);
    ChipModel m = header_control_state(control, row.id, wb, v);
    // Only Search's row has a label_key; the other labels pass through unchanged.
    if (row.label_key) m.label = m.label + "  " + key_hint(*row.label_key);
    return m;
}

}  // namespace

// `seconds` comes already formatted: "4" gives "STALE · last update 4 s ago".
Shown live_stale(const Shown& seconds) { return "STALE · last update " + seconds + " s ago"; }

HomeFrame home_frame(const Workbench& wb, Instant now) {
    HomeFrame f;
    f.values = home_values(wb.connection, wb.scenes, wb.job, now);
    // A reference into the frame's own values, which are therefore filled before any section reads
    // them.
    const HomeValues& v = f.values;
    const bool live = wb.scenes.view_mode == Mode::Live;

    HomeHeader& h = f.header;
    h.brand = "◇ QUORVELIN";
    // The workspace is read only on the connected branch, since connected means one is open. Scene
    // A's label counts only with a run job id; with neither, the line reads "unopened / no run
    // selected".
    h.context_line = (v.connected ? display_value(wb.connection.workspace->context_id) : Shown("unopened")) + " / " +
                     (wb.scenes.scene_a.run_job_id ? wb.scenes.scene_a.run_label : Shown("no run selected"));
    // Each button is stored at its mode's enum value, not at its row's place in the table.
    for (const ModeRow& row : mode_rows)
        h.modes[static_cast<std::size_t>(row.value)] = {row.id, key_hint(row.action), Shown(row.label),
                                                       wb.scenes.view_mode == row.value, mode_allowed(wb.scenes, wb.job, row.value, now)};
    if (live) {
        if (v.stale_age)
            h.freshness = PillModel{live_stale(shown_fixed(*v.stale_age, 0)), home::PillTone::Warning};
        else
            h.freshness = PillModel{Shown(live_fresh), home::PillTone::Success};
        h.live_clock = v.live_clock ? "T+" + shown_fixed(*v.live_clock, 1) + " s" : Shown(live_clock_unreported);
        // A read-only connection gets no stop button at all; a writable one always gets it in
        // Live, muted while the job is not an owned, active one.
        if (!wb.connection.read_only) h.stop = ChipModel{element::live_stop, "■ Stop owned run", false, !is_owned_active_job(wb.job)};
    }
    h.safety = PillModel{"SIM ONLY · HARDWARE OFF", home::PillTone::Neutral};
    for (const HeaderControl control : enum_values<HeaderControl>())
        h.controls[static_cast<std::size_t>(control)] = header_control(control, wb, v);

    HomeFooter& ft = f.footer;
    ft.connection = {Shown(wb.connection.label), v.connected ? Slot::Success : Slot::Warning};
    ft.operations = {wb.connection.read_only ? Shown("Read-only inspection") : Shown("Local manual operations"), Slot::SecondaryText};
    if (v.scene_a_duration) ft.source = SlotText{"Source: recorded MCAP", Slot::Recorded};
    ft.status = {footer_status_line(wb), Slot::Warning};
    ft.no_commands = {"No live robot commands", Slot::SecondaryText};

    HomeLayout& l = f.layout;
    l.live = live;
    l.scene_b = !live && v.compare_active;
    // Differences needs both summaries ready, which is stricter than scene_b: while B shows a run
    // that is still being prepared, its panel is already there but the side stays Inspector.
    if (live) l.side = SidePanel::None;
    else if (v.compare_active && v.a_ready && v.b_taken) l.side = SidePanel::Differences;
    else l.side = SidePanel::Inspector;
    l.dock_height = wb.scenes.view_mode == Mode::Replay ? 212 : 42;
    l.overlay = wb.panes.overlay;
    if (live) f.live_panel = home::live_panel_model(wb.job, now);
    return f;
}

}  // namespace lw::frame
