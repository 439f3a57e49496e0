/*
 * Checks how plain report text is turned into styled spans, by comparing the exact pieces and
 * their styles. Most cases go through markup_line, which sees one line by itself; sub-headings
 * need markup_text, because they depend on the line that follows. The later tests cover the line
 * limit and the splitting that turns text into lines.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "views/colours.hpp"
#include "views/markup.hpp"

namespace qv {
namespace {

using namespace ScreenColours;
using term::fg;
using term::fg_bold;

std::vector<Span> spans(std::string_view line) { return markup_line(line).spans; }

TEST(Markup, Headings) {
    // The number is the length of the heading in bytes, 6 + 1 + 9 = 16, and tells where the
    // remaining text starts.
    EXPECT_EQ(heading_prefix("LAUNCH PROCESSES"), (std::pair<bool, std::size_t>{true, 16}));
    EXPECT_FALSE(heading_prefix("NODES").first);
    // A known heading counts only at the start of the line, and NODES shows that capitals alone do
    // not make one.
    EXPECT_FALSE(heading_prefix("NOTE: LAUNCH PROCESSES").first);
    auto s = spans("DECLARED READINESS CHECKS (none declared)");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], Span("DECLARED READINESS CHECKS", fg_bold(AccentColour)));
    EXPECT_EQ(s[1], Span(" (none declared)", fg(MutedColour)));
}

TEST(Markup, BlankIndentAndBullets) {
    // A blank line keeps its spaces as one unstyled span instead of vanishing.
    EXPECT_EQ(spans("    "), (std::vector<Span>{Span("    ")}));
    auto s = spans("  • State: passed");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], Span("  "));
    EXPECT_EQ(s[1], Span("•", fg(FaintColour)));
    EXPECT_EQ(s[2], Span(" State:", fg(MutedColour)));
    EXPECT_EQ(s[3], Span(" passed", fg_bold(GoodColour)));
}

TEST(Markup, FieldsSplitAtDots) {
    auto s = spans("Rate: 10 Hz · Status: unknown · Owner: Unknown");
    // The spaces around a dot stay with the neighbouring text, so the spans joined together give
    // the line back. Case matters for values here: "unknown" is muted, while "Unknown" is bright
    // like other text.
    std::vector<Span> want = {Span("Rate:", fg(MutedColour)),  Span(" 10 Hz ", fg(BrightColour)),
                              Span("·", fg(FaintColour)),      Span(" Status:", fg(MutedColour)),
                              Span(" unknown ", fg(MutedColour)), Span("·", fg(FaintColour)),
                              Span(" Owner:", fg(MutedColour)), Span(" Unknown", fg(BrightColour))};
    EXPECT_EQ(s, want);
    // Six words, or a full stop, make no label.
    EXPECT_EQ(spans("one two three four five six: x"), (std::vector<Span>{Span("one two three four five six: x", fg(TextColour))}));
    EXPECT_EQ(spans("v1.2: x"), (std::vector<Span>{Span("v1.2: x", fg(TextColour))}));
}

TEST(Markup, OverviewLabelsKeyRowsAndStatusWords) {
    // The value starts at byte 12, past the limit of 10, so the line is split without a colon and
    // the padding goes into the label's span.
    auto o = spans("Mode        live");
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0], Span("Mode        ", fg(MutedColour)));
    EXPECT_EQ(o[1], Span("live", fg(BrightColour)));
    // Value at byte 10 or earlier: not an overview line.
    EXPECT_NE(spans("Mode  live")[0].style, fg(MutedColour));
    EXPECT_EQ(spans("Mode: x")[0], Span("Mode:", fg(MutedColour)));
    auto k = spans("Space  pause the player");
    EXPECT_EQ(k[0], Span("Space", term::fg_bg(BrightColour, KeyCapBg).bold_()));
    EXPECT_EQ(k[1], Span("  pause the player", fg(TextColour)));
    auto st = spans("failed  slam [blocked] [id7]");
    // The first word and a bracketed word are coloured when they are status words. "[id7]" is not
    // one, so it stays in the base style, in one span with the space before it.
    std::vector<Span> want = {Span("failed", fg_bold(BadColour)), Span("  "), Span("slam ", fg(BrightColour)),
                              Span("[blocked]", fg_bold(WarnColour)), Span(" [id7]", fg(BrightColour))};
    EXPECT_EQ(st, want);
    EXPECT_EQ(spans("› Next step")[0], Span("› Next step", fg_bold(AccentColour)));
}

TEST(Markup, UnclosedBracketKeepsBaseStyle) {
    Line l;
    // Spans are appended to the line passed in. "fail" is a status word, but without its closing
    // bracket it stays part of the plain text.
    markup_brackets("a [pass] b [fail", fg(TextColour), l);
    std::vector<Span> want = {Span("a ", fg(TextColour)), Span("[pass]", fg_bold(GoodColour)),
                              Span(" b [fail", fg(TextColour))};
    EXPECT_EQ(l.spans, want);
}

TEST(Markup, SubHeadings) {
    // The even indexes are the lines under test and the odd ones are their followers, up to index
    // 12, which has none. A colon, a full stop or a follower that is not indented further prevents
    // a sub-heading.
    auto lines = markup_text("Topics\n  /scan\nTopics:\n  /a\nTopics.\n  /b\nAlone\nx\nKey: v\n  y\nLAUNCH PROCESSES\n  z\nEnd");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0].spans, (std::vector<Span>{Span("Topics", fg_bold(MutedColour))}));
    EXPECT_NE(lines[2].spans[0].style, fg_bold(MutedColour));
    EXPECT_NE(lines[4].spans[0].style, fg_bold(MutedColour));
    EXPECT_NE(lines[6].spans[0].style, fg_bold(MutedColour));  // next line not deeper
    // The next line is deeper here too, but a line that already has a label and value stays a
    // field.
    EXPECT_EQ(lines[8].spans[0], Span("Key:", fg(MutedColour)));
    EXPECT_EQ(lines[10].spans[0].style, fg_bold(AccentColour));  // capital heading
    EXPECT_NE(lines[12].spans[0].style, fg_bold(MutedColour));  // last line
    // A blank deeper line does not make a sub-heading.
    EXPECT_NE(markup_text("Topics\n   \n")[0].spans[0].style, fg_bold(MutedColour));
}

TEST(Markup, FirstLinesOnly) {
    // The last line made still looks at the line after it.
    const std::string text = "Topics\n  /scan\nAlone\nx\nKey: v\n";
    const auto all = markup_text(text);
    // Runs from 0, which gives no lines, to one more than there are, which gives them all. At 1
    // the result holds just "Topics", which must still be styled as a sub-heading although "/scan"
    // is left out.
    for (std::size_t n = 0; n <= all.size() + 1; ++n) {
        const auto first = markup_text(text, n);
        ASSERT_EQ(first.size(), std::min(n, all.size())) << n;
        for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].spans, all[i].spans) << n << " " << i;
        EXPECT_EQ(styled_lines(text, Style{}, n).size(), std::min(n, all.size())) << n;
    }
    EXPECT_EQ(split_text_lines("a\nb\nc", 2), (std::vector<std::string_view>{"a", "b"}));
}

TEST(Markup, LineSplitting) {
    EXPECT_TRUE(split_text_lines("").empty());
    // A newline ends a line and does not start another, so "\n" is one empty line and empty text
    // is none.
    EXPECT_EQ(split_text_lines("\n"), (std::vector<std::string_view>{""}));
    EXPECT_EQ(split_text_lines("a\r\nb\n"), (std::vector<std::string_view>{"a", "b"}));
    // Dots separate instead of ending, so a dot at the end leaves an empty last piece, unlike a
    // newline.
    EXPECT_EQ(split_at_middle_dots("a·b·"), (std::vector<std::string_view>{"a", "b", ""}));
}

}  // namespace
}  // namespace qv
