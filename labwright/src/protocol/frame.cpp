/*
 * Turns JSON values into length-prefixed frames on a socket and back. Writing goes from frame_body
 * through the size check to two sends, header then body; reading takes the header, checks the
 * length and only then receives and parses the body. One deadline covers both parts of a frame.
 */
#include "protocol/frame.hpp"

#include <cerrno>
#include <cstdint>
#include <string>
#include <sys/socket.h>

#include "protocol/fd.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/number_text.hpp"
#include "protocol/os_error.hpp"

namespace lw {

namespace {

Result<void> recv_exact(int fd, char* data, std::size_t size, std::optional<Deadline> deadline) {
    while (size > 0) {
        // Asked again on each pass, so a receive repeated after a signal or a short read waits
        // only for the time still left.
        const int flags = deadline ? next_wait_flags(fd, SO_RCVTIMEO, *deadline) : 0;
        if (flags < 0) return os_error(errno);
        ssize_t n = ::recv(fd, data, size, flags);
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        // size is above zero here, so a result of 0 means that the peer has ended the stream.
        if (n == 0) return ClientError::make(ErrorKind::unexpected_eof, "failed to fill whole buffer");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace

Result<std::string> frame_body(const Json& value) {
    std::string text;
    text.reserve(128);
    if (auto written = append_compact_json(text, value); !written)
        return ClientError::make(ErrorKind::other, std::move(written).error().text);
    return text;
}

Result<void> check_sendable(const Json& request, std::string_view operation) {
    // This is the same text write_frame would send, so the size measured here is the size on the
    // wire.
    Result<std::string> body = frame_body(request);
    if (!body) return std::move(body).error();
    if (body->size() > max_frame_body)
        return invalid_input(std::string(operation) + " request too large to send: " + num::uint_text(body->size()) +
                             " bytes, over the " + num::uint_text(max_frame_body) + " a frame may carry");
    return {};
}

Result<void> write_frame(int fd, const Json& value, std::optional<Deadline> deadline) {
    Result<std::string> body = frame_body(value);
    if (!body) return std::move(body).error();
    const std::string& text = *body;
    if (text.size() > max_frame_body) return invalid_input("command exceeds 64 KiB");

    // The check above keeps the size within 32 bits. A body of 300 bytes gives the header bytes 0,
    // 0, 1, 44.
    const auto n = static_cast<std::uint32_t>(text.size());
    const char header[4] = {static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xff),
                            static_cast<char>((n >> 8) & 0xff), static_cast<char>(n & 0xff)};
    if (auto sent = send_all(fd, std::string_view(header, sizeof header), deadline); !sent) return sent;
    // If this send fails, the peer already has the header and waits for the rest, so no further
    // frame can follow on this stream.
    return send_all(fd, text, deadline);
}

Result<Json> read_frame(int fd, std::optional<Deadline> deadline) {
    unsigned char header[4];
    if (auto got = recv_exact(fd, reinterpret_cast<char*>(header), sizeof header, deadline); !got)
        return std::move(got).error();
    const std::uint32_t length = (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16) |
                                 (std::uint32_t(header[2]) << 8) | std::uint32_t(header[3]);
    // Checked before the body is allocated, so a peer's header cannot ask for more than
    // max_frame_body bytes.
    if (length == 0 || length > max_frame_body) return invalid_data("invalid frame length");

    std::string body(length, '\0');
    if (auto got = recv_exact(fd, body.data(), body.size(), deadline); !got) return std::move(got).error();
    return read_json_body(body);
}

}  // namespace lw
