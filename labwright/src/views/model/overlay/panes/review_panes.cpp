/*
 * Builds the texts of the editor pane and of the review body from the workflow, returning fresh
 * values and changing nothing. Absent candidates and proposals become fixed words such as
 * "unavailable", so the rows never go blank. The review model splits the diff first, because its
 * heading depends on whether that split gave any rows.
 */
#include "views/model/overlay/panes/review_panes.hpp"

#include "core/visible_text.hpp"
#include "views/model/fixed_controls.hpp"

namespace lw {

EditorPaneModel editor_pane_model(const ReviewWorkflow& workflow) {
    EditorPaneModel m;
    if (const auto& c = workflow.current_candidate) {
        m.file_line = "File: " + display_value(c->editable_file) + " · base SHA-256: " + display_value(c->old_sha256) +
                      " · candidate: " + display_value(c->candidate_id) + " · base commit: " + display_value(c->base_commit);
    } else {
        m.file_line = "File: unopened · base SHA-256: unavailable · candidate: none · base commit: unavailable";
    }
    if (std::optional<Shown> notice = hidden_character_notice(workflow.editor_input.text)) m.hidden_notice = std::move(*notice);
    return m;
}

std::vector<std::string> proposal_diff_lines(const std::optional<Proposal>& proposal) {
    std::vector<std::string> lines;
    if (!proposal) return lines;
    const std::string& diff = proposal->diff;
    std::size_t start = 0;
    // For "a\r\n\nb" the loop yields "a", "" and "b". For "a\n" it yields just "a", since start
    // then equals the size and the loop ends.
    while (start < diff.size()) {
        const std::size_t lf = diff.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back(diff.substr(start));
            break;
        }
        std::size_t end = lf;
        // The end > start test keeps an empty line from looking at the byte before it, which
        // belongs to the previous line or, at offset 0, lies outside the string. One carriage
        // return at most is dropped, and an unterminated last line keeps its own.
        if (end > start && diff[end - 1] == '\r') --end;
        lines.push_back(diff.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

ReviewPaneModel review_pane_model(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow) {
    ReviewPaneModel m;
    m.diff_lines = proposal_diff_lines(workflow.current_proposal);
    // A proposal with an empty diff gets the same heading as no proposal at all.
    m.heading = m.diff_lines.empty() ? Shown("No current proposal diff available")
                                     : Shown("Exact proposed patch · scroll vertically and horizontally to inspect every line");
    if (job.phase == JobPhase::Refused || job.phase == JobPhase::AcknowledgmentUnresolved)
        m.focused_explanation = Shown(workflow.status);
    m.patch_line = "Patch SHA-256: " +
                   (workflow.current_proposal ? display_value(workflow.current_proposal->patch_sha256) : Shown("unavailable"));
    m.bindings_open = workflow.show_review_bindings;
    m.bindings_chip = {control_id(FixedControl::ReviewBindings),
                       m.bindings_open ? Shown("Hide full approval bindings") : Shown("Inspect full approval bindings"),
                       m.bindings_open, false};
    // Without a proposal the chip can still stand open, offering to hide, while no binding lines
    // follow it.
    if (m.bindings_open && workflow.current_proposal) {
        const Proposal& p = *workflow.current_proposal;
        m.binding_lines = {"Proposal: " + display_value(p.proposal_id),     "Candidate: " + display_value(p.candidate_id),
                           "Old SHA-256: " + display_value(p.old_sha256),   "New SHA-256: " + display_value(p.new_sha256),
                           "Source: " + display_value(p.source_hash),       "Environment: " + display_value(p.environment_hash),
                           "Judge: " + display_value(p.judge_hash),         "Plan: " + display_value(p.plan_hash)};
    }
    m.show_inputs = !connection.read_only;
    return m;
}

}  // namespace lw
