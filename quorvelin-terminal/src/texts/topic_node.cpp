/*
 * Builds the inspector text for the selected topic or node as one string, section by section, from
 * the session's JSON. topic_node_inspector_text sets the order: header, live rate or clock,
 * message inspection, metadata, source mapping, observation and connections. The section builders
 * look up their data by the selected id and put a missing section into words. Live readings and
 * observations apply to the current side only, while the message section compares its recorded
 * side with the viewed one.
 */
#include "texts/topic_node.hpp"

#include <algorithm>
#include <vector>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"
#include "model/summaries.hpp"
#include "model/value_text.hpp"
#include "texts/text_util.hpp"
#include "model/collectors.hpp"

namespace qv {

namespace {

std::string_view side_name(const SessionModel& model) { return model.baseline() ? "baseline" : "current"; }

bool is_string_value(const json* v, std::string_view word) {
    const std::string* s = json_string(v);
    return s && *s == word;
}

// Reads the current side's graph whatever side is viewed; the inspector calls it only when the
// baseline is not shown. param_clock_state decides the wording: no value, "sim" or "wall", "?",
// and whatever else is left is treated as a stale reading.
std::string clock_block(const TerminalApp& app, std::string_view node) {
    const json& graph = json_at(app.model.session, {"current", "graph"});
    const std::optional<std::string> state = param_clock_state(app, node);
    if (!state) return "\nCLOCK  not read for this node\n";
    if (*state == "sim" || *state == "wall") {
        const json& use_sim_time = json_at(json_at(json_at(graph, "node_parameters"), node), "use_sim_time");
        return "\nCLOCK  use_sim_time: " + use_sim_time.dump() + " · read by Quorvelin (" +
               value_text(json_member(graph, "parameters_status")) + ")\n";
    }
    if (*state == "?") return "\nCLOCK  use_sim_time unknown: the node did not answer the parameter read\n";
    const double age = json_number(json_path(graph, {"parameters_stale", "age_s"})).value_or(0.0);
    return "\nCLOCK  last value is stale (" + float_text(age) + " s old); not used for findings\n";
}

// Optional figures are added only when they are numbers, while rate, status and message count get
// a line in every case. `window` is the session's sample window and is used when the rate carries
// no duration of its own.
std::string measured_rate_lines(const json& rates, const json& rate, std::string_view topic, double window) {
    std::string out;
    const json* status = json_member(rate, "status");
    std::string line = "Rate: ";
    if (auto hz = json_number(json_member(rate, "mean_rate_hz"))) {
        line += fixed_text(*hz, 1) + " Hz";
    } else {
        line += value_text(json_member(rate, "rate_note"));
    }
    // Adds nothing when the topic has no numeric bound, so the line runs straight on to the
    // status.
    line += expected_rate_text(rates, topic, {" · expected ", " · expected at most ", " · expected at least "});
    out += line + " · status: " + value_text(status) + "\n";
    const std::vector<std::string> samples =
        value_texts(json_at(json_at(json_at(rates, "checks"), topic), "samples"));
    if (!samples.empty()) out += "Recent samples against the declared rate: " + join_texts(samples, ", ") + "\n";
    const double duration = json_number(json_member(rate, "duration_s")).value_or(window);
    out += "Messages: " + value_text(json_member(rate, "count")) + " in " + fixed_text(duration, 2) + " s";
    const auto min_gap = json_number(json_member(rate, "min_gap_s"));
    const auto max_gap = json_number(json_member(rate, "max_gap_s"));
    // A range needs both ends: with only one gap known, neither is shown.
    if (min_gap && max_gap) out += " · gaps " + fixed_text(*min_gap, 3) + "–" + fixed_text(*max_gap, 3) + " s";
    const auto size = json_number(json_member(rate, "mean_size_bytes"));
    const auto bytes_per_s = json_number(json_member(rate, "bytes_per_s"));
    if (size && bytes_per_s) {
        // Decimal kilobytes: 1500 bytes per second become 1.5 KB/s.
        out += " · " + float_text(*size) + " B per message · " + fixed_text(*bytes_per_s / 1000, 1) + " KB/s";
    }
    out += '\n';
    if (auto age = json_number(json_member(rate, "last_receipt_age_s"))) {
        out += "Last receipt: " + fixed_text(*age, 2) + " s before the sample ended\n";
    }
    if (auto offset = json_number(json_member(rate, "stamp_offset_unverified_s"))) {
        out += "Stamp offset (unverified): " + fixed_text(*offset, 3) + " s; a shared clock is not established\n";
    } else if (const json* note = json_member(rate, "stamp_note"); json_string(note)) {
        out += "Stamp: " + value_text(note) + "\n";
    }
    if (is_string_value(status, "observer_limited")) out += value_text(json_member(rate, "reason")) + "\n";
    return out;
}

// The result is appended to "not sampled this refresh", so it brings its own ":" or ";". The first
// matching cause wins: a reason in the plan's skipped list, then an infrastructure topic, then a
// captured publisher count of 0, and last the note about the next refresh.
std::string not_sampled_note(const TerminalApp& app, const json& rates, std::string_view topic) {
    const json& skipped = json_at(json_at(rates, "plan"), "skipped");
    if (skipped.is_array()) {
        for (const auto& e : skipped) {
            const std::string* t = json_string_member(e, "topic");
            if (t && *t == topic) return ": " + value_text(json_member(e, "reason"));
        }
    }
    if (is_infrastructure_topic(topic)) return ": infrastructure topic; never sampled";
    if (const json* entity = find_entity(app.model, app.selected_id)) {
        const json* count = json_path(*entity, {"details", "publisher_count"});
        // Only an integer 0 counts as no publisher; an absent or non-integer count proves nothing
        // and falls through.
        if (count && count->is_number_integer() && json_unsigned(count) == 0u) {
            return ": no publisher in this capture; nothing to sample";
        }
    }
    return "; it is sampled on the next refresh while selected";
}

std::string rate_block(const TerminalApp& app, std::string_view topic) {
    const TerminalSession& s = app.model.session;
    // Window, reasons and declared rates come from the current capture, the measurement itself
    // from the viewed one. The two agree because the inspector calls this only when the baseline
    // is not shown.
    const json& rates = json_at(s, {"current", "rates"});
    const std::string* reason_raw = json_string(&json_at(json_at(rates, {"plan", "reasons"}), topic));
    const json& rate = json_at(json_at(viewed_capture(app.model), {"rates", "topics"}), topic);
    // A topic without a rate object was not sampled; the kind check also keeps a selection of
    // another kind from being given a rate.
    if (!is_row_kind(app.selected_id, RowKind::Topic) || !rate.is_object()) {
        return "\nLIVE RATE  not sampled this refresh" + not_sampled_note(app, rates, topic) + "\n";
    }
    const double window = json_number(json_member(rates, "window_s")).value_or(1.0);
    std::string out =
        "\nLIVE RATE  received at this observer · " + float_text(window) + " s sample · best-effort, volatile QoS\n";
    const json* status = json_member(rate, "status");
    // The statuses tested here and in the next branch replace the figures with a sentence; any
    // other status, even a missing one, goes to measured_rate_lines.
    if (is_string_value(status, "not_found") || is_string_value(status, "type_unavailable")) {
        out += "Not measured: " + value_text(json_member(rate, "reason")) + "\n";
    } else if (is_string_value(status, "no_publisher")) {
        out += "No publisher in discovery; nothing to measure.\n";
    } else {
        out += measured_rate_lines(rates, rate, topic, window);
    }
    if (reason_raw) out += "Sampled because: " + sanitize_display_text(*reason_raw) + "\n";
    return out;
}

std::string observation_text(const TerminalApp& app) {
    if (app.model.baseline()) return "\nDevelopment observations belong to the current selection only.\n";
    const bool topics = app.view != ViewId::Nodes;
    const std::string_view key = topics ? "message_tf" : "configuration_diff";
    const RowKind kind = topics ? RowKind::Topic : RowKind::Node;
    const std::string_view member = topics ? "topic" : "node";
    const std::string_view label =
        topics ? "MESSAGE-TIME TF · t queries configured target" : "CONFIGURATION DIFF · d compares selected node";
    const json& observation = json_at(app.model.session, key);
    // The session holds one observation under each key, made for one entity. Comparing whole row
    // ids keeps it from appearing under any other selection.
    if (row_id(kind, id_text(json_member(observation, member))) == app.selected_id) {
        return "\n" + std::string(label) + "\n" + json_to_text(observation);
    }
    return "\n" + std::string(label) + "\nNo observation for this selection.\n";
}

// Looks in two places: a mapping on the captured entity wins, then the project's table keyed by
// row id. The table is consulted for the current side only, so a baseline entity without its own
// mapping reads as unknown.
std::string source_mapping_text(const TerminalApp& app) {
    if (const json* entity = find_entity(app.model, app.selected_id)) {
        if (const json* mapping = json_member(*entity, "project_mapping")) return json_to_text(*mapping);
    }
    const json& mappings = json_at(app.model.session, {"project", "source_mappings"});
    if (!app.model.baseline() && mappings.is_object()) {
        const auto it = mappings.find(app.selected_id);
        if (it != mappings.end()) return json_to_text(*it);
    }
    return "Unknown: no source declaration linked to this captured entity.\n";
}

}  // namespace

std::string message_inspection_text(const TerminalApp& app) {
    const json& inspection = json_at(app.model.session, "inspection");
    const std::string* entity_id = json_string_member(inspection, "entity_id");
    const std::string* side = json_string_member(inspection, "side");
    std::string body;
    // The session keeps a single inspection. Both entity and side must match, or samples taken on
    // one side would be shown under the same topic of the other.
    if (entity_id && *entity_id == app.selected_id && side && *side == side_name(app.model)) {
        const json& messages_value = json_at(inspection, {"observations", "peek", "messages"});
        // Any value but an array is read as no messages, so the sample count is 0. The empty array
        // is static because `messages` only refers to it.
        static const json kNone = json::array();
        const json& messages = messages_value.is_array() ? messages_value : kNone;
        std::vector<std::string> frames = message_frame_ids(messages);
        for (auto& f : frames) f = sanitize_display_text(f);
        const json* observed = json_member(inspection, "graph_observed_at");
        body = "Outcome: " + value_text(json_member(inspection, "status")) +
               " · sample count: " + uint_text(messages.size()) +
               " · frame: " + (frames.empty() ? std::string("unknown") : join_texts(frames, ", ")) +
               "\nInspection requested: " + value_text(json_member(inspection, "requested_at")) +
               " · started: " + value_text(json_member(inspection, "started_at")) +
               " · finished: " + value_text(json_member(inspection, "finished_at")) + "\nGraph observed: " +
               (observed ? value_text(observed) + " s Unix wall time"
                         : std::string("unknown (not recorded for this inspection)")) +
               " (separate observation)\nDiscovery completeness: unknown\n";
        if (!messages.empty()) {
            body += "\nSAMPLED VALUES\n";
            json_to_text(messages, 0, body);
        }
        const json* collection_error = json_member(inspection, "collection_error");
        if (const std::string* ce = json_string(collection_error)) {
            body += "\nINSPECTION ERRORS\nCollection worker: " + sanitize_display_text(*ce) + "\n";
        }
        const json* errors = json_member(inspection, "errors");
        // An absent member and an empty object both mean there is nothing to list.
        if (errors && !(errors->is_object() && errors->empty())) {
            if (!collection_error) body += "\nINSPECTION ERRORS\n";
            json_to_text(*errors, 0, body);
        }
        // A copy, so that taking the messages out below leaves the session as it was.
        json provenance = inspection;
        json* peek = nullptr;
        // Checked step by step because operator[] on a non-const object inserts a missing key,
        // which would then show up in the printed provenance.
        if (provenance.contains("observations") && provenance["observations"].is_object() &&
            provenance["observations"].contains("peek")) {
            peek = &provenance["observations"]["peek"];
        }
        // The messages are already listed under SAMPLED VALUES; leaving them in would print them
        // twice.
        if (peek && peek->is_object()) peek->erase("messages");
        body += "\nPROVENANCE AND BOUNDS\n";
        json_to_text(provenance, 0, body);
    } else {
        body = "No inspection for this selected topic and capture side.\n";
    }
    return "\nMESSAGE INSPECTION · i requests or retries bounded samples and shape\n" + body;
}

std::string topic_node_inspector_text(const TerminalApp& app) {
    const bool topics = app.view != ViewId::Nodes;
    const NavRow* row = selected_row(app);
    const std::string id = string_value_text(app.selected_id);
    // The row at the selected position may belong to another id, so its flag counts only when the
    // ids agree. The flagged case returns early: rate, clock, mapping and connections are left
    // out, and the row's own data is printed as prior evidence.
    if (row && row->id() == app.selected_id &&
        json_bool(json_member(row->data, "observation_unavailable")) == true) {
        return id + "\nUnavailable in latest graph capture. Selection retained for comparison.\n" +
               graph_observed_text(app) + "\n" + (topics ? message_inspection_text(app) : std::string()) +
               "\nPrior row evidence: " + json_to_text(row->data);
    }
    std::string out = id + "\n" + graph_observed_text(app) + "\n";
    // Rate and clock sections read the current capture, so a baseline view leaves them out.
    if (!app.model.baseline()) {
        out += topics ? rate_block(app, row_id_name(app.selected_id, RowKind::Topic))
                      : clock_block(app, row_id_name(app.selected_id, RowKind::Node));
    }
    if (topics) out += message_inspection_text(app);
    out += "\nCONNECTIONS AND ENTITY METADATA\n" + connection_pager_text(app);
    // There is no row when `selected` is past the end of the list; the sections that go by the
    // selected id are still written.
    if (row) {
        const json& details = json_at(row->data, "details");
        if (topics) {
            out += "Observed endpoints: " + value_text(json_member(details, "publisher_count")) + " publishers · " +
                   value_text(json_member(details, "subscriber_count")) +
                   " subscribers (discovery completeness unknown)\n";
        }
        json_to_text(details, 0, out);
    }
    out += "\nSOURCE MAPPING\n" + source_mapping_text(app);
    out += observation_text(app);
    out += "\n\nCONNECTIONS / captured QoS\n";
    const std::vector<NavRow> connections = entity_edges(app.model, app.selected_id);
    for (std::size_t i = 0; i < connections.size(); ++i) {
        // `selected_connection` is an index into this list in the order entity_edges returns it.
        // Both markers are two characters long, so the labels line up.
        out += i == app.selected_connection ? "› " : "  ";
        out += connections[i].label() + "\n  Type: " + value_text(json_member(connections[i].data, "type")) +
               "\n  QoS:\n";
        json_to_text(json_at(connections[i].data, "qos"), 0, out);
        out += '\n';
    }
    out += "\nMessage/frame mapping: unknown\nTab, ↑/↓ select connection; Enter follows; Backspace returns.";
    return out;
}

}  // namespace qv
