/*
 * Applies the one-shot requests left on the Workbench before a page is drawn, consuming each so
 * that it takes effect once.
 */
#include "views/model/window_render.hpp"

#include <utility>

namespace lw::window {

Prelude render_prelude(Workbench& wb, Instant now) {
    Prelude prelude;
    prelude.startup_frame = take_startup_frame(now);
    if (wb.workflow.reset_review_inputs) {
        for (TextInput* input : {&wb.workflow.reviewer_input, &wb.workflow.rationale_input, &wb.workflow.simulation_reviewer_input,
                                 &wb.workflow.simulation_rationale_input})
            input->text.clear();
        wb.workflow.reset_review_inputs = false;
    }
    if (wb.workflow.pending_editor_text) {
        wb.workflow.editor_input.text = std::move(*wb.workflow.pending_editor_text);
        // A moved-from optional still counts as holding a value, so without this reset the next
        // render would overwrite the user's typing.
        wb.workflow.pending_editor_text.reset();
    }
    return prelude;
}

}  // namespace lw::window
