// Process start-up state that outlives the start-up step: the armed start-up metrics with the
// main-entry instant, the two timing lines on standard error, and the window size that
// QUORVELIN_WINDOW_SIZE asks for. Plain C++; the program's entry and the window call it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/environment.hpp"
#include "scene/clock.hpp"

namespace lw {

// Arms the start-up metrics when QUORVELIN_STARTUP_METRICS is exactly "1": the main-entry
// instant goes into the UI thread's slot and the process-wide flag is set. Anything else
// leaves both untouched.
void init_startup_metrics(const EnvLookup& env, Instant main_entry);

// The two instants that the first render of the process hands to its next-frame callback.
struct StartupFrame {
    Instant main_entry;
    Instant render_entry;
};

// The render's hand-off: swaps the armed flag to false; only when it was armed and the slot
// holds the main-entry instant, empties the slot and answers both instants (the render entry
// is `now`). Every later call answers nothing.
std::optional<StartupFrame> take_startup_frame(Instant now);

// Whole milliseconds from `origin` to `later`, rounded down; 0 when `later` is earlier.
std::uint64_t whole_ms(Instant origin, Instant later);

// The compact start-up metrics line (with its newline), members in their fixed order.
std::string startup_frame_line(std::string_view source, const StartupFrame& frame, Instant callback_at);

// "{package}_window_open_ms=N\n".
std::string window_open_line(std::string_view package, Instant main_entry, Instant open_at);

// "{package}_settled_ms=N\n": N the whole milliseconds from the main entry to the last paint
// before the window stopped painting.
std::string settled_line(std::string_view package, Instant main_entry, Instant last_paint);

// Best-effort write of a whole text to standard error (failures are not reported).
void write_stderr(std::string_view text);

struct WindowSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

// "{width}x{height}" split at the first "x", each side an unsigned 32-bit decimal (digits with
// one optional leading "+"), width 800 to 4096 and height 600 to 2160. Anything else: none.
std::optional<WindowSize> parse_window_size(std::string_view text);
std::optional<WindowSize> window_size_from_env(const EnvLookup& env);

}  // namespace lw
