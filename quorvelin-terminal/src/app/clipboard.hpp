#pragma once
// Key y in Health: the selected problem's check command to the terminal's clipboard.
#include <functional>
#include <string_view>

#include "model/app_state.hpp"

namespace qv {

// Copies the selected problem's check command through OSC 52, written by `write_out`
// (standard output by default) between frames.
void copy_to_terminal_clipboard(TerminalApp& app,
                                const std::function<void(std::string_view)>& write_out = {});

}  // namespace qv
