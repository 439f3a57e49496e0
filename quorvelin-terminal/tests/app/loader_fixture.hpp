#pragma once
// Waiting for the loader's outcome in a test.
#include <chrono>
#include <optional>

#include <poll.h>

#include "app/session_loader.hpp"

namespace qv::testing {

// The next outcome the loader hands over, waiting on its descriptor as the loop does.
// The bound only ends a hung load: a loaded machine can take many seconds to fault in the
// out-of-memory case's pages, so it is generous.
inline std::optional<Result<SessionModel>> wait_take(SessionLoader& loader) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end) {
        struct pollfd fd {loader.ready_fd(), POLLIN, 0};
        ::poll(&fd, 1, 100);
        if (auto out = loader.take()) return out;
    }
    return std::nullopt;
}

}  // namespace qv::testing
