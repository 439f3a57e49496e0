// The connection to the local service: where its socket is, and one verified Unix stream
// connection per request. Both the socket file and the process answering on it must
// belong to our effective user; anything else is refused before a byte is sent.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "protocol/error.hpp"
#include "protocol/fd.hpp"

namespace lw {

// Bounds the connect, and then the whole exchange on the verified connection: from the first
// byte of the request written to the last byte of the answer read, one deadline. A service
// that trickles its answer a byte at a time fails as one that says nothing. An expired wait
// surfaces as would_block.
inline constexpr std::chrono::seconds service_io_timeout{3};

// QUORVELIN_SOCKET when set (even empty), else "$XDG_RUNTIME_DIR/quorvelin/service.sock"
// (no "/" added after an empty value or one ending in "/"), else nothing.
std::optional<std::string> service_socket_path();

// One connected socket; closed when the value goes.
using Connection = Fd;

// In order, the first failure ending the call:
//  1. lstat the path (a missing file or directory is not_found, as the system reports it);
//  2. it must be a socket (a symbolic link is not), without group or other permission
//     bits, owned by our effective user: else permission_denied "unsafe service socket";
//  3. connect (a path of 108 bytes or more is invalid_input
//     "path must be shorter than SUN_LEN"; nothing listening is connection_refused);
//  4. the peer's SO_PEERCRED user must be our effective user: else permission_denied
//     "service peer UID mismatch";
//  5. receive, then send time-out of 3 s.
Result<Connection> connect_verified(const std::string& socket_path);

}  // namespace lw
