/*
 * Checks the screen's layout, tab strip, text fitting and colour mapping against results written
 * out by hand. The layout cases pass a rectangle and a view and read back areas, some of which are
 * optional and absent when that part is not shown. The colour cases go from RGB values and status
 * words to palette entries, then apply the fallback to a drawn buffer. The tests share no state,
 * so each can be read and run alone.
 */
#include <gtest/gtest.h>

#include "views/colours.hpp"
#include "texts/text_util.hpp"
#include "views/layout.hpp"

namespace qv {
namespace {

using namespace ScreenColours;

TEST(Layout, WideAndNarrowSplits) {
    auto l = compute_layout(Rect{0, 0, 120, 36}, ViewId::Health, false);
    // The optional areas are read through just below, so a missing one must stop the test here.
    ASSERT_TRUE(l.rail_area && l.list_area);
    EXPECT_FALSE(l.tab_strip_area);
    EXPECT_EQ(l.rail_area->width, 20);
    EXPECT_EQ(l.list_area->width, 42);
    // The three panes fill the width: 20 + 42 + 58 = 120.
    EXPECT_EQ(l.inspector_area.width, 58);
    EXPECT_EQ(l.header_area, (Rect{0, 0, 120, 1}));
    EXPECT_EQ(l.footer_area, (Rect{0, 35, 120, 1}));
    EXPECT_EQ(compute_layout(Rect{0, 0, 200, 60}, ViewId::Nodes, false).list_area->width, 75);
    // 100 columns is the narrowest width that still has the rail; the next case, at 99, changes to
    // the tab strip.
    EXPECT_TRUE(compute_layout(Rect{0, 0, 100, 30}, ViewId::Health, false).rail_area);

    auto n = compute_layout(Rect{0, 0, 99, 30}, ViewId::Health, false);
    EXPECT_FALSE(n.rail_area);
    ASSERT_TRUE(n.tab_strip_area && n.list_area);
    EXPECT_EQ(*n.tab_strip_area, (Rect{0, 1, 99, 1}));
    EXPECT_EQ(n.list_area->width, 99);
    // The inspector area is not optional, so a hidden inspector shows as width 0 and not as an
    // absent value.
    EXPECT_EQ(n.inspector_area.width, 0);
    // When narrow, the last argument picks the pane: false gives the list the full 99 columns,
    // true gives them to the inspector.
    auto nf = compute_layout(Rect{0, 0, 99, 30}, ViewId::Health, true);
    EXPECT_FALSE(nf.list_area);
    EXPECT_EQ(nf.inspector_area.width, 99);
}

TEST(Layout, PlaybackAndCaptureHaveNoList) {
    for (ViewId v : {ViewId::Playback, ViewId::Capture}) {
        // One width on each side of the switch, so the list must be missing from both layouts.
        for (std::uint16_t w : {120, 80}) {
            auto l = compute_layout(Rect{0, 0, w, 30}, v, false);
            EXPECT_FALSE(l.list_area);
            EXPECT_GT(l.inspector_area.width, 0);
        }
    }
    EXPECT_TRUE(compute_layout(Rect{0, 0, 120, 30}, ViewId::Project, false).list_area);
}

TEST(TabStrip, Hits) {
    auto h = tab_strip_hits(0, 60);
    // Each hit is a view index, a start column and an end column that is not part of it, so one
    // tab ends where the next begins.
    std::vector<TabStripHit> want = {{0, 0, 10}, {1, 10, 19}, {2, 19, 29}, {3, 29, 38}, {4, 38, 44}, {5, 44, 55}};
    EXPECT_EQ(h.hits, want);
    EXPECT_FALSE(h.left_more);
    EXPECT_TRUE(h.right_more);
    // Five columns cannot hold the first tab, which takes ten, so there are no hits and neither
    // side claims to have more.
    auto none = tab_strip_hits(0, 5);
    EXPECT_TRUE(none.hits.empty());
    EXPECT_FALSE(none.left_more || none.right_more);
    auto late = tab_strip_hits(9, 40);
    ASSERT_FALSE(late.hits.empty());
    EXPECT_EQ(late.hits.back().view, 9u);
    EXPECT_TRUE(late.left_more);
    // With earlier tabs cut off, the first hit starts at column 1, leaving column 0 outside any
    // tab.
    EXPECT_EQ(late.hits.front().start, 1);
    EXPECT_FALSE(late.right_more);
}

TEST(Fitting, MiddleAndEnd) {
    EXPECT_EQ(fit_to_width("abcdef", 6), "abcdef");
    EXPECT_EQ(fit_to_width("abcdef", 1), "…");
    EXPECT_EQ(fit_to_width("abcdef", 0), "…");
    std::string path(100, 'x');
    for (std::size_t i = 0; i < path.size(); ++i) path[i] = static_cast<char>('a' + i % 26);
    std::string fitted = fit_to_width(path, 30);
    // The tail gets most of the room: 5 characters, the ellipsis and the last 24 make 30.
    EXPECT_EQ(fitted, path.substr(0, 5) + "…" + path.substr(76));
    EXPECT_EQ(fit_to_width("日本語テキスト", 6), "…スト");  // a wide character that would overflow the tail stops it
    EXPECT_EQ(truncate_end("abcdef", 0), "…");
    EXPECT_EQ(truncate_end("abcdef", 4), "abc…");
    EXPECT_EQ(truncate_end("abc", 3), "abc");
    // Without a retained_id in the object, the number passed in is used as text.
    EXPECT_EQ(run_retained_id(json::object(), 3), "3");
    EXPECT_EQ(run_retained_id(json{{"retained_id", "r7"}}, 3), "r7");
}

TEST(Colours, Ansi256) {
    struct Case {
        std::uint8_t r, g, b, want;
    };
    // Colour cube entries are 16 + 36r + 6g + b with levels 0 to 5. 115 is 20 away from both 95
    // and 135 and takes the lower, giving 16 + 36 = 52. 47 is nearer 0 than 95, so (47, 0, 255)
    // gives 16 + 5 = 21. Grey 128 is exactly step 12 of the grey ramp, 232 + 12 = 244.
    for (const auto& c : std::vector<Case>{{0, 0, 0, 16},
                                           {255, 255, 255, 231},
                                           {128, 128, 128, 244},
                                           {10, 10, 11, 232},
                                           {201, 201, 207, 252},
                                           {76, 195, 138, 72},
                                           {242, 85, 90, 203},
                                           {115, 0, 0, 52},  // 115 ties to 95
                                           {47, 0, 255, 21}})
        EXPECT_EQ(rgb_to_ansi256(c.r, c.g, c.b), c.want) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(Colours, StatusWords) {
    EXPECT_EQ(status_colour("[Blocked]"), WarnColour);
    EXPECT_EQ(status_colour("PASS "), GoodColour);
    EXPECT_EQ(status_colour(" Passed "), GoodColour);
    EXPECT_EQ(status_colour("timed_out"), BadColour);
    EXPECT_EQ(status_colour("not-requested"), NeutralColour);
    EXPECT_EQ(status_colour("running"), InfoColour);
    EXPECT_FALSE(status_colour(""));
    EXPECT_FALSE(status_colour("[]"));
    // Case, outer spaces and brackets are ignored, but a space inside the word is kept, so this is
    // not "passed".
    EXPECT_FALSE(status_colour("pass ed"));
}

TEST(Colours, FallbackAndColorterm) {
    term::Buffer b(Rect{0, 0, 2, 1});
    b.set_style(b.area(), term::fg_bg(TextColour, Color::indexed(3)));
    // The fallback changes RGB colours in place and leaves a colour that is already an index as it
    // was.
    apply_256_colour_fallback(b);
    EXPECT_EQ(b.at(0, 0).style.fg, Color::indexed(252));
    EXPECT_EQ(b.at(0, 0).style.bg, Color::indexed(3));
    EXPECT_TRUE(colorterm_is_truecolor("TrueColor"));
    EXPECT_TRUE(colorterm_is_truecolor("24bit"));
    // Null is what getenv returns for an unset variable, so it must be accepted. Case is ignored,
    // but a leading space is not.
    EXPECT_FALSE(colorterm_is_truecolor(nullptr));
    EXPECT_FALSE(colorterm_is_truecolor(" truecolor"));
}

}  // namespace
}  // namespace qv
