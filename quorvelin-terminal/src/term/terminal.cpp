/*
 * Runs the terminal session: enter() switches to raw mode and the alternate screen, wait_event()
 * and draw() serve the main loop, and leave() puts things back. Input flows from poll and read
 * into the decoder, and frames flow from the callback through the two buffers into one string of
 * output. The saved modes, descriptors and flags are kept at file level because signal handlers
 * have no Terminal object to reach them through.
 */
#include "term/terminal.hpp"
#include "term/output.hpp"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qv::term {

namespace {

// State the signal-safe restore needs; written only before the handlers can run.
struct termios g_saved_modes;
volatile sig_atomic_t g_modes_saved = 0;
volatile sig_atomic_t g_screen_entered = 0;
int g_restore_in_fd = 0;
int g_restore_out_fd = 1;
int g_winch_pipe[2] = {-1, -1};
struct sigaction g_old_winch;

// Only wakes the poll in wait_event(); the size is read there. errno is put back because the
// interrupted code may be about to look at it. If the pipe is full the byte can be lost without
// harm, as others already wait.
void on_winch(int) {
    int saved = errno;
    if (g_winch_pipe[1] >= 0) {
        char b = 1;
        [[maybe_unused]] auto n = ::write(g_winch_pipe[1], &b, 1);
    }
    errno = saved;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

Terminal::Terminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

Terminal::~Terminal() { leave(); }

bool Terminal::enter() {
    if (entered_) return true;
    struct termios modes;
    if (::tcgetattr(in_fd_, &modes) != 0) return false;
    // The copy and both descriptors are set before the flag, so a handler that sees the flag finds
    // them filled in.
    g_saved_modes = modes;
    g_restore_in_fd = in_fd_;
    g_restore_out_fd = out_fd_;
    g_modes_saved = 1;
    ::cfmakeraw(&modes);
    // Keys typed before the terminal was set up (while a short first load ran) stay queued,
    // to be read as the first events; only leaving drops what is left unread.
    if (::tcsetattr(in_fd_, TCSADRAIN, &modes) != 0) {
        g_modes_saved = 0;
        return false;
    }
    // The pipe is made once and kept for later calls of enter(). Both ends are non-blocking, so
    // that neither the handler nor the drain loop can hang.
    if (g_winch_pipe[0] < 0 && ::pipe(g_winch_pipe) == 0) {
        for (int fd : g_winch_pipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &sa, &g_old_winch);
    // Set before the write, so that a fatal signal in the middle of it still undoes the screen
    // modes.
    g_screen_entered = 1;
    write_all(out_fd_, kEnterModes);
    entered_ = true;
    full_redraw_ = true;
    return true;
}

void Terminal::leave() {
    if (!entered_) return;
    entered_ = false;
    ::sigaction(SIGWINCH, &g_old_winch, nullptr);
    // The cursor through the terminal first; then raw mode off and the screen modes back.
    write_all(out_fd_, kShowCursor);
    if (g_modes_saved) ::tcsetattr(in_fd_, TCSAFLUSH, &g_saved_modes);
    g_modes_saved = 0;
    write_all(out_fd_, kLeaveModes);
    g_screen_entered = 0;
}

// Clearing each flag after its part is undone keeps a second call from repeating it.
void Terminal::restore_from_signal() noexcept {
    if (g_modes_saved) ::tcsetattr(g_restore_in_fd, TCSAFLUSH, &g_saved_modes);
    g_modes_saved = 0;
    if (g_screen_entered) {
        std::string_view m = kLeaveModes;
        [[maybe_unused]] auto n = ::write(g_restore_out_fd, m.data(), m.size());
        g_screen_entered = 0;
    }
}

ResizeEvent Terminal::size() const {
    struct winsize ws {};
    if ((::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 || ::ioctl(in_fd_, TIOCGWINSZ, &ws) == 0) && ws.ws_col > 0 &&
        ws.ws_row > 0)
        return ResizeEvent{ws.ws_col, ws.ws_row};
    return ResizeEvent{80, 24};
}

std::optional<Event> Terminal::wait_event(std::chrono::milliseconds timeout, std::chrono::milliseconds esc_timeout) {
    using clock = std::chrono::steady_clock;
    // Fixed once, so the passes that continue after a signal or a partial sequence do not lengthen
    // the total wait.
    const auto deadline = clock::now() + timeout;
    for (;;) {
        if (auto ev = decoder_.next()) return ev;
        auto now = clock::now();
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);  // rounded up: no busy wait in the last millisecond
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        bool pending = decoder_.has_pending();
        // With 1,000 ms left, the default 50 ms and a lone ESC waiting, poll sleeps 50 ms; any new
        // bytes start a fresh wait.
        auto wait = pending ? std::min(left, esc_timeout) : left;
        // A negative descriptor is ignored by poll.
        struct pollfd fds[3] = {{in_fd_, POLLIN, 0}, {g_winch_pipe[0], POLLIN, 0}, {watched_fd_, POLLIN, 0}};
        int r = ::poll(fds, 3, static_cast<int>(wait.count()));
        if (r < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (fds[2].revents & POLLIN) return std::nullopt;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            // Emptying the pipe folds a burst of size changes into one event, which carries the
            // size read afterwards.
            while (::read(g_winch_pipe[0], drain, sizeof drain) > 0) {
            }
            return size();
        }
        // Looked at before the hang-up flags, so that bytes sent just before the other end closed
        // are still read.
        if (fds[0].revents & POLLIN) {
            char bytes[4096];
            ssize_t n = ::read(in_fd_, bytes, sizeof bytes);
            if (n > 0) {
                decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
                continue;
            }
            if (n == 0) {
                input_closed_ = true;
                return std::nullopt;
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            input_closed_ = true;
            return std::nullopt;
        }
        if (r == 0) {
            if (pending) {
                if (auto ev = decoder_.flush_pending()) return ev;
            }
            if (clock::now() >= deadline) return std::nullopt;
        }
    }
}

bool Terminal::draw(const std::function<void(Buffer&)>& fill) {
    ResizeEvent s = size();
    Rect area{0, 0, s.width, s.height};
    // Both buffers change size together, since write_diff() compares them cell by cell.
    if (current_.area() != area) {
        current_.resize(area);
        previous_.resize(area);
        full_redraw_ = true;
    } else {
        current_.reset();
    }
    fill(current_);
    out_.clear();
    if (full_redraw_) {
        write_full(current_, out_);
    } else {
        write_diff(previous_, current_, out_);
    }
    full_redraw_ = false;
    // The frame just drawn becomes the one to compare with; the older buffer is reused for the
    // next frame.
    std::swap(previous_, current_);
    return out_.empty() || write_all(out_fd_, out_);
}

}  // namespace qv::term
