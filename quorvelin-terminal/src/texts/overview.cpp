/*
 * Builds the health report as one string from the session's JSON and the app model. overview_text
 * looks up the shared documents and counts once, then hands them with the output string to the
 * section helpers, so the order of its calls is the order on screen: verdict first, workspace
 * header and raw details last. The helpers keep no state of their own and only append. Several
 * sections vanish when their data is absent, while others print a line saying that the data is not
 * available. Session data is turned into text by the value and sanitizing helpers before it is
 * joined with the fixed wording.
 */
#include "texts/overview.hpp"

#include <algorithm>

#include <cstdint>
#include <vector>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"
#include "model/summaries.hpp"
#include "model/value_text.hpp"
#include "texts/problems.hpp"
#include "texts/session_facts.hpp"
#include "texts/text_util.hpp"
#include "model/collectors.hpp"

namespace qv {

namespace {

// A value of another type counts as 0, so a missing list prints a zero. The type test matters
// because size() on a JSON object would give its member count.
std::size_t array_size(const json& v) { return v.is_array() ? v.size() : 0; }

std::string plural(std::size_t n) { return n == 1 ? "" : "s"; }

// The fallback stands in when the value is not a string, and it goes through the same sanitizing
// as session text.
std::string sanitized_or(const json* v, std::string_view fallback) {
    const std::string* s = json_string(v);
    return sanitize_display_text(s ? std::string_view(*s) : fallback);
}

std::size_t topic_entity_count(const TerminalApp& app) {
    return static_cast<std::size_t>(
        std::count(app.model.entity_kinds.begin(), app.model.entity_kinds.end(), EntityKind::Topic));
}

// The first matching branch wins, so the order sets the priority: baseline, errors, items to
// review, then the status of the checks. "No problems found" can therefore appear only when the
// error, warning and unknown counts are all zero, whatever the status says.
void append_verdict(std::string& out, const TerminalApp& app, const ProblemCounts& counts, std::size_t detectors) {
    const json& problems = json_at(app.model.session, "problems");
    const std::string* status = json_string_member(problems, "status");
    // Tested before the counts, because these describe the current capture and would mislead
    // beside a baseline.
    if (app.model.baseline()) {
        out += "Viewing the baseline capture. Problems describe the current capture only; press b to return.";
    } else if (counts.error > 0) {
        out += "Not ready: " + uint_text(counts.error) + " error" + plural(counts.error) +
               " found. Start with the first problem in the list.";
    } else if (counts.warning + counts.unknown > 0) {
        // Unresolved findings are added to the warnings: 1 warning and 2 unknown read "3 items to
        // review; no errors found."
        const std::size_t n = counts.warning + counts.unknown;
        out += uint_text(n) + " item" + plural(n) + " to review; no errors found.";
    } else if (status && *status == "complete") {
        out += "No problems found by the " + uint_text(detectors) + " graph checks that ran on this capture.";
    } else if (status && *status == "partial") {
        // The total is fixed in this text while the number before it comes from the session, so a
        // change in the set of checks means editing the string too.
        out += "No problems found, but only " + uint_text(detectors) + " of 7 graph checks ran.";
    } else if (!problems.is_object()) {
        out += "Graph checks not available for this session (it was opened before they existed).";
    } else {
        // Left for a problems object whose status is absent or neither of the two words above; its
        // own reason is printed instead.
        out += "Graph checks not available: " + value_text(json_member(problems, "reason")) + ".";
    }
    out += "\n\n";
}

// The caller has already made sure that problems is an object. The unresolved number is the same
// unknown count that the verdict adds to its warnings.
void append_graph_checks(std::string& out, const json& problems, const ProblemCounts& counts,
                         std::size_t detectors) {
    out += "GRAPH CHECKS  " + value_text(json_member(problems, "status")) + " · " + uint_text(detectors) +
           " ran · unresolved: " + uint_text(counts.unknown) + "\nNot checked: " +
           join_texts(value_texts(json_member(problems, "not_checked")), ", ") + "\n";
    const json& skipped = json_at(problems, "skipped");
    // This line is left out when nothing was skipped, whereas "Not checked" above is printed in
    // either case.
    if (skipped.is_array() && !skipped.empty()) {
        out += "Skipped: " + join_texts(collect_skipped_checks(skipped), "; ") + "\n";
    }
    out += "Capture node: " + value_text(json_path(problems, {"observer", "node"})) + " (" +
           value_text(json_path(problems, {"observer", "source"})) +
           ")\nOne graph snapshot shows likely causes, not proof.\n";
}

void append_declared_checks(std::string& out, const json& launch) {
    const json& observations = json_at(launch, {"readiness_checks", "observations"});
    if (!observations.is_array() || observations.empty()) return;
    out += "\nDECLARED CHECKS\n";
    for (const auto& o : observations) {
        // The topic is preferred as the name, then the node. With neither as a string,
        // sanitized_or prints "check", so the row still shows its status.
        const json* name = json_member(o, "topic");
        if (!json_string(name)) name = json_member(o, "node");
        out += value_text(json_member(o, "status")) + "  " + sanitized_or(name, "check") + "\n";
    }
}

void append_live_rates(std::string& out, const json& capture) {
    const json& rates = json_at(capture, "rates");
    const json& topics = json_at(rates, "topics");
    if (topics.is_object() && !topics.empty()) {
        // One window value serves both the heading and rate_summary, so the two agree even when
        // the 1.0 second default is used.
        const double window = json_number(json_member(rates, "window_s")).value_or(1.0);
        out += "\nLIVE RATES  " + float_text(window) + " s samples received at this observer\n";
        for (const auto& [topic, rate] : topics.items()) {
            // The topic is sanitized for display only; expected_rate_text gets the raw key, as it
            // stands in the rates document.
            out += "  " + pad_right(rate_summary(rate, window), 11) + " " + sanitize_display_text(topic) +
                   expected_rate_text(rates, topic, {"  expected ", "  expected ≤ ", "  expected ≥ "}) + "\n";
        }
    } else if (const std::string* status = json_string_member(rates, "status"); status && *status == "unavailable") {
        // Reached only without topic rates. A status other than "unavailable" adds no section at
        // all.
        out += "\nLIVE RATES  " + value_text(json_member(rates, "reason")) + "\n";
    }
}

void append_parameters(std::string& out, const TerminalApp& app) {
    const json& params = json_at(app.model.session, {"problems", "parameters"});
    // These answers hang on the session's problems rather than on the viewed capture, so they are
    // not shown beside a baseline.
    if (!params.is_object() || app.model.baseline()) return;
    const auto queried = json_unsigned(json_member(params, "queried"));
    // A missing count and a count of 0 both lead to the "not read" line, so "0 of 0 nodes" is
    // never printed.
    if (queried && *queried > 0) {
        out += "\nPARAMETERS  use_sim_time answered by " + value_text(json_member(params, "answered")) + " of " +
               value_text(json_member(params, "queried")) + " nodes · " + value_text(json_member(params, "status"));
        // The comparison with true keeps an absent flag apart from a set one: without a value the
        // test fails and the note is left out.
        if (json_bool(json_member(params, "truncated")) == true) out += " · more nodes not asked";
        out += '\n';
    } else {
        out += "\nPARAMETERS  use_sim_time not read for the nodes in this capture yet\n";
    }
}

void append_launch_processes(std::string& out, const json& launch) {
    const json& procs = json_at(launch, "processes");
    // The name occurs twice: the outer "processes" is an object with the observed, retained and
    // dropped_lines facts, and the inner one is the list of rows.
    const json& list = json_at(procs, "processes");
    if (!list.is_array() || list.empty()) return;
    out += "\nLAUNCH PROCESSES  " + value_text(json_member(procs, "observed"));
    if (json_bool(json_member(procs, "retained")) == true) out += " · from the previous run; not verified now";
    out += '\n';
    std::size_t shown = 0;
    for (const auto& p : list) {
        // The counter is compared before it grows, so 24 rows are printed and the 25th entry ends
        // the loop.
        if (shown++ == 24) break;
        out += value_text(json_member(p, "state")) + "  " + sanitized_or(json_member(p, "name"), "?");
        // The condition asks whether a code is present, not whether it differs from zero, so a
        // clean end still prints "exit 0". A process without a code gets no exit part.
        if (auto code = json_signed(json_member(p, "exit_code"))) out += " · exit " + int_text(*code);
        out += " · attempt " + value_text(json_member(p, "attempt"));
        if (auto failures = json_unsigned(json_member(p, "failure_count")); failures && *failures > 0) {
            out += " · " + uint_text(*failures) + " failed attempts";
        }
        out += '\n';
    }
    if (auto dropped = json_unsigned(json_member(procs, "dropped_lines")); dropped && *dropped > 0) {
        out += uint_text(*dropped) + " launch output lines were dropped; process states may be incomplete\n";
    }
}

void append_tf_frames(std::string& out, const json& capture) {
    const json& tf = json_at(capture, "tf");
    if (!tf.is_object()) return;
    std::vector<std::string> multi = collect_multi_parent_frames(json_at(tf, "multi_parent_frames"));
    for (std::string& name : multi) name = string_value_text(name);
    out += "\nTF FRAMES  " + uint_text(array_size(json_at(tf, "frames"))) + " frames · " +
           uint_text(array_size(json_at(tf, "roots"))) + " roots · " +
           (multi.empty() ? std::string("no frame with two parents") : "two parents: " + join_texts(multi, ", ")) +
           "\n";
    const json& edges = json_at(tf, "edges");
    // The summary line is already written here; without an edge list only the rows below it are
    // missing.
    if (!edges.is_array()) return;
    std::size_t shown = 0;
    for (const auto& e : edges) {
        if (shown++ == 8) break;
        out += "  " + value_text(json_member(e, "parent")) + " → " + value_text(json_member(e, "child")) + "  ";
        // Static is tested first, so such an edge shows "static" even if it also carries a rate. A
        // measured rate of 0 prints "0.0 Hz" and stays distinct from "rate unknown".
        if (json_bool(json_member(e, "static")) == true) {
            out += "static";
        } else if (auto hz = json_number(json_member(e, "rate_hz"))) {
            out += fixed_text(*hz, 1) + " Hz";
        } else {
            out += "rate unknown";
        }
        out += '\n';
    }
}

// The launch failure block that stands between the readiness (or session) lines and the
// Updated line.
std::string launch_failure_signals(const json& launch) {
    // Opens with two newlines because the Readiness and Session rows before it do not end their
    // own line.
    std::string out = "\n\nLAUNCH FAILURE SIGNALS (pattern summary; inspect L for context)\n";
    const json& summary = json_at(launch, "log_summary");
    if (const std::string* first = json_string(json_path(summary, {"first_error", "text"}))) {
        out += "First error: " + sanitize_display_text(*first) + "\n";
    } else {
        out += "First error: none identified in retained output\n";
    }
    const json& children = json_at(summary, "child_failures");
    if (children.is_array()) {
        std::size_t shown = 0;
        for (const auto& c : children) {
            if (shown++ == 4) break;
            out += "Child failure: " + value_text(json_member(c, "text")) + "\n";
        }
        // Must use the same limit as the loop above: with 4 failures each is listed and no pointer
        // follows, with 5 the fifth is replaced by this line.
        if (children.size() > 4) out += "More child failures in L launch log.\n";
    }
    out += "Parent state and declared readiness are shown above; log patterns do not establish readiness.\n";
    return out;
}

// Built piece by piece, so that session texts (a session note, a first error) can never
// move where the later lines go.
void append_header(std::string& out, const TerminalApp& app, std::size_t nodes, std::size_t topics) {
    const TerminalSession& s = app.model.session;
    const json& runtime = json_at(s, "runtime");
    const json& launch = json_at(runtime, "launch");
    out += "QUORVELIN  /  ROBOTICS WORKSPACE\n\n";
    out += value_text(json_path(s, {"current", "label"}));
    // Rows from here on begin with their newline instead of ending with it, so the optional
    // Session row and failure block can come between them without leaving a gap when absent.
    out += "\n\nMode              " + value_text(json_member(s, "mode"));
    out += "\nBackend           " + value_text(json_member(runtime, "status"));
    out += "\nROS distribution  " + value_text(json_member(runtime, "distribution"));
    out += "\nROS domain        " + value_text(json_member(runtime, "domain_id"));
    out += "\nLaunch            ";
    out += launch.is_object() ? value_text(json_member(launch, "state"))
                              : std::string("none · no owned launch in this session");
    // Called even when launch is not an object, so readiness_summary has to accept that value as
    // well.
    out += "\nReadiness         " + readiness_summary(launch);
    if (const std::string* dir = json_string(json_path(runtime, {"session", "directory"}))) {
        out += "\nSession           " + sanitize_display_text(*dir);
        // Nested on purpose of layout under the directory: a note without a session directory is
        // not shown.
        if (const std::string* note = json_string(json_path(runtime, {"session", "note"}))) {
            out += "\n\nSESSION NOTE\n" + sanitize_display_text(*note) + "\n";
        }
    }
    if (launch.is_object()) out += launch_failure_signals(launch);
    out += "\nUpdated           " + value_text(json_member(runtime, "updated_at"));
    out += "\nRevision          " + value_text(json_member(s, "revision"));
    out += "\n" + graph_observed_text(app);
    // These two counts are passed in by overview_text, which prints them on the GRAPH COUNTS line
    // too, so both places show the same numbers.
    out += "\n\nNodes             " + uint_text(nodes);
    out += "\nTopics            " + uint_text(topics);
    out += "\nFrames            " + uint_text(app.model.tf_tree.size());
    out += "\nStructural changes " + uint_text(array_size(json_at(s, {"comparison", "changes"})));
    out += "\nEvidence runs      " + uint_text(array_size(json_at(s, "runs")));
    out += "\n\n" + value_text(json_member(s, "notice"));
    out +=
        "\n\nUse 0 Project to inspect source declarations and refresh after edits.\n"
        "Use 2 Graph to trace publisher → topic → subscriber.\n"
        "Use 7 Results to inspect checks, measured values and evidence.\n"
        "Use 8 Playback to operate the configured recording.\n"
        "Press L to inspect the owned launch log, ? for help.\n\n"
        "Observations do not establish source mappings, target identity or hardware safety.\n\n"
        "MANAGED RECORDER (writer lifecycle; active payload unverified until close)\n";
    // json_to_text appends to out itself, so its heading must be written first.
    json_to_text(json_at(runtime, "recording"), 0, out);
    out += "\n\nBACKEND ERROR\n" + value_text(json_member(runtime, "error"));
    out += "\n\nCAPTURE WARNINGS\n";
    json_to_text(json_at(s, {"current", "warnings"}), 0, out);
}

}  // namespace

std::string overview_text(const TerminalApp& app) {
    const TerminalSession& s = app.model.session;
    const json& problems = json_at(s, "problems");
    const json& launch = json_at(s, {"runtime", "launch"});
    // The rates and TF sections read the capture being viewed, while the checks, launch and
    // parameter sections read the session.
    const json& capture = viewed_capture(app.model);
    const ProblemCounts counts = count_problems_by_severity(app);
    const std::size_t detectors = array_size(json_at(problems, "detectors_run"));
    std::string out;
    append_verdict(out, app, counts, detectors);
    if (problems.is_object()) append_graph_checks(out, problems, counts, detectors);
    append_declared_checks(out, launch);
    append_live_rates(out, capture);
    append_parameters(out, app);
    append_launch_processes(out, launch);
    append_tf_frames(out, capture);
    const std::size_t nodes = count_nodes_excluding_observer(app);
    const std::size_t topics = topic_entity_count(app);
    out += "\nGRAPH COUNTS  " + uint_text(nodes) + " nodes (capture node excluded) · " + uint_text(topics) +
           " topics · discovery completeness unknown\n";
    const json& runs = json_at(s, "runs");
    // The emptiness test has to stay ahead of runs[0], since indexing past the end of a const JSON
    // array is undefined. "Last" holds as long as the runs are listed newest first.
    if (runs.is_array() && !runs.empty()) {
        out += "\nLAST RESULT  " + value_text(json_member(runs[0], "status")) + " · " +
               value_text(json_member(runs[0], "title")) + "\n";
    }
    out += "\n";
    append_header(out, app, nodes, topics);
    return out;
}

}  // namespace qv
