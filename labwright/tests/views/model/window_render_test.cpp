// The render prelude and the pane table.
#include <gtest/gtest.h>

#include "views/model/window_render.hpp"

namespace lw::window {
namespace {

TEST(PaneTable, Titles) {
    EXPECT_EQ(pane_title(Pane::Home), "");
    EXPECT_EQ(pane_title(Pane::ServiceLogs), "Service logs · selected job events");
    EXPECT_EQ(pane_title(Pane::DemoLog), "Demo log · 100,000 cached fixture rows");
    EXPECT_EQ(pane_title(Pane::DemoDiff), "Demo diff · 2,000 cached fixture rows");
    EXPECT_EQ(pane_title(Pane::RetainedDiagnostic), "RETAINED DIAGNOSTIC · read-only");
    // Home is skipped because its title is the empty string checked above. For the other panes the
    // loop prints the pane's number, as an empty title would not say which pane lacks one.
    for (Pane p : all_panes()) {
        if (p == Pane::Home) continue;
        EXPECT_FALSE(pane_title(p).empty()) << int(p);
    }
}

// Both requests work once. The flag empties the four reviewer and rationale inputs and is lowered;
// the pending text replaces the editor's and is cleared. The second prelude therefore finds
// neither, and what was typed in between stays.
TEST(RenderPrelude, ResetsReviewInputsAndHandsOverTheEditorTextOnce) {
    auto wb = build_workbench(false, {});
    wb->workflow.reviewer_input.text = "ana";
    wb->workflow.rationale_input.text = "why";
    wb->workflow.simulation_reviewer_input.text = "bo";
    wb->workflow.simulation_rationale_input.text = "because";
    wb->workflow.editor_input.text = "typed";
    wb->workflow.reset_review_inputs = true;
    // The text carries a CRLF so that a hand-over which changed line endings would fail the
    // comparison below.
    wb->workflow.pending_editor_text = std::string("restored\r\nline");
    render_prelude(*wb, Instant{});
    for (const TextInput* input : {&wb->workflow.reviewer_input, &wb->workflow.rationale_input, &wb->workflow.simulation_reviewer_input,
                                   &wb->workflow.simulation_rationale_input})
        EXPECT_EQ(input->text, "");
    EXPECT_FALSE(wb->workflow.reset_review_inputs);
    EXPECT_EQ(wb->workflow.editor_input.text, "restored\r\nline");
    EXPECT_FALSE(wb->workflow.pending_editor_text);
    wb->workflow.editor_input.text = "typed later";
    render_prelude(*wb, Instant{});
    EXPECT_EQ(wb->workflow.editor_input.text, "typed later");  // a taken text is used once
}

}  // namespace
}  // namespace lw::window
