#pragma once
// The inspector's only loop: draw when something changed, wait at most 200 ms for one
// event, handle it, and reload the session when its file's modification time changes.
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <time.h>

#include "app/session_loader.hpp"
#include "app/typeahead.hpp"
#include "model/app_state.hpp"
#include "model/error.hpp"
#include "term/input.hpp"
#include "term/terminal.hpp"

namespace qv {

inline constexpr std::chrono::milliseconds kEventWait{200};

// A file's modification time; nullopt when it cannot be read.
using FileTime = std::optional<struct timespec>;
// stat() by path, links followed: the error when the metadata cannot be read.
Result<FileTime> read_file_time(const std::string& path);

// The view whose name a press at the mouse's cell hits on the rail or the tab strip, as the
// screen is laid out now.
std::optional<ViewId> clicked_view(const TerminalApp& app, const term::MouseEvent& mouse);
// Mouse: wheel scrolls the open panel or moves the selection; a left press on the view rail
// or the tab strip switches view (to `clicked`, the view it hit).
void handle_mouse(TerminalApp& app, const term::MouseEvent& mouse, std::optional<ViewId> clicked);
inline void handle_mouse(TerminalApp& app, const term::MouseEvent& mouse) {
    handle_mouse(app, mouse, clicked_view(app, mouse));
}
// Resize: asks for the launch-log page again for the new height while the viewer is open.
void handle_resize(TerminalApp& app, const term::ResizeEvent& size);

// Runs the work of one event (a key, a click, a resize) so that no failure inside it ends
// the program: when it throws (out of memory above all), the inspector's state goes back to
// what it was before the event, the model to the side it was on, and the status line says
// why the event did nothing. The work's result, or true (go on) after a failure.
template <class Work>
bool run_event_work(TerminalApp& app, Work&& work);
// The status line of an event whose work failed.
std::string event_failure_notice(std::exception_ptr failure);
// Puts the state back after a failed event (see run_event_work); `before` is nullopt when
// not even the copy of the state could be made, so nothing had changed yet.
void undo_failed_event(TerminalApp& app, std::optional<InspectorState>& before, CaptureSide side,
                       std::exception_ptr failure) noexcept;

template <class Work>
bool run_event_work(TerminalApp& app, Work&& work) {
    std::optional<InspectorState> before;
    const CaptureSide side = app.model.side;
    try {
        before.emplace(static_cast<const InspectorState&>(app));
        return work();
    } catch (...) {
        undo_failed_event(app, before, side, std::current_exception());
        return true;
    }
}

// Checks the session file after a wait: true when a reload is due, on any change of its
// modification time (or when it can no longer be read); the time read is noted then.
bool check_session_file(const std::string& path, FileTime& noted);

// Takes in the loader's outcome when one is ready (a reload, accepted or rejected): true when
// the screen changed.
bool take_loaded_session(TerminalApp& app, SessionLoader& loader);

// Success when a key asks to stop; an error when drawing fails. Loads go through `loader`,
// which loads `session_path`. The events kept while the first session loaded are handled
// first, in order, as the loop's first events.
Result<bool> run_event_loop(term::Terminal& terminal, TerminalApp& app, SessionLoader& loader,
                            const std::string& session_path, FileTime noted,
                            const std::vector<TypedEvent>& typed_ahead = {});

}  // namespace qv
