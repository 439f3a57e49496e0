// The timing lines of the start-up benchmark's baseline programs, in the form labwright's own
// window-open line takes: "name=N" and a newline on standard error in one write, N the whole
// milliseconds since the program's entry (mark_entry, first thing in main).
#pragma once

#include <chrono>
#include <string>
#include <unistd.h>

namespace timing_line {

inline std::chrono::steady_clock::time_point entry;

inline void mark_entry() { entry = std::chrono::steady_clock::now(); }

// N the milliseconds from the entry to `at` (now unless told).
inline void write(const char* name, std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now()) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - entry).count();
    const std::string line = std::string(name) + "=" + std::to_string(ms) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace timing_line
