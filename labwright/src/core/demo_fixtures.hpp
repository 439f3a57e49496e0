// The four constant example runs of the overlay's demo fixture area, and the last row that a
// selection of them can reach (the keys, the row clicks and the views all clamp to it).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lw {

struct DemoFixture {
    std::string_view id;
    std::string_view check;
    std::string_view source;
    std::string_view verdict;
    std::string_view freshness;
};

inline constexpr std::array demo_fixtures{
    DemoFixture{"run-004", "lidar-delivery", "candidate 8a17e2", "focused check passed; simulation pending", "local fixture · current"},
    DemoFixture{"run-003", "lidar-delivery", "baseline 3d1f550", "delivery below accepted floor", "local fixture · retained"},
    DemoFixture{"run-002", "clock-recovery", "baseline 3d1f550", "insufficient clock evidence", "local fixture · retained"},
    DemoFixture{"run-001", "tf-check", "baseline 3d1f550", "healthy control", "local fixture · retained"},
};

inline constexpr std::size_t demo_last_index = demo_fixtures.size() - 1;

// The row a selection at `index` shows: the last one for any index past it.
constexpr std::size_t demo_row_at(std::size_t index) { return index < demo_last_index ? index : demo_last_index; }

}  // namespace lw
