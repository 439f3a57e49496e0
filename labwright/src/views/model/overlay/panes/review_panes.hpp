// The Editor pane and the shared body of the Review and Candidate diff panes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw {

struct EditorPaneModel {
    Shown file_line;
    Shown editor_label = "Single existing source file editor";
    // Names the hidden characters of the editor text, when it has any.
    std::optional<Shown> hidden_notice;
    Shown note =
        "Edit only this service-provided file. Propose validates ≤32 KiB and returns a separate full diff; editing "
        "alone changes no candidate.";
    bool operator==(const EditorPaneModel&) const = default;
};
EditorPaneModel editor_pane_model(const ReviewWorkflow& workflow);

// The lines of a unified patch: split after every line feed, the line feed and a carriage
// return before it removed; a final line feed starts no empty line. The file's bytes, as
// proposed: each row shows one through display_file_line.
std::vector<std::string> proposal_diff_lines(const std::optional<Proposal>& proposal);

struct ReviewPaneModel {
    Shown heading;                                     // accent
    std::optional<Shown> focused_explanation;          // "focused-submission-explanation", warning
    Shown patch_line;
    home::Chip bindings_chip;                          // "review-bindings"
    bool bindings_open = false;
    std::vector<Shown> binding_lines;                  // eight with a proposal, else none
    std::vector<std::string> diff_lines;               // "candidate-review-diff": the file's bytes
    bool show_inputs = false;                          // reviewer identity and approval rationale
    Shown note =
        "Approve is an explicit one-use grant for the exact displayed patch. Canonical and paired runs await a "
        "trusted frozen plan.";
    bool operator==(const ReviewPaneModel&) const = default;
};
ReviewPaneModel review_pane_model(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow);

}  // namespace lw
