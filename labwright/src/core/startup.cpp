/*
 * Times the start of the process and reads the requested window size. init_startup_metrics stores
 * the main-entry instant and arms a flag; the first take_startup_frame consumes both, and the line
 * builders turn such instants into millisecond texts that write_stderr can send out. Arming and
 * taking must happen on the same thread, because the instant lives in a thread-local slot. The
 * window-size parsing shares none of this state.
 */
#include "core/startup.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <unistd.h>

#include "protocol/number_text.hpp"

namespace lw {

namespace {

std::atomic<bool> startup_metrics_armed{false};
// Touched only by the UI thread: at start-up and by the first render.
thread_local std::optional<Instant> main_entry_slot;

// Leading zeros are accepted, so "0800" gives 800; "+" alone and "++8" give none.
std::optional<std::uint32_t> parse_side(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so value is at most 0xffffffff before the next step and the
        // 64-bit product cannot wrap, however long the text.
        if (value > 0xffffffffull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

void init_startup_metrics(const EnvLookup& env, Instant main_entry) {
    if (!env_is(env, "QUORVELIN_STARTUP_METRICS", "1")) return;
    main_entry_slot = main_entry;
    startup_metrics_armed.store(true);
}

std::optional<StartupFrame> take_startup_frame(Instant now) {
    // The exchange lets one caller through. A call from another thread would use up the flag yet
    // find its own slot empty, and the metrics would be lost.
    if (!startup_metrics_armed.exchange(false)) return std::nullopt;
    if (!main_entry_slot) return std::nullopt;
    const Instant main_entry = *main_entry_slot;
    main_entry_slot.reset();
    return StartupFrame{main_entry, now};
}

std::uint64_t whole_ms(Instant origin, Instant later) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(saturating_elapsed(origin, later)).count();
    // Integer division drops the remainder: 1,999,999 ns gives 1.
    return static_cast<std::uint64_t>(ns / 1'000'000);
}

// Both figures count from the main entry, so the second is not the gap between the two: a render
// at 120 ms and a callback at 136 ms print 120 and 136.
std::string startup_frame_line(std::string_view source, const StartupFrame& frame, Instant callback_at) {
    // Our own compact form: every member is a fixed text or an integer, nothing to escape
    // beyond what a framework version string could hold (digits and dots).
    std::string line = R"({"event":"quorvelin_startup_frame","source":")";
    line += source;
    line += R"(","clock_origin":"main_entry","first_workbench_render_entry_ms":)";
    num::append_uint(line, whole_ms(frame.main_entry, frame.render_entry));
    line += R"(,"post_first_render_next_frame_callback_ms":)";
    num::append_uint(line, whole_ms(frame.main_entry, callback_at));
    line += "}\n";
    return line;
}

namespace {

// `name` brings its own leading "_" and trailing "=", so the parts are joined without separators.
std::string ms_line(std::string_view package, std::string_view name, Instant main_entry, Instant at) {
    std::string line(package);
    line += name;
    num::append_uint(line, whole_ms(main_entry, at));
    line += '\n';
    return line;
}

}  // namespace

std::string window_open_line(std::string_view package, Instant main_entry, Instant open_at) {
    return ms_line(package, "_window_open_ms=", main_entry, open_at);
}

std::string settled_line(std::string_view package, Instant main_entry, Instant last_paint) {
    return ms_line(package, "_settled_ms=", main_entry, last_paint);
}

void write_stderr(std::string_view text) {
    // write may take just part of the text, so the loop drops what was written and sends the rest.
    // An interrupted call is retried; any other error, or a zero count, gives up so that the loop
    // cannot spin.
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::optional<WindowSize> parse_window_size(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = parse_side(text.substr(0, x));
    // Everything after the first "x" belongs to the height, so "1280x720x2" fails on its second
    // "x".
    const auto height = parse_side(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    // The bounds are inclusive: "800x600" passes, "799x600" gives none.
    if (*width < 800 || *width > 4096 || *height < 600 || *height > 2160) return std::nullopt;
    return WindowSize{*width, *height};
}

std::optional<WindowSize> window_size_from_env(const EnvLookup& env) {
    if (!env) return std::nullopt;
    const auto value = env("QUORVELIN_WINDOW_SIZE");
    if (!value) return std::nullopt;
    return parse_window_size(*value);
}

}  // namespace lw
