/*
 * Composes the inspector texts for recording playback and for the project with its task and
 * experiments. The playback text puts optional position, seek and lane sections ahead of a fixed
 * block of state, keys and backend log. The project text starts with a common heading and then
 * takes one of three bodies, chosen by the app's selected id. Both read the session's JSON and
 * change nothing; helpers with nothing to report return an empty string, which the playback text
 * uses to decide on spacing.
 */
#include "texts/playback_project.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/number_text.hpp"
#include "model/value_text.hpp"
#include "texts/key_bindings.hpp"
#include "texts/text_util.hpp"

namespace qv {

namespace {

// Repeats a whole piece rather than one char, because the line-drawing characters take several
// bytes in UTF-8.
std::string repeated(std::string_view piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

std::string position_text(const json& playback) {
    const auto p = json_number(json_path(playback, {"position_s"}));
    const auto d = json_number(json_path(playback, {"recording", "duration_s"}));
    if (p && d) {
        // Maps the position to one of 48 cells, 0 to 47: 30 s of 120 s gives 0.25 * 47 = 11.75,
        // rounded to 12. The tiny floor on the duration avoids a division by zero.
        const double k_raw = std::round(*p / std::max(*d, 1e-9) * 47);
        // Clamped while still a double, because converting a negative value to an unsigned type is
        // undefined. A position past the end stays on the last cell.
        const auto k = static_cast<std::size_t>(std::clamp(k_raw, 0.0, 47.0));
        return "POSITION  ≈ " + fixed_text(*p, 1) + " s of " + fixed_text(*d, 1) + " s · estimated\n" +
               repeated("─", k) + "●" + repeated("─", 47 - k) + "\n" +
               value_text(json_path(playback, {"position", "note"})) + "\n";
    }
    // A position without a duration has no scale to draw on, so the section is left out; the
    // "unknown" line below is for a missing position.
    if (p) return "";
    const std::string* basis = json_string(json_path(playback, {"position", "basis"}));
    if (basis && *basis == "unknown") {
        return "POSITION  unknown · " + value_text(json_path(playback, {"position", "note"})) + "\n";
    }
    return "";
}

std::string message_index_lanes(const json& lanes) {
    std::string out = "\nLANES  from the recording's message indexes · " + value_text(json_member(lanes, "files")) +
                      " files · " + fixed_text(json_number(json_member(lanes, "duration_s")).value_or(0.0), 1) +
                      " s\n";
    // Gaps are gathered here during the pass over the topics, so that they print together below
    // the last lane.
    std::string gaps;
    const json& topics = json_at(lanes, "topics");
    if (topics.is_array()) {
        for (const auto& t : topics) {
            const std::string name = fit_to_width(value_text(json_member(t, "topic")), 22);
            json bins = json::array();
            const json& raw_bins = json_at(t, "bins");
            if (raw_bins.is_array()) {
                // A bin that is not an unsigned number becomes 0 instead of being dropped, which
                // keeps the later bins in their place in time.
                for (const auto& b : raw_bins) bins.push_back(json_unsigned(&b).value_or(0));
            }
            // One cell per bin up to 48, and at least one for a topic without bins: 20 bins give
            // 20 cells, 100 give 48.
            const std::size_t width = std::clamp<std::size_t>(bins.size(), 1, 48);
            out += pad_right(name, 22) + " " + presence_strip(bins, width) + " " +
                   value_text(json_member(t, "count")) + "\n";
            const json& gap_list = json_at(t, "gaps");
            // The lane row is already written, so this skips only the topic's gaps.
            if (!gap_list.is_array()) continue;
            std::size_t shown = 0;
            for (const auto& g : gap_list) {
                // At most three gaps are listed for each topic, so one with many cannot crowd out
                // the others.
                if (shown++ == 3) break;
                gaps += name + "  " + fixed_text(json_number(json_member(g, "start_s")).value_or(0.0), 2) + "–" +
                        fixed_text(json_number(json_member(g, "end_s")).value_or(0.0), 2) + " s (" +
                        value_text(json_member(g, "kind")) + ")\n";
            }
        }
    }
    if (auto omitted = json_unsigned(json_member(lanes, "omitted_topics")); omitted && *omitted > 0) {
        out += "… " + uint_text(*omitted) + " more topics not shown\n";
    }
    if (!gaps.empty()) out += "\nGAPS  " + value_text(json_member(lanes, "gap_rule")) + "\n" + gaps;
    return out;
}

std::string lanes_text(const json& lanes) {
    // Without a method there is no lane section. A method other than the two known below still
    // prints its reason.
    const std::string* method = json_string_member(lanes, "method");
    if (!method) return "";
    if (*method == "chunk-coverage") {
        return "\nLANES  per-topic lanes unknown: " + value_text(json_member(lanes, "reason")) + "\n";
    }
    if (*method == "message-index") return message_index_lanes(lanes);
    return "\nLANES  " + value_text(json_member(lanes, "reason")) + "\n";
}

std::string task_part(const json& task) {
    if (task.is_null()) return "No development task attached. Supply --task when opening the workspace.\n";
    std::string out = "DEVELOPMENT TASK · u refreshes saved progress\n" + value_text(json_member(task, "title")) +
                      "\nStatus: " + value_text(json_member(task, "status")) +
                      "\nNext step: " + value_text(json_member(task, "next_step")) +
                      "\nUpdated: " + value_text(json_member(task, "updated_at")) +
                      "\n\nRECENT PROGRESS (last 10 events)\n";
    const json& events = json_at(task, "events");
    if (events.is_array()) {
        // Skips to the last ten: 13 events start at index 3, while 4 start at 0. The size test
        // comes first because the unsigned subtraction would wrap around.
        const std::size_t first = events.size() > 10 ? events.size() - 10 : 0;
        for (std::size_t i = first; i < events.size(); ++i) {
            const json& e = events[i];
            out += value_text(json_member(e, "at")) + " · " + value_text(json_member(e, "kind")) + " · " +
                   value_text(json_member(e, "text")) + "\n";
            // Tested first so that an event without an artifact gets no evidence line.
            if (json_member(e, "artifact")) {
                out += "  Evidence: " + value_text(json_path(e, {"artifact", "path"})) + "\n";
            }
        }
    }
    out += "\nFull history remains in the task file; progress is not behavioral assurance.\n";
    return out;
}

}  // namespace

std::string playback_inspector_text(const TerminalApp& app) {
    const TerminalSession& s = app.model.session;
    const json& runtime = json_at(s, "runtime");
    const json& playback = json_at(runtime, "playback");
    std::string out = position_text(playback);
    if (json_bool(json_member(playback, "seek")) == true) out += "Seek: ←/→ moves 5 s, Home returns to the start\n";
    out += lanes_text(json_at(playback, "lanes"));
    // The blank line is added only if a section above produced text; otherwise the heading starts
    // at the top.
    if (!out.empty()) out += "\n";
    const json* error = json_member(runtime, "error");
    // Built apart from out because json_to_text appends to a string, while this block belongs
    // after the notice further down.
    std::string backend = (error ? value_text(error) : std::string("none")) + "\n\nPlayer log\n";
    json_to_text(json_at(playback, "log_tail"), 0, backend);
    out += "RECORDING PLAYBACK\n\nState       " + value_text(json_member(playback, "state")) +
           "\nRecording   " + value_text(json_member(playback, "bag")) +
           "\nOwned       " + value_text(json_member(playback, "owned")) +
           "\nAvailable   " + value_text(json_path(s, {"capabilities", "playback"})) +
           "\n\n" + inspector_key_rows(ViewId::Playback) + "\n" +
           value_text(json_member(s, "notice")) + "\n\nBackend error\n" + backend +
           "\n\nPlayback commands are explicit requests to the backend.\nOnly its owned player is controlled. "
           "Captures are observations;\nrefresh updates graph and TF, not arbitrary message payloads.";
    return out;
}

std::string project_inspector_text(const TerminalApp& app) {
    const TerminalSession& s = app.model.session;
    std::string out = "PROJECT / EXPERIMENTS\nActive experiment: " + value_text(json_member(s, "active_experiment_id")) +
                      "\nConfigured check: " + value_text(json_path(s, {"runtime", "check", "status"})) +
                      "\nEnter selects · n plans · g runs configured check · c cancels\n"
                      "f records conclusion using latest linked evidence · o opens evidence\n"
                      "u refreshes task · R recovers final evidence · r refreshes sources\n\n";
    const json& task = json_at(s, "task");
    // The id's kind is tested apart from the row itself: if selected_row finds none, the
    // experiment's data is left out but the freshness section still follows.
    if (is_row_kind(app.selected_id, RowKind::Experiment)) {
        const NavRow* row = selected_row(app);
        if (row) json_to_text(row->data, 0, out);
        out += "\n\nEvidence freshness\n";
        json_to_text(json_at(task, "artifact_checks"), 0, out);
        out +=
            "\n\nResults: a attaches the selected result to the active experiment.\nConclusions remain user "
            "interpretations. Each check keeps its start-time binding.";
    } else if (app.selected_id == kTaskHistoryId) {
        out += "FULL TASK HISTORY\n";
        // Prints the whole event list, where task_part stops at the last ten.
        json_to_text(json_at(task, "events"), 0, out);
        out += "\n\nEvidence freshness\n";
        json_to_text(json_at(task, "artifact_checks"), 0, out);
    } else {
        // The body for any other selection; task_part also covers the case of no attached task, so
        // the profile and inventory follow either way.
        out += task_part(task) + "\nSAVED PROFILE / SETUP\n";
        json_to_text(json_at(s, "profile"), 0, out);
        out += "\n\nSOURCE INVENTORY\n";
        json_to_text(json_at(s, "project"), 0, out);
        out += "\n\nSource declarations are candidates; unresolved runtime relationships remain explicit.";
    }
    return out;
}

}  // namespace qv
