/*
 * Words the parts of a session as short texts for the screen: rates, launch readiness, clock
 * source, observer node, graph time, connections and comparison warnings. The functions read the
 * document or the app's model and change neither. Where data is missing they say so in words or
 * return no value, so a gap is not mistaken for a measurement. Those that follow the viewed side
 * go through the model, and their answers can change after a side switch.
 */
#include "model/summaries.hpp"

#include "model/number_text.hpp"
#include "model/value_text.hpp"

namespace qv {

namespace {

constexpr std::string_view kObserverPrefix = "/tarvane_";

bool is_observer_name(const std::string& s) {
    // The length test demands something after the prefix: "/tarvane_12" passes, while "/tarvane_"
    // and "/tarvane_1a" do not.
    if (s.size() <= kObserverPrefix.size() || !std::string_view(s).starts_with(kObserverPrefix)) return false;
    for (std::size_t i = kObserverPrefix.size(); i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

}  // namespace

std::string rate_summary(const json& rate, double window_s) {
    // A mean rate wins over whatever count or status stands beside it.
    if (auto mean = json_number(json_member(rate, "mean_rate_hz"))) {
        return fixed_text(*mean, 1) + " Hz";
    }
    const auto count = json_unsigned(json_member(rate, "count"));
    const std::string* status = json_string_member(rate, "status");
    // A count is shown just for these two statuses, where it covers the window: 3 messages read as
    // "3 in", then the window's seconds. With another status the count is ignored.
    if (count && status && (*status == "measured" || *status == "silent")) {
        std::string out = uint_text(*count);
        out += " in ";
        append_float(out, window_s);
        out += " s";
        return out;
    }
    // Has to precede the general case, which would word it as "observer limited".
    if (status && *status == "observer_limited") return "limited";
    if (status) {
        // Other statuses are shown as written with underscores turned to spaces, so "not_started"
        // becomes "not started". "measured" without a usable count ends here too.
        std::string out = *status;
        for (char& c : out) {
            if (c == '_') c = ' ';
        }
        return out;
    }
    return "unknown";
}

std::string readiness_summary(const json& launch) {
    if (!launch.is_object()) return "unknown \xC2\xB7 no owned launch";
    std::string r = value_text(json_member(launch, "readiness"));
    // A stated readiness is passed on unchanged; the declared checks are consulted just to qualify
    // an unknown one, and passing them does not turn it into ready.
    if (r != "unknown") return r;
    if (const std::string* status = json_string(json_path(launch, {"readiness_checks", "status"}))) {
        if (*status == "passed") return "unknown (declared checks passed; not a readiness claim)";
        return "unknown";
    }
    return "unknown (no declared checks)";
}

// Sources are tried from strongest to weakest: a value read from the node, then the fact that it
// was queried, then an old value. A node that was queried without a boolean result therefore shows
// "?" even if stale values exist for it.
std::optional<std::string> param_clock_state(const TerminalApp& app, std::string_view node) {
    const json& graph = json_at(viewed_capture(app.model), "graph");
    if (const json* params = json_member(graph, "node_parameters")) {
        if (auto sim = json_bool(json_path(json_at(*params, node), {"use_sim_time"}))) {
            return std::string(*sim ? "sim" : "wall");
        }
    }
    if (const json* queried = json_member(graph, "parameters_queried"); queried && queried->is_array()) {
        for (const auto& e : *queried) {
            if (e.is_string() && e.get_ref<const std::string&>() == node) return std::string("?");
        }
    }
    if (const json* values = json_path(graph, {"parameters_stale", "values"})) {
        if (json_at(*values, node).is_object()) return std::string("stale");
    }
    return std::nullopt;
}

std::optional<std::string> observer_node_name(const TerminalApp& app) {
    // The name the session reports is used on the current side; the baseline goes by its own node
    // list.
    if (!app.model.baseline()) {
        if (const std::string* node = json_string(json_path(app.model.session, {"problems", "observer", "node"}))) {
            return *node;
        }
    }
    const json* nodes = json_path(viewed_capture(app.model), {"graph", "nodes"});
    if (!nodes || !nodes->is_array()) return std::nullopt;
    const std::string* found = nullptr;
    for (const auto& e : *nodes) {
        if (!e.is_string() || !is_observer_name(e.get_ref<const std::string&>())) continue;
        // Two matching names leave no way to tell which is the observer, so neither is reported.
        if (found) return std::nullopt;
        found = &e.get_ref<const std::string&>();
    }
    if (!found) return std::nullopt;
    return *found;
}

std::size_t count_nodes_excluding_observer(const TerminalApp& app) {
    const auto obs = observer_node_name(app);
    // Entity ids carry the row kind prefix, so the bare name is turned into a row id before
    // comparing.
    const std::string obs_id = obs ? row_id(RowKind::Node, *obs) : std::string();
    std::size_t n = 0;
    for (std::size_t i = 0; i < app.model.entities.size(); ++i) {
        // Kinds and entities share positions. With five nodes, one of them the observer, the
        // result is 4; with no observer known it is 5.
        if (app.model.entity_kinds[i] != EntityKind::Node) continue;
        if (obs && id_text(json_member(app.model.entities[i], "id")) == obs_id) continue;
        ++n;
    }
    return n;
}

std::string graph_observed_text(const TerminalApp& app) {
    const json& graph = json_at(viewed_capture(app.model), "graph");
    if (graph.is_object()) {
        return "Graph observed: " + value_text(json_member(graph, "generated_at")) +
               " s Unix wall time \xC2\xB7 discovery completeness unknown";
    }
    return "Graph observation unavailable \xC2\xB7 discovery completeness unknown";
}

std::string connection_pager_text(const TerminalApp& app) {
    const auto rows = entity_edges(app.model, app.selected_id);
    // Also covers an entity without connections, where position 0 is already past the end.
    if (app.selected_connection >= rows.size()) return std::string();
    std::string out = "Connection ";
    // The selection counts from 0 and the text from 1: position 0 of three rows reads "Connection
    // 1/3".
    append_uint(out, app.selected_connection + 1);
    out += '/';
    append_uint(out, rows.size());
    out += ": ";
    out += rows[app.selected_connection].label();
    out += "\nTab + \xE2\x86\x91/\xE2\x86\x93 choose; Enter follows\n\n";
    return out;
}

std::string structural_changes_text(const TerminalSession& session) {
    std::string out = "No structural changes available.\n\n";
    // The warnings are appended below the fixed opening words; no comparison is made here.
    json_to_text(json_at(session, {"comparison", "warnings"}), 0, out);
    return out;
}

}  // namespace qv
