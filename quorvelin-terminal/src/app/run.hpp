#pragma once
// The interactive run: load, build the app, set up the terminal, run the event loop.
#include <optional>
#include <string>

#include "model/error.hpp"

namespace qv {

struct InteractiveOptions {
    std::string session_path;
    std::optional<std::string> requests_path;
};

// The exit status of a run that ended normally (0, or 77 after the assistant's connect
// key), or the error that ended it; the caller prints the error, then ends the process
// with std::_Exit: the loader's thread and the capture are left to the system.
Result<int> run_interactive(const InteractiveOptions& options);

}  // namespace qv
