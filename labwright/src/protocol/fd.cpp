/*
 * Closes owned descriptors and pushes whole buffers through a descriptor. write_all and send_all
 * share write_loop, which deals with partial writes and signals; they differ in the system call
 * they hand it. send_all asks next_wait_flags before each send, so the allowed wait shrinks as the
 * deadline nears.
 */
#include "protocol/fd.hpp"

#include <cerrno>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "protocol/os_error.hpp"

namespace lw {

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed before the new one is taken; the self-move test
        // keeps it from closing itself.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

int Fd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

template <class Write>
Result<void> write_loop(std::string_view bytes, Write write) {
    while (!bytes.empty()) {
        const ssize_t n = write(bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        if (n == 0) return ClientError::make(ErrorKind::write_zero, "failed to write whole buffer");
        // A call may take only part: if 4 of 10 bytes went, the last 6 are offered again.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

int next_wait_flags(int fd, int option, Deadline deadline) {
    using namespace std::chrono;
    const auto left = duration_cast<microseconds>(deadline - steady_clock::now());
    // A zero time-out would be no bound at all.
    if (left < microseconds(1)) return MSG_DONTWAIT;
    // 1,500,000 microseconds left become 1 second and 500,000 microseconds.
    const timeval wait{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
    return ::setsockopt(fd, SOL_SOCKET, option, &wait, sizeof wait) == 0 ? 0 : -1;
}

Result<void> write_all(int fd, std::string_view bytes) {
    return write_loop(bytes, [fd](std::string_view rest) { return ::write(fd, rest.data(), rest.size()); });
}

Result<void> send_all(int fd, std::string_view bytes, std::optional<Deadline> deadline) {
    return write_loop(bytes, [fd, deadline](std::string_view rest) -> ssize_t {
        const int flags = deadline ? next_wait_flags(fd, SO_SNDTIMEO, *deadline) : 0;
        if (flags < 0) return -1;
        // A request is not finished late: the service acts on a whole one, whose answer the
        // caller would no longer wait for.
        if (flags == MSG_DONTWAIT) {
            // write_loop builds its error from errno, so it must be set before -1 is returned.
            errno = EAGAIN;
            return -1;
        }
        return ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    });
}

}  // namespace lw
