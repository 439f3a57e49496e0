/*
 * Composes the overlay's status texts from the Workbench's parts, without changing them. Values go
 * through display_value where they are still raw, while texts composed elsewhere are wrapped in
 * Shown as they are. Absent jobs, workspaces and results each have their own fallback: a word, a
 * full substitute line or an empty list. The longer ui_status_lines takes ownership and lost lines
 * as arguments, and the shorter one reads them at the moment of the call.
 */
#include "views/model/overlay/status_lines.hpp"

#include <array>
#include <string_view>

#include "core/message_queue.hpp"
#include "core/result_texts.hpp"
#include "records/result_words.hpp"
#include "protocol/number_text.hpp"
#include "records/row_words.hpp"
#include "views/model/overlay/panes/demo_lines.hpp"
#include "views/model/overlay/panes/json_text.hpp"
#include "core/visible_text.hpp"

namespace lw {

Shown overlay_status_line_1(const JobWatch& job, const PaneState& panes) {
    // A demo pane wins over a selected job, so fixture data is never labelled with a real job's
    // id.
    if (is_demo_pane(panes.pane)) {
        return "DEMO FIXTURE " + Shown(row_words<demo_fixtures, &DemoFixture::id>[demo_row_at(panes.list_index)]) +
               " · cached data · unrelated to service jobs";
    }
    return "SELECTED JOB " + (job.current_job_id ? display_value(*job.current_job_id) : Shown("none")) + " · " +
           display_value(job_phase_text(job.phase)) + " · " + display_value(job.ownership.text());
}

// The workflow status is composed already, its values through the display step.
Shown overlay_status_line_2(const ReviewWorkflow& workflow) { return cut_shown(Shown(workflow.status), 150); }

StatusLine3 overlay_status_line_3(const SceneStates& scenes, const JobWatch& job) {
    // A current job suppresses the scene line even while the scene still has a run. The text shows
    // the shortened id, but the third field carries the full one for the click to use.
    if (scenes.scene_a.run_job_id && !job.current_job_id) {
        return {"Scene run " + display_value(short_job_id(*scenes.scene_a.run_job_id)) +
                    " is shown read-only on Home · click to open its result, logs and arms in the read-only inspector ↗",
                home::slot_accent, *scenes.scene_a.run_job_id};
    }
    return {"Full result, source identity and recovery details remain available in Result", home::slot_secondary,
            std::nullopt};
}

std::vector<Shown> ui_status_lines(const ConnectionState& connection, const JobWatch& job, const RunsHistory& runs, const ReviewWorkflow& workflow, bool owned_active_job, std::uint64_t lost_lines) {
    std::vector<Shown> lines;
    // Both branches of the workspace test below add exactly one line, so the total is 11 whatever
    // the state. The result pane reserves room for the same number, so a line added here changes
    // that count too.
    lines.reserve(11);
    lines.emplace_back();
    lines.emplace_back("── UI status and provenance (separate from backend result JSON) ──");
    // The job's, the workflow's and the connection's lines are composed already.
    lines.push_back("Workflow: " + Shown(workflow.status));
    // Whether cancel is available follows the ownership flag passed in, not the phase printed at
    // the start of the line.
    lines.push_back("Service job: " + Shown(job_phase_word(job.phase)) + " · id: " +
                    display_value(job.current_job_id.value_or("none")) + " · ownership: " +
                    display_value(job.ownership.text()) + " · cancel: " +
                    (owned_active_job ? Shown("available") : Shown("unavailable")));
    lines.push_back("Service result summary: " + Shown(job.result_text));
    lines.push_back("Service job identity: " + Shown(job.identity_line));
    lines.push_back("Prior result: " + Shown(runs.selected_job_line));
    lines.push_back("Notice: " + connection.status_line.text());
    if (connection.workspace) {
        const Workspace& w = *connection.workspace;
        lines.push_back("Workspace context: " + display_value(w.context_id) + " · scope: " + display_value(w.source_scope) +
                        " · source: " + display_value(w.source_hash) + " · environment: " + display_value(w.environment_hash) +
                        " · assurance: " + display_value(w.assurance));
    } else {
        lines.emplace_back(
            "Workspace context: unopened · scope: unavailable · source: unavailable · environment: unavailable · "
            "assurance: none");
    }
    lines.push_back("Evidence page: " + Shown(connection.evidence_page_text));
    // Three separate counts: lines still held, lines the job has evicted, and lines lost in the
    // queue, which come from the caller and not from the job.
    lines.push_back("Events loaded: " + shown_uint(job.service_log_lines.size()) +
                    " · older evicted: " + shown_uint(job.evicted_line_count) +
                    " · queue lost: " + shown_uint(lost_lines));
    return lines;
}

std::vector<Shown> ui_status_lines(const ConnectionState& connection, const JobWatch& job, const RunsHistory& runs, const ReviewWorkflow& workflow) {
    return ui_status_lines(connection, job, runs, workflow, is_owned_active_job(job), lost_event_lines.load());
}

std::vector<Shown> result_explanation_lines(const std::optional<Json>& result) {
    std::vector<Shown> lines;
    if (!result) return lines;
    const Json& r = *result;
    // The pointer refers into the result itself, so no text is copied and it is valid only while
    // that result lives unchanged. A missing member and one that is not a string both give null.
    auto string_member = [&](std::string_view key) -> const std::string* {
        const Json* v = json_member(r, key);
        return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
    };
    // The first string found wins: worker_reason, then reason. With worker_reason set to a number
    // and reason set to "timeout", the line reads "Reason: timeout". Only when neither is a string
    // does the outcome decide whether a missing reason is worth reporting; otherwise no reason
    // line appears.
    if (const std::string* reason = string_member("worker_reason")) {
        lines.push_back("Reason: " + display_value(*reason));
    } else if (const std::string* plain = string_member("reason")) {
        lines.push_back("Reason: " + display_value(*plain));
    } else if (const std::optional<Outcome> outcome = result_value<Outcome>(r, "outcome");
               outcome && row_of(outcome_rows, *outcome).owes_a_reason) {
        lines.emplace_back("Reason: not reported by this service result; inspect retained worker evidence.");
    }
    if (const std::string* phase = string_member("phase")) lines.push_back("Phase: " + display_value(humanize(*phase)));
    if (const std::string* next = string_member("next_action")) lines.push_back("Next action: " + display_value(*next));
    return lines;
}

}  // namespace lw
