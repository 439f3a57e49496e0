// The window's controls that carry a fixed element id and stand in no other table of controls
// (the header's, the dock's and the panes' tables hold theirs): one row each, the control and
// its id. The view model and the widget that make a control take its id from its row
// (`control_id`), never from element_ids.hpp directly, so the window-wide id check
// (window_ids.cpp) sees every fixed id a control carries; a new control is a new value and row.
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

struct FixedControlRow {
    FixedControl value;
    const char* id;
};

inline constexpr std::array fixed_control_rows{
    FixedControlRow{FixedControl::BackHome, element::back_home},
    FixedControlRow{FixedControl::Reconnect, element::service},
    FixedControlRow{FixedControl::EditorTool, element::candidate_editor},
    FixedControlRow{FixedControl::ReviewTool, element::candidate_review},
    FixedControlRow{FixedControl::PlanTool, element::plan_view},
    FixedControlRow{FixedControl::MoreJobs, element::more_history},
    FixedControlRow{FixedControl::DetailReadonly, element::detail_readonly},
    FixedControlRow{FixedControl::DemoView, element::demo_view},
    FixedControlRow{FixedControl::DemoDiff, element::diff},
    FixedControlRow{FixedControl::StreamDemo, element::stream},
    FixedControlRow{FixedControl::StatusLine3, element::status_line_3},
    FixedControlRow{FixedControl::ArmPrevious, element::arm_prev},
    FixedControlRow{FixedControl::ArmNext, element::arm_next},
    FixedControlRow{FixedControl::ArmProof, element::arm_proof},
    FixedControlRow{FixedControl::ArmVerdict, element::arm_verdict},
    FixedControlRow{FixedControl::ArmLog, element::arm_log},
    FixedControlRow{FixedControl::ArmNextChunk, element::arm_next_chunk},
    FixedControlRow{FixedControl::ReviewBindings, element::review_bindings},
    FixedControlRow{FixedControl::RaysToggle, element::scene_toggle_rays},
    FixedControlRow{FixedControl::HomeReadonly, element::home_readonly},
    FixedControlRow{FixedControl::MoreRuns, element::home_more_history},
    FixedControlRow{FixedControl::ScenePlay, element::scene_play},
    FixedControlRow{FixedControl::RunsClose, element::runs_close},
    FixedControlRow{FixedControl::ResultDetail, element::home_result_detail},
};
static_assert(rows_in_enum_order<FixedControl>(fixed_control_rows), "one row per fixed control, in enum order");

// The element id the control carries.
constexpr const char* control_id(FixedControl control) { return row_of(fixed_control_rows, control).id; }

}  // namespace lw
