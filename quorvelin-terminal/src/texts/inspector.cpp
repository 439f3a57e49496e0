/*
 * Builds the text that explains the current selection, one builder per view, with inspector_text
 * choosing among them. Raw evidence is checked before the view, so it replaces the text of
 * whichever view is open. Texts that depend on the selected row are written into the caller's
 * scratch string, while the Health overview, the Capture text and the raw session are stored
 * beside the model and returned as views of that storage. prepare_session_facts can fill the first
 * two of these ahead of time; otherwise they are built on first use.
 */
#include "texts/inspector.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"
#include "model/summaries.hpp"
#include "model/value_text.hpp"
#include "texts/overview.hpp"
#include "texts/playback_project.hpp"
#include "texts/problem_detail.hpp"
#include "texts/session_facts.hpp"
#include "texts/text_util.hpp"
#include "texts/topic_node.hpp"
#include "model/collectors.hpp"

namespace qv {

namespace {

// Cuts or pads to 18 columns, so a box takes 20 with its brackets whatever the name, and the
// arrows of the diagram line up.
std::string boxed(std::string_view text) { return "[" + pad_right(fit_to_width(text, 18), 18) + "]"; }

std::string graph_text(const TerminalApp& app, const NavRow* row) {
    const SessionModel& model = app.model;
    const std::string id = string_value_text(app.selected_id);
    // The row counts only when it is the selected entity itself. A flag that is missing or not a
    // boolean does not equal true, so the normal graph is drawn; when it is set, the row's earlier
    // data is shown instead of a diagram.
    if (row && row->id() == app.selected_id &&
        json_bool(json_member(row->data, "observation_unavailable")) == true) {
        return id + "\nUnavailable in latest graph capture. Selection retained for comparison.\n" +
               graph_observed_text(app) + "\nPrior row evidence: " + json_to_text(row->data);
    }
    // Static so that the edges reference below has something lasting to bind to when the topic has
    // no entry; both choices are lvalues, so no edge list is copied.
    static const std::vector<json> kNoEdges;
    const auto found = model.edges_by_endpoint.find(app.selected_id);
    const std::vector<json>& edges = found == model.edges_by_endpoint.end() ? kNoEdges : found->second;
    const std::vector<std::string> pubs = collect_publisher_nodes(edges);
    const std::vector<std::string> subs = collect_subscriber_nodes(edges);
    std::string diagram;
    if (edges.empty()) {
        diagram = "No captured connections for this topic.\n";
    } else {
        const std::string_view sid = app.selected_id;
        const std::string name = string_value_text(row_id_name(sid, RowKind::Topic));
        // Publishers and subscribers are paired only by index, to share lines; a common line does
        // not mean that the two are linked to each other. Three publishers and one subscriber give
        // three lines, each with the topic's box, and only the first has a right side.
        const std::size_t lines = std::max(pubs.size(), subs.size());
        for (std::size_t i = 0; i < lines; ++i) {
            // An empty left side is one column wider than a filled one; kept as the screen shows it.
            diagram += i < pubs.size() ? boxed(pubs[i]) + " ─▶ " : std::string(25, ' ');
            diagram += boxed(name);
            if (i < subs.size()) diagram += " ─▶ " + boxed(subs[i]);
            diagram += '\n';
        }
    }
    std::string out = id + "\n" + graph_observed_text(app) + "\n" + connection_pager_text(app) +
                      "\nPUBLISHER → TOPIC → SUBSCRIBER\n\n" + diagram + "\nCONNECTIONS (full names)\n";
    const std::vector<NavRow> connections = entity_edges(model, app.selected_id);
    // selected_connection is an index into this list, so the marker is right only while
    // entity_edges keeps the order used when it was set. An index past the end marks nothing.
    for (std::size_t i = 0; i < connections.size(); ++i) {
        out += i == app.selected_connection ? "› " : "  ";
        out += connections[i].label();
        out += '\n';
    }
    out +=
        "\nOnly captured endpoint directions are shown.\nTab, ↑/↓ select a connection; Enter follows it.\n"
        "Left/Right pans long graph lines.\n\n";
    // The three-argument json_to_text appends to out; an entity that is not found adds nothing.
    if (const json* entity = find_entity(model, app.selected_id)) json_to_text(json_at(*entity, "details"), 0, out);
    return out;
}

std::string tf_text(const NavRow* row) {
    if (!row) return "No TF capture available.";
    return string_value_text(row->id()) + "\n\n" + json_to_text(row->data) +
           "\n\nTF captures describe connectivity and observed rate, not spatial transform values. Cycles and "
           "multiple parents remain visible in edge details.";
}

std::string changes_text(const TerminalApp& app, const NavRow* row) {
    const TerminalSession& s = app.model.session;
    if (!row) return structural_changes_text(s);
    // The row supplies its status and both sides; the warnings come from the session's comparison
    // as a whole and so are the same for every row.
    return value_text(json_member(row->data, "status")) + "  " + string_value_text(row->id()) + "\n\nBASELINE\n" +
           json_to_text(json_at(row->data, "before")) + "\n\nCURRENT\n" + json_to_text(json_at(row->data, "after")) +
           "\n\nComparison warnings\n" + json_to_text(json_at(s, {"comparison", "warnings"}));
}

// Stages that are missing or not an array count as none. A status outside the four lists adds to
// the total only, so the four counts may sum to less than the number of stages.
void append_run_verdict(std::string& out, const json& run) {
    static const json kNoStages = json::array();
    const json& stages_value = json_at(run, "stages");
    const json& stages = stages_value.is_array() ? stages_value : kNoStages;
    out += "VERDICT  " + value_text(json_member(run, "status")) + " · " + uint_text(stages.size()) +
           " stages: " + uint_text(count_by_status(stages, {"pass", "passed"})) + " passed, " +
           uint_text(count_by_status(stages, {"fail", "failed", "error"})) + " failed, " +
           uint_text(count_by_status(stages, {"blocked"})) + " blocked, " +
           uint_text(count_by_status(stages, {"skip", "skipped"})) + " skipped\n";
    // Longest recorded duration, the scale for the bars. While it stays 0 the table is left out,
    // which also keeps the division below from dividing by zero.
    double maxd = 0;
    for (const auto& st : stages) {
        if (auto d = json_number(json_member(st, "duration_s"))) maxd = std::max(maxd, *d);
    }
    if (maxd > 0) {
        out += "\nRECORDED DURATIONS (per stage, not a timeline)\n";
        for (const auto& st : stages) {
            const std::string label = fit_to_width(value_text(json_member(st, "label")), 18);
            const std::string status = value_text(json_member(st, "status"));
            const auto d = json_number(json_member(st, "duration_s"));
            if (d && *d >= 0) {
                // The longest stage gets 14 blocks and the others their share. With a maximum of
                // 10 s, 2.5 s gives 3.5, rounded to 4 blocks; 0.1 s gives 0.14, rounded to 0 and
                // then raised to 1, so that a short stage still shows. Exactly 0 s has no bar.
                auto n = static_cast<std::size_t>(std::round(*d / maxd * 14));
                if (*d > 0) n = std::max<std::size_t>(n, 1);
                std::string bar;
                for (std::size_t i = 0; i < n; ++i) bar += "█";
                out += status + "  " + pad_right(label, 18) + " " + pad_left(fixed_text(*d, 2), 8) + " s " + bar +
                       "\n";
            } else {
                // A missing or negative duration: eight spaces put the dash under the last digit
                // of the right-aligned numbers.
                out += status + "  " + pad_right(label, 18) + "        — \n";
            }
        }
    }
    out += "\n";
}

std::string results_text(const TerminalApp& app, const NavRow* row) {
    const json* check = json_path(app.model.session, {"runtime", "check"});
    std::string out = "CONFIGURED CHECK  ·  g run  ·  c cancel\n";
    out += check ? json_to_text(*check)
                 : std::string("No check configured. Supply a check command when launching the workspace.");
    out += "\n\n";
    if (!row) return out + "No result files supplied. Add result files when launching the workspace.";
    if (is_row_kind(row->id(), RowKind::Run)) append_run_verdict(out, row->data);
    // A copy, because the two erases below must not reach the model. The raw evidence view works
    // from row->data itself and so is not affected by them.
    json data = row->data;
    if (data.is_object()) {
        data.erase("raw");
        data.erase("stages");
    }
    out += sanitize_display_text(row->label()) + "\n\n" + json_to_text(data) +
           "\n\nv toggles raw evidence. Paths are displayed, never executed.";
    return out;
}

std::string capture_text(const TerminalApp& app) {
    const TerminalSession& s = app.model.session;
    const json& runtime = json_at(s, "runtime");
    // The export part has three sources in order: a feedback object with the full outcome, then a
    // last_export string, which knows only the destination, then the note that nothing was
    // exported. Feedback of another type falls through to the later two.
    const json& feedback = json_at(runtime, "export_feedback");
    std::string export_part;
    if (feedback.is_object()) {
        const json* path = json_member(feedback, "path");
        const json* error = json_member(feedback, "error");
        export_part = "LAST EXPORT\nOutcome: " + value_text(json_member(feedback, "status")) +
                      "\nSelected: " + value_text(json_member(feedback, "entity_id")) + " (" +
                      value_text(json_member(feedback, "side")) + ")\nTime: " +
                      value_text(json_member(feedback, "at")) + "\nDestination: " +
                      (path ? value_text(path) : std::string("none")) +
                      "\nError: " + (error ? value_text(error) : std::string("none")) + "\n";
    } else if (const json* last = json_member(runtime, "last_export"); json_string(last)) {
        export_part = "LAST EXPORT\nDestination: " + value_text(last) +
                      "\nSelection: unavailable in this saved session\n";
    } else {
        export_part = "LAST EXPORT\nNo export recorded in this session. Select an entity and press e.\n";
    }
    // Written into one text: the runtime of a large launch runs to megabytes.
    std::string out = "CAPTURE PROVENANCE\n\n" + export_part + "\nCurrent: " +
                      value_text(json_path(s, {"current", "label"})) + "\n";
    json_to_text(json_at(s, {"current", "sources"}), 0, out);
    out += "\n\nBaseline: " + value_text(json_path(s, {"baseline", "label"})) + "\n";
    json_to_text(json_at(s, {"baseline", "sources"}), 0, out);
    out += "\n\nWarnings\n";
    json_to_text(json_at(s, {"current", "warnings"}), 0, out);
    out += "\n\nComparison warnings\n";
    json_to_text(json_at(s, {"comparison", "warnings"}), 0, out);
    out += "\n\nRuntime\n";
    json_to_text(runtime, 0, out);
    out += "\n\nExport selected typed entity: e\nRaw session: v";
    return out;
}

}  // namespace

// The view returned points into scratch or into a stored text, so use it before scratch changes or
// the stored text is replaced. Each "return scratch = ..." assigns first and then converts the
// caller's string to a view, so no view of a temporary gets out.
std::string_view inspector_text(const TerminalApp& app, std::string& scratch) {
    const NavRow* row = selected_row(app);
    SessionFacts& facts = session_facts(app.model);
    if (app.raw_evidence) {
        // With a row selected its own data is shown and rewritten on each call; only the raw text
        // of the whole session is kept.
        if (row) return scratch = raw_view_text(row->data.get());
        DocumentTexts& texts = document_texts(app.model);
        if (!texts.raw_session_text) texts.raw_session_text = raw_view_text(app.model.session);
        return *texts.raw_session_text;
    }
    switch (app.view) {
        case ViewId::Health:
            // A Health row that is not a problem gets the overview, just as no row does.
            if (row && is_row_kind(row->id(), RowKind::Problem)) return scratch = problem_detail_text(row->data);
            if (!facts.overview_text) facts.overview_text = overview_text(app);
            return *facts.overview_text;
        case ViewId::Graph:
            return scratch = graph_text(app, row);
        case ViewId::Topics:
        case ViewId::Nodes:
            return scratch = topic_node_inspector_text(app);
        case ViewId::TF:
            return scratch = tf_text(row);
        case ViewId::Changes:
            return scratch = changes_text(app, row);
        case ViewId::Results:
            return scratch = results_text(app, row);
        case ViewId::Playback:
            return scratch = playback_inspector_text(app);
        case ViewId::Project:
            return scratch = project_inspector_text(app);
        case ViewId::Capture:
        {
            DocumentTexts& texts = document_texts(app.model);
            if (!texts.capture_text) texts.capture_text = capture_text(app);
            return *texts.capture_text;
        }
    }
    return {};  // every view is named above
}

std::string inspector_text(const TerminalApp& app) {
    std::string scratch;
    const std::string_view text = inspector_text(app, scratch);
    // Equal data pointers mean that the text lies in the local scratch, which can be moved out; a
    // stored text must be copied, as it stays with the model.
    return text.data() == scratch.data() ? std::move(scratch) : std::string(text);
}

// Writes the overview and Capture texts without looking whether they are there, so a call also
// replaces older ones. The raw session text is not built here and waits for its first use in
// inspector_text.
void prepare_session_facts(const TerminalApp& app) {
    for (const ViewId view : {ViewId::Health, ViewId::Topics, ViewId::Nodes, ViewId::TF})
        ensure_lower_texts(cached_view_rows(app, view));
    SessionFacts& facts = session_facts(app.model);
    facts.worst_by_target = collect_worst_by_target(app.model);
    facts.overview_text = overview_text(app);
    document_texts(app.model).capture_text = capture_text(app);
}

}  // namespace qv
