// The window's controls that carry a fixed element id and stand in no other table of controls
// (the header's, the dock's and the panes' tables hold theirs): one row each, the control, its
// id and its kind. The view model and the widget that make a control take its id from its row
// (`control_id`), never from element_ids.hpp directly, so the window-wide id check
// (window_ids.cpp) sees every fixed id a control carries; a new control is a new value and row,
// which does not build without its kind.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/enum_rows.hpp"
#include "workflow/element_ids.hpp"

namespace lw {

enum class FixedControl : std::uint8_t {
    // The overlay view: its header, the history column's tools and chips, the status block.
    BackHome,
    Reconnect,
    EditorTool,
    ReviewTool,
    PlanTool,
    MoreJobs,
    DetailReadonly,
    DemoView,
    DemoDiff,
    StreamDemo,
    StatusLine3,
    // The paired arm inspector's buttons and the review pane's bindings chip.
    ArmPrevious,
    ArmNext,
    ArmProof,
    ArmVerdict,
    ArmLog,
    ArmNextChunk,
    ReviewBindings,
    // The home screen: the sidebar, the timeline, the runs sheet, the results block.
    RaysToggle,
    HomeReadonly,
    MoreRuns,
    ScenePlay,
    RunsClose,
    ResultDetail,
};

// What a control is, which says how it takes a quick second press (views/press_count.hpp):
// a control clicked in a row counts every press; on any other a double click is one gesture.
// The controls of the other tables (the header's, the dock's, the panes' action buttons) are
// buttons.
enum class ControlKind : std::uint8_t {
    Button,    // opens, shows or runs something
    Toggle,    // flipped in a row: Play/Pause, the lidar rays
    Stepper,   // steps through a list: the arms, an artifact's bytes
    LoadMore,  // asks for the next page
};

constexpr bool counts_every_press(ControlKind kind) { return kind != ControlKind::Button; }

struct FixedControlRow {
    // No member is left out: a row without its kind does not build.
    constexpr FixedControlRow(FixedControl value, const char* id, ControlKind kind) : value(value), id(id), kind(kind) {}
    FixedControl value;
    const char* id;
    ControlKind kind;
};

inline constexpr std::array fixed_control_rows{
    FixedControlRow{FixedControl::BackHome, element::back_home, ControlKind::Button},
    FixedControlRow{FixedControl::Reconnect, element::service, ControlKind::Button},
    FixedControlRow{FixedControl::EditorTool, element::candidate_editor, ControlKind::Button},
    FixedControlRow{FixedControl::ReviewTool, element::candidate_review, ControlKind::Button},
    FixedControlRow{FixedControl::PlanTool, element::plan_view, ControlKind::Button},
    FixedControlRow{FixedControl::MoreJobs, element::more_history, ControlKind::LoadMore},
    FixedControlRow{FixedControl::DetailReadonly, element::detail_readonly, ControlKind::Button},
    FixedControlRow{FixedControl::DemoView, element::demo_view, ControlKind::Button},
    FixedControlRow{FixedControl::DemoDiff, element::diff, ControlKind::Button},
    FixedControlRow{FixedControl::StreamDemo, element::stream, ControlKind::Button},
    FixedControlRow{FixedControl::StatusLine3, element::status_line_3, ControlKind::Button},
    FixedControlRow{FixedControl::ArmPrevious, element::arm_prev, ControlKind::Stepper},
    FixedControlRow{FixedControl::ArmNext, element::arm_next, ControlKind::Stepper},
    FixedControlRow{FixedControl::ArmProof, element::arm_proof, ControlKind::Button},
    FixedControlRow{FixedControl::ArmVerdict, element::arm_verdict, ControlKind::Button},
    FixedControlRow{FixedControl::ArmLog, element::arm_log, ControlKind::Button},
    FixedControlRow{FixedControl::ArmNextChunk, element::arm_next_chunk, ControlKind::Stepper},
    FixedControlRow{FixedControl::ReviewBindings, element::review_bindings, ControlKind::Button},
    FixedControlRow{FixedControl::RaysToggle, element::scene_toggle_rays, ControlKind::Toggle},
    FixedControlRow{FixedControl::HomeReadonly, element::home_readonly, ControlKind::Button},
    FixedControlRow{FixedControl::MoreRuns, element::home_more_history, ControlKind::LoadMore},
    FixedControlRow{FixedControl::ScenePlay, element::scene_play, ControlKind::Toggle},
    FixedControlRow{FixedControl::RunsClose, element::runs_close, ControlKind::Button},
    FixedControlRow{FixedControl::ResultDetail, element::home_result_detail, ControlKind::Button},
};
static_assert(rows_in_enum_order<FixedControl>(fixed_control_rows), "one row per fixed control, in enum order");

// The element id the control carries.
constexpr const char* control_id(FixedControl control) { return row_of(fixed_control_rows, control).id; }

}  // namespace lw
