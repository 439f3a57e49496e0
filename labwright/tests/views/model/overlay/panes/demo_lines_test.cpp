/*
 * Checks the sample text behind the demo panes. The log and QoS lines are computed from the row
 * number alone, so any row can be produced by itself and comes out the same each time. The
 * remaining tests cover picking the widest line of a list and keeping a fixture index in range.
 */
#include <gtest/gtest.h>

#include "core/visible_text.hpp"
#include "views/model/overlay/panes/demo_lines.hpp"

namespace lw {
namespace {

struct LogCase {
    std::uint64_t row;
    const char* line;
};

TEST(DemoLines, LogLinesFollowTheirRowNumber) {
    // The shown number is the row plus one, padded to six digits. The time adds the row in seconds
    // and wraps within the hour: 3600 is back at 10:00:00, and 99999 leaves 2799 seconds, which is
    // 46:39.
    const LogCase cases[] = {
        {0, "000001  2026-10-04T10:00:00Z  ERROR  sensor_relay  seq=0 observed=false epoch=1"},
        {1, "000002  2026-10-04T10:00:01Z  INFO   sensor_relay  seq=1 observed=true epoch=1"},
        {97, "000098  2026-10-04T10:01:37Z  INFO   sensor_relay  seq=97 observed=false epoch=1"},
        {173, "000174  2026-10-04T10:02:53Z  WARN   sensor_relay  seq=173 observed=true epoch=1"},
        {346, "000347  2026-10-04T10:05:46Z  WARN   sensor_relay  seq=346 observed=true epoch=1"},
        {997, "000998  2026-10-04T10:16:37Z  ERROR  sensor_relay  seq=997 observed=true epoch=1"},
        {3600, "003601  2026-10-04T10:00:00Z  INFO   sensor_relay  seq=3600 observed=true epoch=1"},
        {99999, "100000  2026-10-04T10:46:39Z  INFO   sensor_relay  seq=99999 observed=true epoch=1"},
        // Numbers beyond six digits are not cut.
        {1000000, "1000001  2026-10-04T10:46:40Z  INFO   sensor_relay  seq=1000000 observed=true epoch=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(sample_log_line(c.row), c.line) << "row " << c.row;
}

TEST(DemoLines, QosLinesMarkTheirRows) {
    // Numbers are padded to four digits here, and in these cases only the "+" rows ask for
    // best_effort.
    const LogCase cases[] = {
        {0, "+ 0001  requested_qos: best_effort  # review source and accepted check"},
        {1, "  0002  requested_qos: reliable  # review source and accepted check"},
        {11, "- 0012  requested_qos: reliable  # review source and accepted check"},
        {44, "+ 0045  requested_qos: best_effort  # review source and accepted check"},
        {1999, "  2000  requested_qos: reliable  # review source and accepted check"},
    };
    for (const auto& c : cases) EXPECT_EQ(sample_qos_line(c.row), c.line) << "row " << c.row;
}

// A list measures its widest rows in pixels, chosen by cells: a wide character takes two, a
// combining mark none.
TEST(DemoLines, WidestLineCountsCellsAndTakesTheLastTie) {
    struct Case {
        std::vector<std::string> lines;
        std::size_t widest;
    };
    // Seven katakana take 14 cells and beat 13 letters. An empty list also gives 0, so a caller
    // must check for that before indexing.
    const Case cases[] = {
        {{}, 0},
        {{"one"}, 0},
        {{"abc", "abcd", "ab", "dcba"}, 3},
        // Four characters in twelve bytes lose to five ASCII characters.
        {{"ééééé", "abcdef", "→→→→"}, 1},
        {{"→→→→→→", "abcde"}, 0},
        {{"", ""}, 1},
        {{"ロボットアーム", "abcdefghijklm"}, 0},
        {{"ｒｏｂｏｔ", "robot_arm"}, 0},
        {{"e\u0301\u0301\u0301e\u0301\u0301\u0301", "abc"}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(widest_line_index(c.lines), c.widest);
}

TEST(DemoLines, FixtureIndexIsClamped) {
    EXPECT_EQ(demo_fixtures[demo_row_at(2)].id, "run-002");
    // An index past the end still lands on a real fixture.
    EXPECT_EQ(demo_fixtures[demo_row_at(9)].id, "run-001");
}

}  // namespace
}  // namespace lw
