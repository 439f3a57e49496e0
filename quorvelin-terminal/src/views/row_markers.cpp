/*
 * Chooses the marker glyph, its colour and the right-edge note for one navigator row, according to
 * the view on screen. row_decoration starts from an empty RowDecoration and hands it to the
 * function for that view's rows; views without one leave it empty, so no marker is drawn. The
 * worst severity per target is collected once per model and kept in its session facts, so
 * decorating a topic row only looks it up.
 */
#include "views/row_markers.hpp"

#include <algorithm>

#include "model/number_text.hpp"
#include "model/session_model.hpp"
#include "model/summaries.hpp"
#include "model/collectors.hpp"
#include "model/value_text.hpp"
#include "views/colours.hpp"
#include "texts/problems.hpp"
#include "texts/session_facts.hpp"

namespace qv {

using namespace ScreenColours;

namespace {

RowDecoration severity_marker(SeverityRank rank) {
    switch (rank) {
        case SeverityRank::Error: return {"✕", BadColour, {}};
        case SeverityRank::Warning: return {"▲", WarnColour, {}};
        case SeverityRank::Unknown: return {"?", MutedColour, {}};
        case SeverityRank::Info:
        case SeverityRank::Other: break;
    }
    // Info and Other leave the switch by break and share this dot.
    return {"·", InfoColour, {}};
}

const auto& worst_severity_by_target(const SessionModel& model) {
    SessionFacts& facts = session_facts(model);
    // Filled on the first call for a model; the returned reference points into those facts and is
    // valid only as long as they keep it.
    if (!facts.worst_by_target) facts.worst_by_target = collect_worst_by_target(model);
    return *facts.worst_by_target;
}

void topic_decoration(const TerminalApp& app, const NavRow& row, RowDecoration& d) {
    const json& details = json_at(row.data, "details");
    const auto p = json_unsigned(json_member(details, "publisher_count"));
    const auto s = json_unsigned(json_member(details, "subscriber_count"));
    std::optional<SeverityRank> worst;
    // Problems belong to the current capture, so on the baseline `worst` stays empty and the
    // marker falls through to the checks below.
    if (!app.model.baseline()) {
        const auto& by_target = worst_severity_by_target(app.model);
        if (auto it = by_target.find(row.id()); it != by_target.end()) worst = it->second;
    }
    // The order sets the precedence: a problem on the topic hides its infrastructure dot, and both
    // hide the publisher and subscriber state.
    if (worst) {
        d = severity_marker(*worst);
    } else if (const std::string_view name = row_id_name(row.id(), RowKind::Topic);
               is_row_kind(row.id(), RowKind::Topic) && is_infrastructure_topic(name)) {
        d = {"·", FaintColour, {}};
    } else if (p) {
        // A subscriber count that is absent does not hollow the marker: 2 publishers with no
        // subscriber count give ●, while a zero on either side gives ○.
        d = (*p == 0 || (s && *s == 0)) ? RowDecoration{"○", FaintColour, {}} : RowDecoration{"●", GoodColour, {}};
    } else if (s && *s == 0) {
        d = {"○", FaintColour, {}};
    }
    const json& capture = viewed_capture(app.model);
    if (is_row_kind(row.id(), RowKind::Topic)) {
        const json* rates = json_path(capture, {"rates", "topics"});
        const json* rate = rates ? json_member(*rates, row_id_name(row.id(), RowKind::Topic)) : nullptr;
        if (rate && rate->is_object()) {
            const std::string* st = json_string_member(*rate, "status");
            // A usable rate takes the place of the counts. A rate without a status is used too;
            // only these two statuses fall back to the counts.
            if (!st || (*st != "not_found" && *st != "no_publisher")) {
                double window = json_number(json_path(capture, {"rates", "window_s"})).value_or(1.0);
                d.annotation = rate_summary(*rate, window);
                return;
            }
        }
    }
    // Needs both counts; 2 publishers and 3 subscribers read "2→3".
    if (p && s) d.annotation = uint_text(*p) + "→" + uint_text(*s);
}

void node_decoration(const TerminalApp& app, const NavRow& row, RowDecoration& d) {
    // Returns early, so the capture's own node shows neither a clock note nor its listed state.
    if (auto own = observer_node_name(app); own && row.id() == row_id(RowKind::Node, *own)) {
        d = {"·", FaintColour, "capture node"};
        return;
    }
    if (auto clock = param_clock_state(app, row_id_name(row.id(), RowKind::Node))) d.annotation = *clock;
    auto listed = json_bool(json_path(row.data, {"details", "listed"}));
    // A missing "listed" value counts as listed; only an explicit false gives the faint hollow
    // marker.
    d.marker_colour = listed && !*listed ? FaintColour : GoodColour;
    d.marker = listed && !*listed ? "○" : "●";
}

void frame_decoration(const TerminalApp& app, const NavRow& row, RowDecoration& d) {
    const std::string_view name = row_id_name(row.id(), RowKind::Frame);
    const auto& multi = cached_multi_parent_frames(app.model);
    if (std::find(multi.begin(), multi.end(), name) != multi.end()) {
        d.marker = "▲";
        d.marker_colour = WarnColour;
    }
    const json* edges = json_member(row.data, "edges");
    if (!edges || !edges->is_array()) return;
    for (const auto& e : *edges) {
        const std::string* child = json_string_member(e, "child");
        // The row's edges may name other children as well. The first edge whose child is this
        // frame decides the note, and later ones are not read.
        if (!child || *child != name) continue;
        if (json_bool(json_member(e, "static")).value_or(false)) {
            d.annotation = "static";
        } else if (auto hz = json_number(json_member(e, "rate_hz"))) {
            d.annotation = fixed_text(*hz, 1) + " Hz";
        }
        return;
    }
}

}  // namespace

RowDecoration row_decoration(const TerminalApp& app, const NavRow& row) {
    RowDecoration d;
    switch (app.view) {
        case ViewId::Health:
            // The summary row is not a problem, so it returns before its data is read for a
            // severity.
            if (row.id() == kHealthSummaryId) return {"≡", AccentColour, {}};
            d = severity_marker(severity_rank_of(json_member(row.data, "severity")));
            if (problem_source(row.data) == ProblemSource::Launch) d.annotation = kLaunchDetector;
            break;
        case ViewId::Graph:
        case ViewId::Topics: topic_decoration(app, row, d); break;
        case ViewId::Nodes: node_decoration(app, row, d); break;
        case ViewId::TF: frame_decoration(app, row, d); break;
        case ViewId::Changes:
        case ViewId::Results:
        case ViewId::Playback:
        case ViewId::Capture:
        case ViewId::Project: break;
    }
    return d;
}

}  // namespace qv
