// The one check of every element id a click can reach in the window, made when this file
// compiles: the ids of workflow/element_ids.hpp (with or without an action on their line; no id
// carries a value, see there) and the pane tabs' ids
// (core/panes.hpp) each reach one listener; the controls that carry them (the header's mode
// buttons, Stop and right-end controls, the dock's tabs and lane buttons, the panes' buttons, the
// pane tabs and the fixed controls of views/model/fixed_controls.hpp) each carry an id no other
// control of the window carries; and each of those ids sits on a control of these tables, so no
// control's id is left outside the check. The first listener of an id wins
// (click_listeners.cpp), so a second would run the first's click. The overlay's theme toggle is
// the header's Theme control (kit::ThemeToggle), shown on both pages.
#include <array>
#include <cstddef>
#include <string_view>

#include "core/panes.hpp"
#include "views/model/fixed_controls.hpp"
#include "views/model/home/home_frame.hpp"
#include "views/model/home/task_dock.hpp"
#include "views/model/overlay/pane_actions.hpp"
#include "workflow/element_ids.hpp"
#include "workflow/modes.hpp"

namespace lw {

// Not constexpr, so reaching one while the ids are checked stops the compile; the compiler's
// message names the fault.
namespace id_fault {
void id_declared_twice();         // two lines of element_ids.hpp, two tabs, or a line and a tab share an id
void id_on_two_controls();        // two controls of the window carry one id
void id_on_no_control();          // an id that no table of controls gives to a control
}  // namespace id_fault

namespace {

// Every id that has a listener of its own: the lines clicked whole and the pane tabs.
constexpr std::size_t listened_count = std::size(element::fixed_ids) + pane_tabs.size();
consteval std::array<std::string_view, listened_count> listened_ids() {
    std::array<std::string_view, listened_count> ids{};
    std::size_t n = 0;
    for (std::string_view id : element::fixed_ids) ids[n++] = id;
    for (const PaneTabRow& tab : pane_tabs) ids[n++] = tab.id;
    return ids;
}

// Where a control stands. The same pane button on several panes, or in both kinds of window,
// is one control; on one pane of one window it shows once.
enum class Place : std::uint8_t { Header, Dock, PaneButtons, PaneTabs, Fixed };
struct Carried {
    std::string_view id;
    Place place;
    Pane pane = Pane::Home;  // PaneButtons only: the pane and the window it shows in
    bool read_only = false;
};

constexpr std::size_t pane_button_count = [] {
    std::size_t n = 0;
    for (const PaneButtonRow& row : pane_button_rows) n += row.count;
    return n;
}();
constexpr std::size_t carried_count = mode_rows.size() + 1 + header_control_rows.size() + home::dock_tab_rows.size() +
                                      home::lane_buttons.size() + pane_button_count + pane_tabs.size() +
                                      fixed_control_rows.size();
consteval std::array<Carried, carried_count> carried_ids() {
    std::array<Carried, carried_count> ids{};
    std::size_t n = 0;
    for (const ModeRow& row : mode_rows) ids[n++] = {row.id, Place::Header};
    ids[n++] = {element::live_stop, Place::Header};
    for (const HeaderControlRow& row : header_control_rows) ids[n++] = {row.id, Place::Header};
    for (const home::DockTabRow& row : home::dock_tab_rows) ids[n++] = {row.id, Place::Dock};
    for (const home::LaneButton& button : home::lane_buttons) ids[n++] = {button.id, Place::Dock};
    for (const PaneButtonRow& row : pane_button_rows)
        for (std::size_t i = 0; i < row.count; ++i) ids[n++] = {row.buttons[i].id, Place::PaneButtons, row.pane, row.read_only};
    for (const PaneTabRow& tab : pane_tabs) ids[n++] = {tab.id, Place::PaneTabs};
    for (const FixedControlRow& row : fixed_control_rows) ids[n++] = {row.id, Place::Fixed};
    return ids;
}

// Two entries of the same pane button on two panes, or in two kinds of window, stand for one
// control.
constexpr bool one_control(const Carried& a, const Carried& b) {
    return a.place == Place::PaneButtons && b.place == Place::PaneButtons && (a.pane != b.pane || a.read_only != b.read_only);
}

consteval bool window_ids_taken_once() {
    constexpr auto listened = listened_ids();
    for (std::size_t i = 0; i < listened.size(); ++i)
        for (std::size_t j = i + 1; j < listened.size(); ++j)
            if (listened[i] == listened[j]) id_fault::id_declared_twice();
    constexpr auto carried = carried_ids();
    for (std::size_t i = 0; i < carried.size(); ++i)
        for (std::size_t j = i + 1; j < carried.size(); ++j)
            if (carried[i].id == carried[j].id && !one_control(carried[i], carried[j])) id_fault::id_on_two_controls();
    for (std::string_view id : listened) {
        bool on_a_control = false;
        for (const Carried& control : carried) on_a_control = on_a_control || control.id == id;
        if (!on_a_control) id_fault::id_on_no_control();
    }
    return true;
}
static_assert(window_ids_taken_once(), "every id a click can reach has one listener and one control");

}  // namespace

}  // namespace lw
