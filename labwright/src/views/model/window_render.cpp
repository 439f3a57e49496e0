#include "views/model/window_render.hpp"

#include <array>
#include <utility>

namespace lw::window {

namespace {

constexpr std::array<std::string_view, 14> titles{
    "",
    "Service logs · selected job events",
    "Candidate diff · current proposal",
    "Demo log · 100,000 cached fixture rows",
    "Demo diff · 2,000 cached fixture rows",
    "EDITOR · one existing service file",
    "REVIEW · exact candidate proposal",
    "SERVICE RESULT · retained JSON",
    "SIMULATION PLAN · backend frozen bindings",
    "PAIRED ARM INSPECTOR · service attempts",
    "RECOVERY · durable identities",
    "SERVICE ARTIFACTS · page 1",
    "EVIDENCE GAPS · selected service result",
    "RETAINED DIAGNOSTIC · read-only",
};

}  // namespace

std::string_view pane_title(Pane pane) {
    const auto index = static_cast<std::size_t>(pane);
    return index < titles.size() ? titles[index] : std::string_view();
}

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
