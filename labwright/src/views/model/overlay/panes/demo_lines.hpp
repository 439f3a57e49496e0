// The demo fixture area of the overlay: four constant example runs, and the two demo lists
// whose lines are made from the row number alone, so that 100,000 rows cost no storage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/demo_fixtures.hpp"
#include "protocol/display_text.hpp"

namespace lw {

inline constexpr std::size_t demo_log_rows = 100000;
inline constexpr std::size_t demo_diff_rows = 2000;

// One synthetic sensor log line of the Demo log.
Shown sample_log_line(std::uint64_t n);
// One synthetic line of the Demo diff's QoS settings.
Shown sample_qos_line(std::uint64_t n);

}  // namespace lw
