/*
 * Checks how a command palette query becomes a short ordered list of entries, and how one entry is
 * laid out as a row. Some tests build a TerminalApp from a made-up session, call palette_entries
 * and compare labels, details, kinds and targets. Others call the sorting, fallback, width and row
 * functions directly, so those rules are pinned without a session.
 */
#include <gtest/gtest.h>

#include "term/width.hpp"
#include "texts/fixture.hpp"
#include "views/colours.hpp"
#include "views/overlay.hpp"
#include "views/palette.hpp"

namespace qv {
namespace {

using namespace qv::testing;
using namespace ScreenColours;

std::vector<std::string> labels(const std::vector<PaletteEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.label);
    return out;
}

// Candidates whose labels match "scan" at every level: a frame beginning with it, a topic
// whose last "/" part begins with it, a problem title ending in it and a node containing it.
json scan_session() {
    // The parameter shares the name /scan with the topic but is absent from the results expected
    // below, so parameters are not offered. /Scan2 has a capital letter to show that matching
    // ignores case.
    return patched(R"json({
      "entities":[{"id":"node:/lidar_scan_filter","kind":"node","name":"/lidar_scan_filter"},
                  {"id":"topic:/scan","kind":"topic","name":"/scan"},
                  {"id":"param:/scan","kind":"parameter","name":"/scan"},
                  {"id":"topic:/Scan2","kind":"topic","name":"/Scan2"}],
      "current":{"tf":{"frames":["map","scan_link"],"roots":["map"],"edges":[{"parent":"map","child":"scan_link"}]}},
      "runtime":{"launch":null},
      "problems":{"findings":[{"id":"problem:qos:/scan","severity":"error","title":"QoS mismatch on /scan","target":"topic:/scan"}]}})json");
}

TEST(PaletteTest, EmptyQueryListsTheTenViewsAndTheFirstTwoActions) {
    TerminalApp app = make_app(scan_session());
    // A query of blanks counts as empty. The cap of twelve then leaves room for the ten views and
    // two actions.
    const auto entries = palette_entries(app, "   ");
    ASSERT_EQ(entries.size(), 12u);
    for (std::size_t i = 0; i < kViewCount; ++i) {
        EXPECT_EQ(entries[i].label, std::string(kViewNames[i]) + " view");
        // The detail is one digit: index 0 gives 1, index 8 gives 9, and the modulo wraps index 9
        // to 0.
        EXPECT_EQ(entries[i].detail, std::string(1, static_cast<char>('0' + (i + 1) % 10)));
        EXPECT_EQ(entries[i].kind, "view");
        EXPECT_EQ(entries[i].target, PaletteTarget(static_cast<ViewId>(i)));
    }
    EXPECT_EQ(entries[9].detail, "0");
    EXPECT_EQ(entries[10], (PaletteEntry{"Refresh the capture", "r", PaletteKey{'r'}, "action"}));
    EXPECT_EQ(entries[11], (PaletteEntry{"Open the launch log", "L", PaletteKey{'L'}, "action"}));
}

TEST(PaletteTest, QueryOrdersByLevelThenLengthThenCandidateOrder) {
    TerminalApp app = make_app(scan_session());
    const auto entries = palette_entries(app, "  SCAN ");
    // The query is trimmed and compared without case. Length decides only within a level: /scan
    // (5) precedes /Scan2 (6), yet the problem title with 21 characters precedes the node name
    // with 18 because its level is better.
    EXPECT_EQ(labels(entries), (std::vector<std::string>{"scan_link", "/scan", "/Scan2", "QoS mismatch on /scan",
                                                         "/lidar_scan_filter"}));
    EXPECT_EQ(entries[0], (PaletteEntry{"scan_link", "frame:scan_link", std::string("frame:scan_link"), "frame"}));
    EXPECT_EQ(entries[1], (PaletteEntry{"/scan", "topic:/scan", std::string("topic:/scan"), "topic"}));
    // A problem's target is the finding's own id, not the topic the finding points at, and its
    // detail stays empty.
    EXPECT_EQ(entries[3], (PaletteEntry{"QoS mismatch on /scan", "", std::string("problem:qos:/scan"), "problem"}));
    EXPECT_EQ(entries[4].kind, "node");
}

TEST(PaletteTest, ViewsOfLevelZeroComeBeforeShorterContainingLabels) {
    TerminalApp app = make_app(patched(R"json({"runtime":{"launch":null},"problems":{"findings":[]},
        "entities":[{"id":"node:/no","kind":"node","name":"/x/ano"}]})json"));
    // "Nodes view" begins with "no"; "/x/ano" only contains it.
    EXPECT_EQ(labels(palette_entries(app, "no")), (std::vector<std::string>{"Nodes view", "/x/ano"}));
}

TEST(PaletteTest, SortKeepsCandidateOrderForEqualKeysAndIgnoresLengthWithoutQuery) {
    auto match = [](unsigned level, std::size_t pos, std::string label) {
        return PaletteMatch{level, pos, PaletteEntry{std::move(label), "", PaletteKey{'x'}, "action"}};
    };
    std::vector<PaletteMatch> m = {match(2, 0, "a"), match(0, 1, "longer"), match(0, 2, "ab"), match(0, 3, "cd"),
                                   match(1, 4, "z")};
    // Level 0 goes first, ordered by length: "ab" and "cd" tie and keep positions 2 and 3, then
    // "longer" at 1. Level 1 (4) and level 2 (0) follow.
    sort_palette_matches(m, "q");
    std::vector<std::size_t> order;
    for (const auto& x : m) order.push_back(x.position);
    EXPECT_EQ(order, (std::vector<std::size_t>{2, 3, 1, 4, 0}));
    // The input is now in the order 2, 3, 1, 4, 0. Getting 1, 2, 3 back shows that position is
    // itself a sort key, since a stable sort by level alone would leave 2, 3, 1.
    sort_palette_matches(m, "");
    order.clear();
    for (const auto& x : m) order.push_back(x.position);
    EXPECT_EQ(order, (std::vector<std::size_t>{1, 2, 3, 4, 0}));
}

TEST(PaletteTest, ProblemEntriesFallBackWhenTitleOrIdIsMissing) {
    // A title that is not a string counts as missing.
    EXPECT_EQ(problem_palette_entry(json{{"id", "problem:x"}, {"title", 3}}),
              (PaletteEntry{"problem", "", std::string("problem:x"), "problem"}));
    // The escape character becomes U+FFFD, so a title cannot send control codes to the terminal.
    EXPECT_EQ(problem_palette_entry(json{{"title", "Bad\x1b title"}}),
              (PaletteEntry{"Bad\xEF\xBF\xBD title", "", std::string("unknown"), "problem"}));
}

TEST(PaletteTest, AtMostTwelveEntries) {
    json entities = json::array();
    for (int i = 0; i < 30; ++i)
        entities.push_back({{"id", "topic:/t" + std::to_string(i)}, {"kind", "topic"}, {"name", "/t" + std::to_string(i)}});
    json s = sample();
    s["entities"] = entities;
    TerminalApp app = make_app(s);
    const auto entries = palette_entries(app, "/t");
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries[0].label, "/t0");
    // The ten labels /t0 to /t9 have three characters and fill indexes 0 to 9, so the first label
    // with four lands at index 10.
    EXPECT_EQ(entries[10].label, "/t10") << "shorter labels first, then candidate order";
}

TEST(PaletteTest, WidthRule) {
    // The cases fit 60% of the screen held between 40 and 84, but no wider than the screen: 100
    // gives 60, 200 would give 120 and stops at 84, 50 would give 30 and rises to 40, and 30 stays
    // 30.
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {{50, 40}, {200, 84}, {30, 30}, {100, 60}, {140, 84}, {0, 0}};
    for (auto [screen, width] : cases) EXPECT_EQ(palette_width(screen), width) << screen;
}

TEST(PaletteTest, EntryLineKeepsKindAndDetailAtTheRightEdge) {
    const PaletteEntry entry{"/a/very/long/topic/name/that/cannot/fit/into/the/row/at/all", "topic:/x",
                             std::string("topic:/x"), "topic"};
    const term::Line l = palette_entry_line(entry, false, 38);
    ASSERT_EQ(l.spans.size(), 2u);
    EXPECT_EQ(l.width(), 38u);
    // The right part takes 16 of the 38 columns and a gap of two takes 2 more, which leaves the
    // label 20. The label is cut at its front, keeping the more telling end of the path.
    EXPECT_EQ(l.spans[1].text, "topic  topic:/x ");
    // 20 columns are left for the label: only "…" and its tail fit.
    EXPECT_EQ(l.spans[0].text, "…into/the/row/at/all  ");
    EXPECT_EQ(l.spans[1].style, term::fg(MutedColour));

    // With an empty detail the kind alone stands at the right, without the two-space separator.
    // Padding fills the row to exactly 20 columns, so the selection background covers it.
    const term::Line sel = palette_entry_line(PaletteEntry{"Quit", "", PaletteKey{'q'}, "action"}, true, 20);
    EXPECT_EQ(sel.plain(), "Quit         action ");
    EXPECT_EQ(sel.spans[0].style, term::fg_bg(BrightColour, SelectionBg).bold_());
    EXPECT_EQ(sel.spans[1].style, term::fg_bg(AccentColour, SelectionBg));
}

}  // namespace
}  // namespace qv
