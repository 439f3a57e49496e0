// Fuzzes what a service answer goes through: the frame reader on a real socket, the strict
// reader, the envelope check against a request and the extraction of result or refusal.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

#include "client/service_client.hpp"
#include "protocol/envelope.hpp"
#include "protocol/frame.hpp"

namespace {

void check_answer(const lw::Json& request, const lw::Json& answer) {
    if (auto checked = lw::check_response_envelope(request, answer); checked.ok()) {
        auto result = lw::response_result(answer);
        // A checked answer either carries a result object or is a refusal with its error.
        if (result.ok() && !result->is_object()) __builtin_trap();
        if (!result.ok() && result.error().is_refusal() && result.error().kind != lw::ErrorKind::other) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const lw::Json request = lw::build_request("ui-job-get", "job.get", std::string("slice"), lw::Json::object());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The input as the body of one frame.
    if (auto body = lw::read_json_body(bytes); body.ok()) check_answer(request, *body);

    // The input as the whole byte stream of a connection; it must fit the socket buffer,
    // since nothing reads while it is written.
    if (size > 65536 + 4) return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    int buffer = 1 << 18;
    ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    ::setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    std::size_t sent = 0;
    while (sent < size) {
        ssize_t n = ::send(pair[0], data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(pair[0], SHUT_WR);
    if (auto framed = lw::read_frame(pair[1]); framed.ok()) check_answer(request, *framed);
    ::close(pair[0]);
    ::close(pair[1]);
    return 0;
}
