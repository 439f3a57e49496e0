/*
 * Turns the followed job's watch into a pill, a headline, four facts and the event rows. The age
 * of the last report and the run clock are read once at the start from the same instant, so the
 * pill and the facts cannot disagree within one model. Event times are counted from the first
 * Running event in the list, not from that clock.
 */
#include "views/model/home/live_panel.hpp"
#include "core/visible_text.hpp"

#include <chrono>

#include "protocol/utf8.hpp"

namespace lw::home {

Shown live_job_value(const std::optional<std::string>& job_id) {
    if (!job_id) return "none";
    const std::string& id = *job_id;
    // The cut is made only when byte 12 starts a character; if a multi-byte character lies across
    // that point, the whole id is shown instead of a shorter piece.
    if (id.size() > 12 && utf8::is_char_boundary(id, 12)) return display_text(id.substr(0, 12));
    return display_text(id);
}

namespace {

// A run that ended without succeeding: failed, invalid, canceled or interrupted.
bool is_warning_kind(std::optional<JobState> kind) {
    return kind && job_state_finished(*kind) && *kind != JobState::Succeeded;
}

}  // namespace

LivePanelModel live_panel_model(const JobWatch& job, Instant now) {
    const LiveJobWatch& watch = job.live_watch;
    const std::optional<double> stale = live_stale_age(watch, now);
    const std::optional<double> clock = live_clock(watch, now);

    LivePanelModel m;
    if (stale) {
        m.pill_text = "STALE";
        m.pill_tone = PillTone::Warning;
    } else {
        m.pill_text = "● LIVE · SIM";
        m.pill_tone = PillTone::Success;
    }
    m.headline = "Run in progress · " + display_value(watch.phase ? job_phase_text(*watch.phase) : std::string_view());
    m.facts.reserve(4);
    m.facts.push_back({"Job", live_job_value(job.current_job_id)});
    m.facts.push_back({"Ownership", watch.owned ? Shown("owned by this service") : Shown("not owned")});
    m.facts.push_back({"Elapsed", clock ? "T+" + shown_fixed(*clock, 1) + " s since running" : Shown("elapsed unreported")});
    m.facts.push_back({"Last report", stale ? shown_fixed(*stale, 0) + " s ago" : Shown("fresh (under 3 s)")});

    // Stays null when no event is Running, and then each row shows the dash.
    const LiveEventEntry* base = nullptr;
    for (const LiveEventEntry& e : watch.events)
        if (e.kind.value() == JobState::Running) {
            base = &e;
            break;
        }
    m.events.reserve(watch.events.size());
    for (auto it = watch.events.rbegin(); it != watch.events.rend(); ++it) {
        LiveEventRow row;
        row.sequence = it->sequence;
        // A difference needs both wall times. An event 2.5 before the base reads "T-2.5" and one
        // 12.3 after it "T+12.3"; the sign is taken from the rounded digits, so a plus never
        // stands before a minus.
        if (base && base->wall_time && it->wall_time) {
            const double d = *it->wall_time - *base->wall_time;
            const Shown digits = shown_fixed(d, 1);
            row.time_text = digits.str().starts_with('-') ? "T" + digits : "T+" + digits;
        } else {
            row.time_text = "—";
        }
        row.text = display_value(it->kind.text()) + " · #" + shown_uint(it->sequence);
        row.slot = is_warning_kind(it->kind.value()) ? Slot::Warning : Slot::Text;
        m.events.push_back(std::move(row));
    }
    return m;
}

}  // namespace lw::home
