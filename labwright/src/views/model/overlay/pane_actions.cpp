/*
 * Lists the action buttons of the open pane, as chips to draw or as bare actions. Both forms come
 * from one walk over the button table, which keeps their order the same.
 */
#include "views/model/overlay/pane_actions.hpp"

#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"

namespace lw {
namespace {

// The pane's buttons, row after row; `button` makes one from its id and action.
template <class Button>
auto rows_of(const ConnectionState& connection, const PaneState& panes, const Button& button) {
    // The element type is whatever the callable returns, a chip or an action. The call inside
    // decltype is never run.
    std::vector<std::vector<decltype(button(PaneButton{}))>> rows;
    for (const PaneButtonRow& row : pane_button_rows) {
        // A row must match both the pane and the window's mode, so writable rows do not appear in
        // a read-only window, nor the reverse.
        if (row.pane != panes.pane || row.read_only != connection.read_only) continue;
        auto& shown = rows.emplace_back();
        for (std::size_t i = 0; i < row.count; ++i) shown.push_back(button(row.buttons[i]));
    }
    return rows;
}

// The chips, each muted unless `enabled` says its action looks enabled.
template <class Enabled>
std::vector<ActionRow> chip_rows(const ConnectionState& connection, const PaneState& panes, const Enabled& enabled) {
    return rows_of(connection, panes, [&](const PaneButton& b) {
        return home::Chip{b.id, Shown(button_label(b.action)), false, !enabled(b.action)};
    });
}

}  // namespace

// Muting rests on looks_enabled alone; no separate connection test is made here, unlike in the
// task dock.
std::vector<ActionRow> pane_action_rows(const ConnectionState& connection, const JobWatch& job, const ReviewWorkflow& workflow, const PaneState& panes) {
    const RuleView view{connection, job, workflow, panes};
    return chip_rows(connection, panes, [&](Action action) { return looks_enabled(action, view); });
}

// Flattens the rows in drawing order. With rows of two and one buttons, action 2 belongs to the
// first button of the second row.
std::vector<Action> pane_button_actions(const ConnectionState& connection, const PaneState& panes) {
    std::vector<Action> actions;
    for (const auto& row : rows_of(connection, panes, [](const PaneButton& b) { return b.action; }))
        actions.insert(actions.end(), row.begin(), row.end());
    return actions;
}

}  // namespace lw
