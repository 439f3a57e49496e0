#pragma once
// The inspector's only loop: draw when something changed, wait at most 200 ms for one
// event, handle it, and reload the session when its file's modification time changes.
#include <chrono>
#include <optional>
#include <string>

#include <time.h>

#include "app/session_loader.hpp"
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

// Mouse: wheel scrolls the open panel or moves the selection; a left press on the view rail
// or the tab strip switches view.
void handle_mouse(TerminalApp& app, const term::MouseEvent& mouse);
// Resize: asks for the launch-log page again for the new height while the viewer is open.
void handle_resize(TerminalApp& app, const term::ResizeEvent& size);

// Checks the session file after a wait: true when a reload is due, on any change of its
// modification time (or when it can no longer be read); the time read is noted then.
bool check_session_file(const std::string& path, FileTime& noted);

// Takes in the loader's outcome when one is ready (a reload, accepted or rejected): true when
// the screen changed.
bool take_loaded_session(TerminalApp& app, SessionLoader& loader);

// Success when a key asks to stop; an error when drawing fails. Loads go through `loader`,
// which loads `session_path`.
Result<bool> run_event_loop(term::Terminal& terminal, TerminalApp& app, SessionLoader& loader,
                            const std::string& session_path, FileTime noted);

}  // namespace qv
