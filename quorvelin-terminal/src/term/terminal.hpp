#pragma once
// The real terminal: raw mode, alternate screen, mouse capture, events and double-buffered
// drawing. One instance per process.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <termios.h>

#include "term/buffer.hpp"
#include "term/input.hpp"

namespace qv::term {

class Terminal {
public:
    // Uses `in_fd` for input and `out_fd` for output; neither is closed.
    explicit Terminal(int in_fd = 0, int out_fd = 1);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Raw mode (as cfmakeraw), alternate screen, SGR mouse capture, cursor hidden, and the
    // SIGWINCH watch. False with errno set when the terminal's modes cannot be read or set.
    bool enter();
    // Undoes enter(): cursor shown, mouse capture off, main screen, saved modes back.
    // Safe to call more than once.
    void leave();
    // True once the input reached its end or hung up: no further key can come.
    bool input_closed() const { return input_closed_; }

    // Async-signal-safe restore of the saved modes and screen (for fatal-signal and
    // terminate handlers): only write() and tcsetattr() on saved state.
    static void restore_from_signal() noexcept;

    // The terminal's size in cells (80x24 when it cannot be read).
    ResizeEvent size() const;

    // Waits at most `timeout` for one event. A lone ESC becomes the Esc key once the input
    // has been quiet for `esc_timeout`. Returns nullopt on time-out, and at once when the
    // input has closed (see input_closed()).
    std::optional<Event> wait_event(std::chrono::milliseconds timeout,
                                    std::chrono::milliseconds esc_timeout = std::chrono::milliseconds(50));
    // One more descriptor for the wait to watch: it returns nullopt as soon as `fd` is readable
    // (the caller drains it). -1 watches nothing.
    void watch(int fd) { watched_fd_ = fd; }

    // Draws one frame: the callback fills a fresh buffer of the terminal's size, then only
    // the cells that differ from the previous frame are written (everything after a size
    // change or force_redraw()). Returns false when writing failed.
    bool draw(const std::function<void(Buffer&)>& fill);
    void force_redraw() { full_redraw_ = true; }

private:
    int in_fd_;
    int out_fd_;
    bool entered_ = false;
    bool full_redraw_ = true;
    bool input_closed_ = false;
    int watched_fd_ = -1;
    Buffer previous_;
    Buffer current_;
    InputDecoder decoder_;
    std::string out_;
};

// The screen modes the terminal is put in and taken out of.
inline constexpr std::string_view kEnterModes = "\x1b[?1049h\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?25l";
// Leave the alternate screen, disable the mouse, show the cursor: in this order.
inline constexpr std::string_view kLeaveModes = "\x1b[0m\x1b[?1049l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?25h";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";

}  // namespace qv::term
