/*
 * Finds the service's socket path and opens a connection to it, checking ownership twice. The file
 * is checked before connecting and the peer process after it, since the file's owner does not
 * prove who is listening. Failed system calls come back as os_error values, and refused checks
 * carry their own kind and text.
 */
#include "protocol/transport.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "protocol/os_error.hpp"

namespace lw {

namespace {

// Whole seconds with no microseconds, shared by both directions.
const timeval io_timeout_value{static_cast<time_t>(service_io_timeout.count()), 0};

Result<void> set_timeout(int fd, int option) {
    if (::setsockopt(fd, SOL_SOCKET, option, &io_timeout_value, sizeof io_timeout_value) != 0) return os_error(errno);
    return {};
}

}  // namespace

std::optional<std::string> service_socket_path() {
    if (const char* socket = std::getenv("QUORVELIN_SOCKET")) return std::string(socket);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        std::string path = runtime;
        if (!path.empty() && path.back() != '/') path += '/';
        path += "quorvelin/service.sock";
        return path;
    }
    return std::nullopt;
}

Result<Connection> connect_verified(const std::string& socket_path) {
    struct stat st{};
    // lstat does not follow a symbolic link, so a link is judged as itself and fails the socket
    // test below.
    if (::lstat(socket_path.c_str(), &st) != 0) return os_error(errno);
    const uid_t me = ::geteuid();
    if (!S_ISSOCK(st.st_mode) || (st.st_mode & 077) != 0 || st.st_uid != me)
        return ClientError::make(ErrorKind::permission_denied, "unsafe service socket");

    sockaddr_un addr{};
    // A path of 107 bytes still fits, because the zeroed addr supplies the terminating null byte.
    if (socket_path.size() >= sizeof addr.sun_path)
        return invalid_input("path must be shorter than SUN_LEN");
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socket_path.data(), socket_path.size());

    // conn owns the descriptor from here on, so the early returns below close it.
    Connection conn(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (conn.fd() < 0) return os_error(errno);
    // A service whose listen queue is full would hold a blocking connect forever; the send
    // time-out bounds it (it is set again, with the receive time-out, once verified).
    if (auto bounded = set_timeout(conn.fd(), SO_SNDTIMEO); !bounded) return std::move(bounded).error();
    for (;;) {
        if (::connect(conn.fd(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
        // An interrupted Unix connect leaves the socket unconnected, so it can simply be repeated.
        if (errno == EINTR) continue;
        return os_error(errno);
    }

    ucred peer{};
    socklen_t size = sizeof peer;
    // The uid counts only after the call has succeeded and filled the whole structure.
    if (::getsockopt(conn.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer || peer.uid != me)
        return ClientError::make(ErrorKind::permission_denied, "service peer UID mismatch");

    if (auto r = set_timeout(conn.fd(), SO_RCVTIMEO); !r) return std::move(r).error();
    if (auto r = set_timeout(conn.fd(), SO_SNDTIMEO); !r) return std::move(r).error();
    return conn;
}

}  // namespace lw
