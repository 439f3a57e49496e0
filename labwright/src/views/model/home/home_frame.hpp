// The home screen's frame as plain data: the values that every home section shares (computed
// once per render), the header with the mode buttons, the footer, and which sections the
// layout holds. Pure; the home page widgets are updated from it. Sections beyond the frame
// have view models of their own and read `HomeValues` from here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/theme.hpp"
#include "core/workbench.hpp"
#include "protocol/enum_rows.hpp"
#include "scene/clock.hpp"
#include "views/model/home/home_rows.hpp"
#include "views/model/home/live_panel.hpp"
#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"
#include "workflow/modes.hpp"

namespace lw {

// The controls at the header's right end, in header order; the ones that leave the row for the
// menu go from the end. Each has its row below (its element id, and where it shows the key of
// the action that id runs), its model in `HomeHeader::controls` (one case of a switch in
// home_frame.cpp, which takes the id from the row) and its widget row in
// views/home/home_bars.cpp (make, apply), which the bar's constructor, fitting, placing, menu and
// apply all walk.
enum class HeaderControl : std::uint8_t { Search, Runs, Details, Connect, Theme };
inline constexpr std::size_t header_control_count = enum_count<HeaderControl>();

// Where a header control shows the key of its id's action: after its label in its tooltip
// ("Runs  g"), or after its label in its text (the search field's "Search  Ctrl K").
enum class KeyShown : std::uint8_t { InTooltip, InLabel };

struct HeaderControlRow {
    // The key is its id's action's (element_ids.hpp), read here, so a control whose id runs an
    // action always shows its key; one shown in the label needs an action.
    consteval HeaderControlRow(HeaderControl control, const char* element_id, KeyShown shown = KeyShown::InTooltip)
        : value(control), id(element_id) {
        if (shown == KeyShown::InLabel) label_key = element::action_named_by(element_id);
        else tooltip_key = element::action_of(element_id);
    }
    HeaderControl value;
    const char* id;
    std::optional<Action> tooltip_key;  // the action whose key the tooltip names beside the label
    std::optional<Action> label_key;    // the action whose key the label ends with
};

// The connect button's labels, unconnected then connected. It is as wide as the widest, so the
// connect answer that changes its label moves nothing beside it.
inline constexpr std::array connect_labels{Words("Connect"), Words("Reconnect")};

// Details runs no action, so it shows no key.
inline constexpr std::array header_control_rows{
    HeaderControlRow{HeaderControl::Search, element::palette_open, KeyShown::InLabel},
    HeaderControlRow{HeaderControl::Runs, element::home_runs},
    HeaderControlRow{HeaderControl::Details, element::home_open_inspector},
    HeaderControlRow{HeaderControl::Connect, element::home_connect},
    HeaderControlRow{HeaderControl::Theme, element::theme_toggle},
};
static_assert(rows_in_enum_order<HeaderControl>(header_control_rows), "one row per header control, in header order");

}  // namespace lw

namespace lw::frame {

// Computed once per home render and read by several sections.
struct HomeValues {
    Instant now{};
    bool connected = false;       // connected(): the service answered and a workspace is open
    bool compare_active = false;  // Compare, and scene B shows a run
    bool live_fresh = false;
    std::optional<double> stale_age;   // seconds, only when the last report is more than 3 s old
    std::optional<double> live_clock;  // seconds since the first running sample
    std::optional<double> scene_a_duration;  // scene A "ready" with a duration
    bool a_ready = false;   // scene A's summary is "ready"
    bool b_taken = false;   // Compare, and scene B's summary is "ready"
};

HomeValues home_values(const ConnectionState& connection, const SceneStates& scenes, const JobWatch& job, Instant now);

// Colours are slots; pills have tones.
struct ChipModel {
    std::string id;
    Shown label;
    bool active = false;
    bool muted = false;
    bool operator==(const ChipModel&) const = default;
};

struct ModeButtonModel {
    std::string id;
    Shown key;
    Shown label;
    bool selected = false;
    bool enabled = false;
    bool operator==(const ModeButtonModel&) const = default;
};

struct PillModel {
    Shown text;
    home::PillTone tone = home::PillTone::Neutral;
    bool operator==(const PillModel&) const = default;
};

struct SlotText {
    Shown text;
    Slot slot = Slot::Text;
    bool operator==(const SlotText&) const = default;
};

// The live clock before the first running sample.
inline constexpr Words live_clock_unreported = "elapsed unreported";
// The freshness pill's texts: samples coming, or the whole seconds since the last one.
inline constexpr Words live_fresh = "● LIVE · SIM";
Shown live_stale(const Shown& seconds);

struct HomeHeader {
    Shown brand;
    Shown context_line;
    std::array<ModeButtonModel, mode_count> modes;  // by Mode
    std::optional<PillModel> freshness;    // Live only
    std::optional<Shown> live_clock;  // Live only
    std::optional<ChipModel> stop;         // Live and writable only
    PillModel safety;
    // By HeaderControl: the search field's text, the chips' labels and states (the theme
    // toggle's label is the toggle's own).
    std::array<ChipModel, header_control_count> controls;
    const ChipModel& control(HeaderControl c) const { return controls[static_cast<std::size_t>(c)]; }
};

struct HomeFooter {
    SlotText connection;
    SlotText operations;
    std::optional<SlotText> source;  // only with a scene A duration
    SlotText status;
    SlotText no_commands;
};

// What the stage row holds beside the scene panels.
enum class SidePanel : std::uint8_t { None, Differences, Inspector };
struct HomeLayout {
    bool live = false;             // live panel and events instead of the scene panels
    bool scene_b = false;          // scene panel B (compare active, not Live)
    SidePanel side = SidePanel::Inspector;
    int dock_height = 212;         // 212 px in Replay, 42 px in Live and Compare
    HomeOverlay overlay = HomeOverlay::None;  // the Workbench's, shown over the home screen
};

struct HomeFrame {
    HomeValues values;
    HomeHeader header;
    HomeFooter footer;
    HomeLayout layout;
    // Live only: built once per render for the live panel and its event list.
    std::optional<home::LivePanelModel> live_panel;
};

// Reads five of the seven groups, so it takes the whole Workbench.
HomeFrame home_frame(const Workbench& wb, Instant now);

}  // namespace lw::frame
