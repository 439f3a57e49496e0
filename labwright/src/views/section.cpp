/*
 * Passes what the widgets report on to the workflow functions, giving each the part of the shared
 * state it works on. Functions that take the host are handed it; for the scene and lane calls, the
 * render is requested here after the state has changed. Section adds an optional panel painted
 * behind its children.
 */
#include "views/section.hpp"

#include <utility>

#include "views/kit/kit.hpp"
#include "workflow/click_listeners.hpp"
#include "workflow/home_overlays.hpp"
#include "workflow/launchers.hpp"
#include "workflow/input_listeners.hpp"

namespace lw {

void PageContext::click(std::string_view id) const { dispatch_click(state_, host, id); }

void PageContext::zoom_scene(ArmSide side, float delta_pixels) const {
    // The lw:: is needed: inside the class the plain name finds this method and hides the free
    // function.
    lw::zoom_scene(state_.scenes, side, delta_pixels);
    host.request_render();
}

void PageContext::scrub_timeline(std::optional<double> span, float pointer_x) const {
    // A render is requested only when the call returns true, so pointer moves that report nothing
    // new cost no frame.
    if (lw::scrub_timeline(state_.scenes, span, pointer_x)) host.request_render();
}

void PageContext::drag_timeline(std::optional<double> span, float pointer_x, bool primary_held) const {
    if (lw::drag_timeline(state_.scenes, span, pointer_x, primary_held)) host.request_render();
}

// The member pointer picks the field, so one method serves any TextInput of ReviewWorkflow.
void PageContext::type_into(TextInput ReviewWorkflow::*input, std::string text) const {
    lw::type_into(state_.workflow, input, std::move(text));
}

void PageContext::choose_run(const RunChoice& run) const { lw::choose_run(state_, host, run); }

void PageContext::choose_arm(const ArmChoice& arm) const { lw::choose_arm(state_, host, arm); }

void PageContext::choose_artifact(const std::string& reference) const { lw::choose_artifact(state_, host, reference); }

void PageContext::show_lane(DockLane lane) const {
    show_result_lane(state_.job, lane);
    host.request_render();
}

void PageContext::choose_demo_row(std::size_t row) const { lw::choose_demo_row(state_.panes, host, row); }

void PageContext::choose_palette_command() const { lw::choose_palette_command(state_, host); }

void PageContext::run_action(Action action) const { dispatch_action(action, page_of(state_), state_, host); }

void PageContext::close_overlay() const { lw::close_overlay(state_.panes, host); }

void Section::set_panel(Slot background, std::optional<Slot> border, int radius, Edge edge) {
    panel_.emplace(background, border, radius, edge);
}

void Section::paintEvent(QPaintEvent* event) {
    // Until set_panel has been called, the section paints as a plain QWidget.
    if (!panel_) return QWidget::paintEvent(event);
    panel_->paint(this);
}

}  // namespace lw
