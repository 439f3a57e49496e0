// The Editor pane and the shared body of the Review and Candidate diff panes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw {

struct EditorPaneModel {
    std::string file_line;
    std::string editor_label = "Single existing source file editor";
    // Names the hidden characters of the editor text, when it has any.
    std::optional<std::string> hidden_notice;
    std::string note =
        "Edit only this service-provided file. Propose validates ≤32 KiB and returns a separate full diff; editing "
        "alone changes no candidate.";
    bool operator==(const EditorPaneModel&) const = default;
};
EditorPaneModel editor_pane_model(const ReviewWorkflow& workflow);

// The lines of a unified patch: split after every line feed, the line feed and a carriage
// return before it removed; a final line feed starts no empty line.
std::vector<std::string> proposal_diff_lines(const std::optional<Proposal>& proposal);

struct ReviewPaneModel {
    std::string heading;                               // accent
    std::optional<std::string> focused_explanation;    // "focused-submission-explanation", warning
    std::string patch_line;
    home::Chip bindings_chip;                          // "review-bindings"
    bool bindings_open = false;
    std::vector<std::string> binding_lines;            // eight with a proposal, else none
    std::vector<std::string> diff_lines;               // "candidate-review-diff"
    bool show_inputs = false;                          // reviewer identity and approval rationale
    std::string note =
        "Approve is an explicit one-use grant for the exact displayed patch. Canonical and paired runs await a "
        "trusted frozen plan.";
    bool operator==(const ReviewPaneModel&) const = default;
};
ReviewPaneModel review_pane_model(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow);

}  // namespace lw
