// Owned file descriptors and the loops that write a whole buffer to one.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "protocol/error.hpp"

namespace lw {

// One open descriptor (a file, a directory or a socket); closed when the value goes, so
// every way out of a function closes it. -1 holds nothing.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int fd() const { return fd_; }
    // Gives the descriptor up without closing it.
    int release();

private:
    int fd_ = -1;
};

// Writes every byte with write(2), retrying after EINTR. A write of nothing is write_zero
// "failed to write whole buffer"; any other failure is the system's error.
Result<void> write_all(int fd, std::string_view bytes);

// When one exchange on a socket must have ended: each send or receive of it waits at most
// what is left, so a peer that takes or gives one byte at a time cannot stretch it.
using Deadline = std::chrono::steady_clock::time_point;

// The flags of the next send or receive of `option` (SO_RCVTIMEO or SO_SNDTIMEO) on socket fd
// under `deadline`. While time is left, its wait is bounded by what is left and the flags are
// 0. Once the deadline has passed they are MSG_DONTWAIT: the deadline bounds the waiting, not
// the taking, so bytes already there (an answer that came while the process was stopped) are
// still read, and a call that would wait fails with EAGAIN, as an expired time-out does.
// -1 with errno set when the bound cannot be set.
int next_wait_flags(int fd, int option, Deadline deadline);

// The same for a socket, through send(2) without SIGPIPE when the peer has gone; with a
// deadline, every send waits at most what is left of it, and none is made once it has passed.
Result<void> send_all(int fd, std::string_view bytes, std::optional<Deadline> deadline = std::nullopt);

}  // namespace lw
