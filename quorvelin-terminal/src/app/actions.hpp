#pragma once
// The operations that start-up, the event loop, the key map and the overlays share: the
// selection kept in step with the rows, the saved view, back navigation, launch-log pages,
// the assistant context, the experiment form, Enter and playback seek.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/app_state.hpp"
#include "model/json_util.hpp"

namespace qv {

// Saved view ids and filters are bounded in characters (UTF-8 code points).
inline constexpr std::size_t kViewStateIdChars = 512;
inline constexpr std::size_t kViewStateFilterChars = 256;

// What a change of the rows or of the selected row did that the backend is told of: in
// Results, another result selected. The caller sends select_result for it (tell_backend)
// when the user made the change; start-up and a reload tell nothing.
struct SelectionChange {
    bool new_result = false;
};
// Sends select_result with the selected result when `change` says it is a new one.
void tell_backend(TerminalApp& app, SelectionChange change);

// Rebuilds the rows of the current view keeping the selected row by id; build_list_models
// ends in select_result_sync.
SelectionChange rebuild_rows(TerminalApp& app);

// After any change of the selected row: the connection pager back to the first connection,
// `selected_id` updated, or in Results `last_result_id` updated.
SelectionChange select_result_sync(TerminalApp& app);

// Selects the first row whose id equals `id` and runs select_result_sync; nullopt when none has it.
std::optional<SelectionChange> select_row_with_id(TerminalApp& app, std::string_view id);

// A view switch: filter emptied, inspector scroll 0 and focus off, rows rebuilt. No history.
SelectionChange switch_view(TerminalApp& app, ViewId view);

// The filter, the selected place (at most 512 characters) and the view.
ViewState view_state_snapshot(const TerminalApp& app);
// Its members as save_view carries them: {"filter", "selected_id", "tab"}.
json view_state_json(const ViewState& state);
// Sends save_view when the view state differs from the last one sent or restored.
void save_view_state(TerminalApp& app);

// Back navigation (at most 64 places; the oldest is dropped).
void push_history(TerminalApp& app);
void navigate_back(TerminalApp& app);
// Shows the row of a typed id ("node:", "frame:", "topic:", "problem:", "health:summary")
// in its view, remembering the current place; other ids change nothing.
void follow_id(TerminalApp& app, std::string_view id);

// The run (its position in root "runs") that the selected Results row belongs to.
std::optional<std::size_t> run_index_of_selection(const TerminalApp& app);

// Launch-log pages: "limit" is rows − 17 clamped to 1 … 80.
void launch_log_request(TerminalApp& app, std::uint64_t start, std::uint16_t rows);
// launch_log_request with the terminal's height (24 when it cannot be read).
void open_launch_log_page(TerminalApp& app, std::uint64_t start);
// Key L: opens the launch-log viewer at its first page, or says there is no log.
void open_launch_log(TerminalApp& app);

// ai_context with the selection (in Results with the run's retained id and index).
void send_ai_context(TerminalApp& app);

// The experiment form: a plan takes 5 answers, a conclusion 2.
void open_experiment_form(TerminalApp& app, FormKind kind);
void submit_experiment_form(TerminalApp& app);

// Enter in the main key map.
void activate_selection(TerminalApp& app);

enum class SeekKey : std::uint8_t { Left, Right, Home };
// Playback: asks the backend to seek 5 s back, 5 s on, or to the start.
void seek_playback(TerminalApp& app, SeekKey key);

}  // namespace qv
