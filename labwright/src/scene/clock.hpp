// Monotonic instants of the UI thread and the saturating arithmetic on them. Every rule that
// measures an age takes `now` as a parameter, so tests drive the clock by hand.
#pragma once

#include <chrono>
#include <cstdint>

namespace lw {

using SteadyClock = std::chrono::steady_clock;
using Instant = SteadyClock::time_point;
using Duration = SteadyClock::duration;

// now − since, or zero when `since` is later than `now`; never overflows (an age too large
// for the duration type gives its maximum).
inline Duration saturating_elapsed(Instant since, Instant now) {
    const Duration::rep a = now.time_since_epoch().count();
    const Duration::rep b = since.time_since_epoch().count();
    if (a <= b) return Duration::zero();
    Duration::rep d = 0;
    if (__builtin_sub_overflow(a, b, &d)) return Duration::max();
    return Duration(d);
}

// at + delta for a non-negative delta, held at the latest representable instant.
inline Instant saturating_add(Instant at, Duration delta) {
    Duration::rep r = 0;
    if (__builtin_add_overflow(at.time_since_epoch().count(), delta.count(), &r)) return Instant::max();
    return Instant(Duration(r));
}

// A duration as seconds in a double (whole seconds plus the nanoseconds / 1e9).
inline double duration_seconds(Duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9;
}

}  // namespace lw
