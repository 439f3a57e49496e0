#include "views/model/window_render.hpp"

#include <utility>

namespace lw::window {

Prelude render_prelude(Workbench& wb, Instant now) {
    Prelude prelude;
    prelude.startup_frame = take_startup_frame(now);
    if (wb.reset_review_inputs) {
        for (TextInput* input : {&wb.reviewer_input, &wb.rationale_input, &wb.simulation_reviewer_input,
                                 &wb.simulation_rationale_input})
            input->text.clear();
        wb.reset_review_inputs = false;
    }
    if (wb.pending_editor_text) {
        wb.editor_input.text = std::move(*wb.pending_editor_text);
        wb.pending_editor_text.reset();
    }
    return prelude;
}

}  // namespace lw::window
