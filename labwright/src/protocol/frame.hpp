// Frames of the service connection, the same both ways: a 4-byte big-endian length, then
// one compact JSON text of that many bytes. Requests may have up to 65,536 body bytes,
// answers 1 to 65,536.
#pragma once

#include <cstddef>
#include <string_view>

#include "protocol/error.hpp"
#include "protocol/fd.hpp"
#include "protocol/json_reader.hpp"

namespace lw {

inline constexpr std::size_t max_frame_body = 65536;

// The body of value's frame: its compact JSON text, whatever its size (kind other with the
// writer's message when value cannot be written). A caller that must know before sending
// whether a request can be sent compares its size with max_frame_body.
Result<std::string> frame_body(const Json& value);

// Whether request fits in one frame: invalid_input "{operation} request too large to send: {n}
// bytes, over the 65536 a frame may carry" when it does not. Every keyed step asks this before
// it saves its key, so that nothing is saved that can never be sent.
Result<void> check_sendable(const Json& request, std::string_view operation);

// Writes value as one frame on the connected socket fd. A text over 65,536 bytes fails
// with invalid_input "command exceeds 64 KiB" and sends nothing; a value that cannot be
// written as JSON fails with kind other and the writer's message. Sends never raise
// SIGPIPE, are repeated after a signal, and fail with write_zero when nothing is taken.
// With a deadline, every send waits at most what is left of it.
Result<void> write_frame(int fd, const Json& value, std::optional<Deadline> deadline = std::nullopt);

// Reads one frame from fd and parses its body strictly. A peer that ends the stream
// early gives unexpected_eof "failed to fill whole buffer"; a length of 0 or over
// 65,536 gives invalid_data "invalid frame length" without reading the body; the
// strict reader's errors are invalid_data with its message. With a deadline, the whole frame
// must have arrived by then: every receive waits at most what is left of it, and one that
// finds nothing left fails with would_block, as an expired socket time-out does.
Result<Json> read_frame(int fd, std::optional<Deadline> deadline = std::nullopt);

}  // namespace lw
