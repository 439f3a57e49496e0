/*
 * Checks the drawn screen, row by row, against literal text at several terminal sizes. Each test
 * starts the program on the sample session in its own tmux session, waits for the status line to
 * report the backend, and only then reads rows or sends keys. The parameterised test takes its
 * size and expected rows from the table at the end, while the Health test presses a view key
 * first. The tests share no state, but the 120x36 ones use the same tmux socket name, so each
 * session must be destroyed before the next starts.
 */
#include <gtest/gtest.h>

#include "e2e_util.hpp"

namespace qv::e2e {
namespace {

// The command passes through two shells: the paths are quoted here for the shell in the pane, and
// TmuxSession quotes the whole string again for the shell that runs tmux. Setting COLORTERM in the
// command itself makes it independent of what the tmux server inherited.
std::string program_command() {
    return "env COLORTERM=truecolor " + shell_quote(program_path()) + " --session " + shell_quote(sample_session());
}

// Rows count from 0 and must be below height, since the test indexes the capture without a further
// bounds check. At height 30 the last usable row is 29.
struct FrameCase {
    int width;
    int height;
    // (row, expected line) pairs; the other rows are not compared.
    std::vector<std::pair<std::size_t, std::string>> lines;
};

// The fixture only carries the parameter; the session is created inside the test body because its
// size depends on the case.
class FrameE2E : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameE2E, DrawsTheExpectedLines) {
    const FrameCase& c = GetParam();
    TmuxSession tmux(c.width, c.height, program_command());
    // The awaited text is in the status line, which every case expects on its second row from the
    // bottom. A timeout is not reported here: wait_for then returns the last capture, and the
    // checks below fail on it.
    auto screen = tmux.wait_for("Backend connected");
    // This has to be an ASSERT: if tmux did not start, the capture is empty and indexing it below
    // would be out of bounds. The message adds what tmux printed at the start.
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(c.height)) << tmux.start_output();
    // EXPECT lets one run report each row that differs. The comparison is by exact bytes, and tmux
    // trims trailing spaces, so the expected strings must not end in any.
    for (const auto& [row, want] : c.lines) EXPECT_EQ(screen[row], want) << "row " << row;
    // Nothing waits for the program to quit; the session's destructor kills the server in either
    // case, also after a failed ASSERT.
    tmux.send_keys("q");
}

// The Health view after its key: rail marker, problem rows with the launch annotation, footer.
TEST(FrameE2EHealth, HealthViewRows) {
    TmuxSession tmux(120, 36, program_command());
    // The screen itself is not needed, only the wait: it makes sure that the program has drawn its
    // session before the key is sent.
    tmux.wait_for("Backend connected");
    tmux.send_keys("1");
    // The dot is part of the pane's title, "Health·1/5". Waiting for "Health" alone would match
    // the rail's "1 Health" entry, which is there before the key is handled, and could capture the
    // old view.
    auto screen = tmux.wait_for("Health·");
    ASSERT_EQ(screen.size(), 36u);
    EXPECT_EQ(screen[1], "╭Views─────────────╮╭Health·1/5 ─────────────────────────────╮╭System at a glance──────────────────────────────────────╮");
    EXPECT_EQ(screen[2], "│ SYSTEM           ││› ≡ System at a glance                  ││Not ready: 3 errors found. Start with the first problem │");
    EXPECT_EQ(screen[3], "│›1 Health    3✕ 1▲││  ✕ Process slam exited with co…  launch││in the list.                                            │");
    EXPECT_EQ(screen[6], "│ 4 Nodes         2││  ▲ No messages on /odom                ││Not checked: clock skew                                 │");
    // Row 35 is the last of 36. It starts with "Enter go to", where the Topics view has "Enter
    // follow", so it also shows that the footer follows the view.
    EXPECT_EQ(screen[35], "  Enter go to  y copy check  L launch log  r refresh │  : command  / filter  Tab pane  ? keys  q quit");
    tmux.send_keys("q");
}

// The sizes cover both layouts: at 99 columns a tab strip sits above a single pane, while at 120
// and 200 the views form a rail beside two panes. Width also decides what fits: 99 columns lose
// the "updated" time and the "q quit" hint, and the "Graph observed" text takes rows 3 and 4 at
// 120 columns but one row at 200. The status and footer are the last two rows, so a new height
// moves their indexes: 28 and 29 of 30, 34 and 35 of 36, 58 and 59 of 60.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameE2E,
    ::testing::Values(
        FrameCase{99, 30, {
            {0, " quorvelin │ ● LIVE │ Standard │ live capture [current] │ demo · domain 0 │ launch running │ 3✕ 1▲"},
            {1, " 1 Health  2 Graph  3 Topics  4 Nodes  5 TF  6 Changes  7 Results  8 Playback  9 Capture ›"},
            {2, "╭Topics·1/4 ·Tab detail───────────────────────────────────────────────────────────────────────────╮"},
            {3, "│› ✕ /scan                                                                                 10.0 Hz│"},
            {4, "│  · /rosout                                                                               limited│"},
            {5, "│  ▲ /odom                                                                                0 in 5 s│"},
            {6, "│  ● /tf                                                                                       1→1│"},
            {27, "╰─────────────────────────────────────────────────────────────────────────────────────────────────╯"},
            {28, " Backend connected; capture refreshed 2 s ago"},
            {29, "  Enter follow  i inspect  t message TF  e export │  : command  / filter  Tab pane  ? keys"},
        }},
        FrameCase{120, 36, {
            {0, " quorvelin │ ● LIVE │ Standard │ live capture [current] │ demo · domain 0 │ launch running │ 3✕ 1▲ │ updated 03:04:05"},
            {1, "╭Views─────────────╮╭Topics·1/4 ─────────────────────────────╮╭Inspector·PgUp/PgDn─────────────────────────────────────╮"},
            {2, "│ SYSTEM           ││› ✕ /scan                        10.0 Hz││topic:/scan                                             │"},
            {3, "│ 1 Health    3✕ 1▲││  · /rosout                      limited││Graph observed: 1767322800 s Unix wall time · discovery │"},
            {4, "│ 2 Graph          ││  ▲ /odom                       0 in 5 s││completeness unknown                                    │"},
            {5, "│›3 Topics        4││  ● /tf                              1→1││                                                        │"},
            {6, "│ 4 Nodes         2││                                        ││LIVE RATE  received at this observer · 5 s sample ·     │"},
            {9, "│ 6 Changes       3││                                        ││Messages: 50 in 5.00 s                                  │"},
            {10, "│ 7 Results    FAIL││                                        ││                                                        │"},
            {12, "│ 8 Playback  pause││                                        ││samples and shape                                       │"},
            {15, "│ 0 Project        ││                                        ││CONNECTIONS AND ENTITY METADATA                         │"},
            {33, "╰──────────────────╯╰────────────────────────────────────────╯╰────────────────────────────────────────────────────────╯"},
            {34, " Backend connected; capture refreshed 2 s ago"},
            {35, "  Enter follow  i inspect  t message TF  e export │  : command  / filter  Tab pane  ? keys  q quit"},
        }},
        FrameCase{200, 60, {
            {0, " quorvelin │ ● LIVE │ Standard │ live capture [current] │ demo · domain 0 │ launch running │ 3✕ 1▲ │ updated 03:04:05                                                                     Capture ready"},
            {1, "╭Views─────────────╮╭Topics·1/4 ──────────────────────────────────────────────────────────────╮╭Inspector·PgUp/PgDn────────────────────────────────────────────────────────────────────────────────────╮"},
            {2, "│ SYSTEM           ││› ✕ /scan                                                         10.0 Hz││topic:/scan                                                                                            │"},
            {3, "│ 1 Health    3✕ 1▲││  · /rosout                                                       limited││Graph observed: 1767322800 s Unix wall time · discovery completeness unknown                           │"},
            {4, "│ 2 Graph          ││  ▲ /odom                                                        0 in 5 s││                                                                                                       │"},
            {57, "╰──────────────────╯╰─────────────────────────────────────────────────────────────────────────╯╰───────────────────────────────────────────────────────────────────────────────────────────────────────╯"},
            {58, " Backend connected; capture refreshed 2 s ago"},
            {59, "  Enter follow  i inspect  t message TF  e export │  : command  / filter  Tab pane  ? keys  q quit"},
        }}),
    [](const ::testing::TestParamInfo<FrameCase>& info) {
        // GoogleTest requires parameter names that are unique and made of letters, digits and
        // underscores, hence the plain "x": the first case becomes "99x30". Two cases of the same
        // size would clash.
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

}  // namespace
}  // namespace qv::e2e
