// The render prelude: the review inputs' reset and the editor hand-off.
#include <gtest/gtest.h>

#include "workflow/render_prelude.hpp"

namespace lw::window {
namespace {

// Calls the prelude twice on one workbench: the first call has a reset and a pending text to
// consume, the second has neither.
TEST(RenderPrelude, ResetsReviewInputsAndHandsOverTheEditorTextOnce) {
    auto wb = build_workbench(false, {});
    wb->workflow.reviewer_input.text = "ana";
    wb->workflow.rationale_input.text = "why";
    wb->workflow.simulation_reviewer_input.text = "bo";
    wb->workflow.simulation_rationale_input.text = "because";
    // Text already in the editor shows that the hand-off replaces it rather than only filling an
    // empty field.
    wb->workflow.editor_input.text = "typed";
    wb->workflow.reset_review_inputs = true;
    wb->workflow.pending_editor_text = std::string("restored\r\nline");
    render_prelude(wb->workflow, Instant{});
    for (const TextInput* input : {&wb->workflow.reviewer_input, &wb->workflow.rationale_input, &wb->workflow.simulation_reviewer_input,
                                   &wb->workflow.simulation_rationale_input})
        EXPECT_EQ(input->text, "");
    // Left set, the flag would clear the reviewer's typing again on the next call.
    EXPECT_FALSE(wb->workflow.reset_review_inputs);
    EXPECT_EQ(wb->workflow.editor_input.text, "restored\r\nline");
    EXPECT_FALSE(wb->workflow.pending_editor_text);
    // Differs from the restored text, so a second hand-off would overwrite it and fail the last
    // check.
    wb->workflow.editor_input.text = "typed later";
    render_prelude(wb->workflow, Instant{});
    EXPECT_EQ(wb->workflow.editor_input.text, "typed later");  // a taken text is used once
}

}  // namespace
}  // namespace lw::window
