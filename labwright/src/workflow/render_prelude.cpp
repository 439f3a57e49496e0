/*
 * Applies requests left in the workflow to its text inputs once, so later renders keep what the
 * user types.
 */
#include "workflow/render_prelude.hpp"

#include <utility>

namespace lw::window {

Prelude render_prelude(ReviewWorkflow& workflow, Instant now) {
    Prelude prelude;
    prelude.startup_frame = take_startup_frame(now);
    if (workflow.reset_review_inputs) {
        for (TextInput* input : {&workflow.reviewer_input, &workflow.rationale_input, &workflow.simulation_reviewer_input,
                                 &workflow.simulation_rationale_input})
            input->text.clear();
        workflow.reset_review_inputs = false;
    }
    if (workflow.pending_editor_text) {
        workflow.editor_input.text = std::move(*workflow.pending_editor_text);
        // A moved-from optional still holds a value; without this reset the next render would
        // overwrite the editor text.
        workflow.pending_editor_text.reset();
    }
    return prelude;
}

}  // namespace lw::window
