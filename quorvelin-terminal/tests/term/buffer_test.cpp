#include <gtest/gtest.h>

#include "term/buffer.hpp"
#include "term/output.hpp"
#include "term/widgets.hpp"
#include "term/width.hpp"
#include "term/buffer_text.hpp"

namespace qv::term {
namespace {

using qv::testing::row_text;

constexpr Color kRed = Color::rgb(255, 0, 0);
constexpr Color kBlue = Color::rgb(0, 0, 255);

std::vector<std::string> grid(const Buffer& b) {
    std::vector<std::string> rows;
    for (std::uint16_t y = b.area().y; y < b.area().bottom(); ++y) rows.push_back(row_text(b, y));
    return rows;
}

TEST(Width, ClustersAndCharacters) {
    EXPECT_EQ(display_width("abc"), 3u);
    EXPECT_EQ(display_width("日本"), 4u);
    EXPECT_EQ(display_width("e\xCC\x81"), 1u);  // e + combining acute
    EXPECT_EQ(char_width(U'\x1b'), 0u);
    EXPECT_EQ(char_width(U'\x85'), 0u);
    EXPECT_EQ(char_width(U'\u00e9'), 1u);
    EXPECT_EQ(char_width(U'\u0301'), 0u);
    EXPECT_EQ(char_width(U'\u754c'), 2u);
}

TEST(Buffer, WideAndCombiningCharactersTakeTheirCells) {
    Buffer b(Rect{0, 0, 6, 1});
    b.set_string(0, 0, "a日e\xCC\x81z", fg(kRed));
    EXPECT_EQ(b.at(0, 0).symbol(), "a");
    EXPECT_EQ(b.at(1, 0).symbol(), "日");
    EXPECT_TRUE(b.at(2, 0).is_continuation());
    EXPECT_EQ(b.at(3, 0).symbol(), "e\xCC\x81");
    EXPECT_EQ(b.at(4, 0).symbol(), "z");
    EXPECT_EQ(b.at(5, 0).symbol(), " ");
    EXPECT_EQ(b.at(4, 0).style.fg, kRed);
    EXPECT_FALSE(b.at(5, 0).style.fg.has_value());
}

TEST(Buffer, ClipsAtTheEdgeAndNeverSplitsAWideCharacter) {
    Buffer b(Rect{0, 0, 4, 2});
    EXPECT_EQ(b.set_string(1, 0, "ab日", {}), 3);  // 日 would need columns 3 and 4
    EXPECT_EQ(grid(b), (std::vector<std::string>{" ab ", "    "}));
    b.set_string(0, 1, "abcdef", {}, 2);
    EXPECT_EQ(row_text(b, 1), "ab  ");
    b.set_string(0, 5, "outside", {});  // below the buffer: nothing, no crash
    EXPECT_EQ(grid(b).size(), 2u);
}

TEST(Buffer, RefusesControlCharactersInEveryCell) {
    Buffer b(Rect{0, 0, 8, 1});
    b.set_string(0, 0, "a\x1b[2Jb\xC2\x9B", {});
    const std::string r = row_text(b, 0);
    EXPECT_EQ(r.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.find("\xC2\x9B"), std::string::npos);
    EXPECT_EQ(b.at(1, 0).symbol(), "\xEF\xBF\xBD");
    b.at(7, 0).set_symbol("\x07");
    EXPECT_EQ(b.at(7, 0).symbol(), "\xEF\xBF\xBD");
    b.at(7, 0).set_symbol("\xE2\x80\xAE");  // right-to-left override
    EXPECT_EQ(b.at(7, 0).symbol(), "\xEF\xBF\xBD");
    b.at(7, 0).set_symbol("\xFF");  // invalid UTF-8
    EXPECT_EQ(b.at(7, 0).symbol(), "\xEF\xBF\xBD");
}

// A tab is one blank cell, measured as one column, and a place where a wrapped line may
// break; every other C0 control stays one U+FFFD.
TEST(Buffer, ATabIsOneBlankCellAndOtherControlsStayReplaced) {
    struct Case {
        const char* text;
        std::size_t width;  // as measured for fitting: the tab one column, the other controls none
        std::vector<std::string> cells;
    };
    const std::string r = "\xEF\xBF\xBD";
    const std::vector<Case> cases = {
        {"a\tb", 3, {"a", " ", "b"}},
        {"\t\tx", 3, {" ", " ", "x"}},
        {"a\x07\tb", 3, {"a", r, " ", "b"}},
        {"\x01\x1f\x7f", 0, {r, r, r}},
        {"\xC3\xA9\tz", 3, {"\xC3\xA9", " ", "z"}},  // past the plain ASCII road
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Buffer b(Rect{0, 0, 6, 1});
        EXPECT_EQ(b.set_string(0, 0, c.text, {}), c.cells.size());
        EXPECT_EQ(display_width(c.text), c.width);
        for (std::size_t x = 0; x < c.cells.size(); ++x)
            EXPECT_EQ(b.at(static_cast<std::uint16_t>(x), 0).symbol(), c.cells[x]) << "cell " << x;
    }
    EXPECT_EQ(char_width(U'\t'), 1u);
    Buffer w(Rect{0, 0, 9, 2});
    Paragraph p;
    p.lines = {Line("col1\tcol2\tcol3")};
    p.wrap = true;
    p.render(w, w.area());
    EXPECT_EQ(grid(w), (std::vector<std::string>{"col1 col2", "col3     "}));
}

// A hidden character that reaches a cell is one visible U+FFFD of one column, whatever width
// it had: a filler counted two wide, a tag or a filler of none. Measure and cells agree.
TEST(Buffer, HiddenCharactersTakeOneVisibleCell) {
    for (const std::string hidden : {"\xE1\x85\x9F", "\xE3\x85\xA4", "\xE1\x85\xA0", "\xF3\xA0\x81\x81",
                                     "\xC2\xAD", "\xCD\x8F", "\xEF\xB7\x90", "\xF4\x8F\xBF\xBF"}) {
        SCOPED_TRACE(hidden);
        const std::string text = hidden + "|";
        EXPECT_EQ(display_width(text), 2u);
        Buffer b(Rect{0, 0, 4, 1});
        EXPECT_EQ(b.set_string(0, 0, text, {}), 2);
        EXPECT_EQ(row_text(b, 0), "\xEF\xBF\xBD|  ");
    }
}

// The format characters, joiners and variation selectors neither join the letter before them
// nor vanish: each takes one cell of U+FFFD of its own, and the row is as wide as measured.
TEST(Buffer, InvisibleCharactersEachTakeOneCellOfTheirOwn) {
    for (const std::string invisible :
         {"\xE2\x80\x8D", "\xE2\x80\x8C", "\xE2\x80\x8B", "\xE2\x80\x8E", "\xE2\x80\x8F", "\xD8\x9C",
          "\xE2\x81\xA0", "\xE2\x81\xA4", "\xEF\xBB\xBF", "\xE1\xA0\x8E", "\xE2\x80\xA8", "\xE2\x80\xA9",
          "\xEF\xBF\xB9", "\xE2\x81\xAA", "\xEF\xB8\x80", "\xEF\xB8\x8F", "\xF3\xA0\x84\x80", "\xCD\x8F"}) {
        SCOPED_TRACE(invisible);
        const std::string text = "a" + invisible + "b|";
        EXPECT_EQ(display_width(text), 4u);
        Buffer b(Rect{0, 0, 5, 1});
        EXPECT_EQ(b.set_string(0, 0, text, {}), 4);
        EXPECT_EQ(row_text(b, 0), "a\xEF\xBF\xBD" "b| ");
        b.at(4, 0).set_symbol("e" + invisible);
        EXPECT_EQ(b.at(4, 0).symbol(), "\xEF\xBF\xBD");
    }
    // A joined emoji sequence shows its joiners too.
    Buffer b(Rect{0, 0, 8, 1});
    b.set_string(0, 0, "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", {});
    EXPECT_EQ(b.at(2, 0).symbol(), "\xEF\xBF\xBD");
}

// A cell holds its base character and at most eight marks; the rest of the run is one U+FFFD.
TEST(Buffer, ACellHoldsAtMostEightMarks) {
    std::string acute;
    for (int i = 0; i < 200000; ++i) acute += "\xCC\x81";
    std::string eight;
    for (int i = 0; i < 8; ++i) eight += "\xCC\x81";
    EXPECT_EQ(display_width("a" + acute + "b"), 3u);
    Buffer b(Rect{0, 0, 4, 1});
    EXPECT_EQ(b.set_string(0, 0, "a" + acute + "b", {}), 3);
    EXPECT_EQ(b.at(0, 0).symbol(), "a" + eight);
    EXPECT_EQ(b.at(1, 0).symbol(), "\xEF\xBF\xBD");
    EXPECT_EQ(b.at(2, 0).symbol(), "b");
    b.set_string(0, 0, "e" + eight + "z", {});
    EXPECT_EQ(b.at(0, 0).symbol(), "e" + eight);
    EXPECT_EQ(b.at(1, 0).symbol(), "z");
    b.at(3, 0).set_symbol("a" + acute);
    EXPECT_EQ(b.at(3, 0).symbol(), "a" + eight);
}

TEST(Buffer, StylesPatchWhatLiesBeneath) {
    Buffer b(Rect{0, 0, 3, 1});
    b.set_style(Rect{0, 0, 3, 1}, fg_bg(kRed, kBlue));
    b.set_string(0, 0, "x", fg_bold(kBlue));
    EXPECT_EQ(b.at(0, 0).style.fg, kBlue);
    EXPECT_EQ(b.at(0, 0).style.bg, kBlue);
    EXPECT_TRUE(b.at(0, 0).style.bold);
    EXPECT_EQ(b.at(1, 0).style.fg, kRed);
    b.set_style(Rect{2, 0, 10, 10}, Style{}.bg_(kRed));  // clipped, no crash
    EXPECT_EQ(b.at(2, 0).style.bg, kRed);
}

TEST(Split, LengthsAndMin) {
    auto r = split(Rect{0, 0, 120, 36}, Direction::Vertical, {Length(1), Length(0), Min(3), Length(1), Length(1)});
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], (Rect{0, 0, 120, 1}));
    EXPECT_EQ(r[1].height, 0);
    EXPECT_EQ(r[2], (Rect{0, 1, 120, 33}));
    EXPECT_EQ(r[3], (Rect{0, 34, 120, 1}));
    EXPECT_EQ(r[4], (Rect{0, 35, 120, 1}));
    auto h = split(Rect{5, 2, 100, 10}, Direction::Horizontal, {Length(20), Min(10)});
    EXPECT_EQ(h[0], (Rect{5, 2, 20, 10}));
    EXPECT_EQ(h[1], (Rect{25, 2, 80, 10}));
    // Too small: everything stays inside the area.
    auto tiny = split(Rect{0, 0, 10, 4}, Direction::Vertical, {Length(1), Length(1), Min(3), Length(1), Length(1)});
    std::uint32_t total = 0;
    for (const auto& t : tiny) total += t.height;
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(tiny[2].height, 3);
}

TEST(Block, RoundedBordersAndClippedTitle) {
    Buffer b(Rect{0, 0, 8, 3});
    Block blk;
    blk.border_style = fg(kRed);
    blk.title = Line("Title long");
    blk.render(b, Rect{0, 0, 8, 3});
    EXPECT_EQ(grid(b), (std::vector<std::string>{"╭Title ╮", "│      │", "╰──────╯"}));
    EXPECT_EQ(b.at(0, 1).style.fg, kRed);
    EXPECT_EQ(Block::inner(Rect{0, 0, 8, 3}), (Rect{1, 1, 6, 1}));
}

TEST(Paragraph, WrapsAtWordsKeepingLeadingSpaces) {
    Buffer b(Rect{0, 0, 10, 4});
    Paragraph p;
    p.lines = {Line("  alpha beta gamma"), Line("x")};
    p.wrap = true;
    p.render(b, b.area());
    EXPECT_EQ(grid(b), (std::vector<std::string>{"  alpha   ", "beta gamma", "x         ", "          "}));
    Buffer c(Rect{0, 0, 4, 2});
    Paragraph longword;
    longword.lines = {Line("abcdefghij")};
    longword.wrap = true;
    longword.render(c, c.area());
    EXPECT_EQ(grid(c), (std::vector<std::string>{"abcd", "efgh"}));
}

// A wrap asked for its first rows gives exactly those of the whole wrap, whatever the limit:
// words moved whole, a long word broken where it stands, spaces at a break dropped.
TEST(WrapLine, AnyLimitGivesTheFirstRowsOfTheWholeWrap) {
    struct Case {
        std::string text;
        std::uint16_t width;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"ab cdefghijkl m", 4, {"ab", "cdef", "ghij", "kl m"}},
        {"  alpha beta gamma", 10, {"  alpha", "beta gamma"}},
        {"one   two three", 7, {"one", "two", "three"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"a 漢字x", 2, {"a", "漢", "字", "x"}},
        {"", 5, {""}},
    };
    auto texts = [](const std::vector<Line>& rows) {
        std::vector<std::string> out;
        for (const Line& l : rows) {
            std::string t;
            for (const Span& s : l.spans) t += s.text;
            out.push_back(t);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(texts(wrap_line(Line(c.text), c.width)), c.rows);
        for (std::size_t limit = 1; limit <= c.rows.size() + 1; ++limit) {
            const std::vector<std::string> want(c.rows.begin(), c.rows.begin() + std::min(limit, c.rows.size()));
            EXPECT_EQ(texts(wrap_line(Line(c.text), c.width, limit)), want) << "limit " << limit;
        }
    }
    // Styles stay with their clusters across a break inside a word.
    Line styled;
    styled.spans = {Span("ab", fg(kRed)), Span("cd", Style{})};
    const std::vector<Line> rows = wrap_line(styled, 3, 1);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].spans.size(), 2u);
    EXPECT_EQ(rows[0].spans[0].text, "ab");
    EXPECT_EQ(rows[0].spans[1].text, "c");
}

TEST(Paragraph, ScrollsAndAlignsRight) {
    Buffer b(Rect{0, 0, 6, 2});
    Paragraph p;
    p.lines = {Line("one"), Line("two"), Line("abcdefgh")};
    p.scroll_y = 1;
    p.scroll_x = 2;
    p.render(b, b.area());
    EXPECT_EQ(grid(b), (std::vector<std::string>{"o     ", "cdefgh"}));
    Buffer r(Rect{0, 0, 6, 1});
    Paragraph right;
    right.lines = {Line("ab")};
    right.alignment = Alignment::Right;
    right.render(r, r.area());
    EXPECT_EQ(row_text(r, 0), "    ab");
}

TEST(Clear, ResetsCells) {
    Buffer b(Rect{0, 0, 3, 1});
    b.set_string(0, 0, "abc", fg(kRed));
    clear_area(b, Rect{1, 0, 1, 1});
    EXPECT_EQ(row_text(b, 0), "a c");
    EXPECT_FALSE(b.at(1, 0).style.fg.has_value());
}

// Where a cleared area's edge falls on half of a wide character, the whole character becomes
// spaces in its own style and the cells after it keep their columns, in the cells and in the
// bytes sent: a half left behind makes the terminal shift the rest of the row.
TEST(Clear, AWideCharacterCutByAnEdgeBecomesSpacesWhole) {
    struct Case {
        Rect cleared;
        const char* row;
        std::vector<std::uint16_t> kept_style;  // columns of cut halves, which keep their style
        const char* diff;                        // the bytes that bring the screen from before
    };
    // "a日本b": a at 0, 日 at 1-2, 本 at 3-4, b at 5.
    const Case cases[] = {
        {Rect{4, 0, 1, 1}, "a日  b  ", {3}, "\x1b[1;4H\x1b[0m  \x1b[0m"},     // left edge on 本's second half
        {Rect{0, 0, 2, 1}, "   本b  ", {2}, "\x1b[1;1H\x1b[0m   \x1b[0m"},    // right edge on 日's first half
        {Rect{2, 0, 2, 1}, "a    b  ", {1, 4}, "\x1b[1;2H\x1b[0m    \x1b[0m"}, // both edges
        {Rect{1, 0, 4, 1}, "a    b  ", {}, "\x1b[1;2H\x1b[0m    \x1b[0m"},     // whole characters only
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        Buffer b(Rect{0, 0, 8, 1});
        b.set_string(0, 0, "a日本b", fg(kRed));
        const Buffer before = b;
        clear_area(b, k.cleared);
        EXPECT_EQ(row_text(b, 0), k.row);
        EXPECT_EQ(b.at(5, 0).symbol(), "b");
        for (std::uint16_t x = 0; x < 8; ++x) {
            const Cell& c = b.at(x, 0);
            if (c.is_continuation()) {
                EXPECT_EQ(display_width(b.at(x - 1, 0).symbol()), 2u) << x;
            }
        }
        for (const std::uint16_t x : k.kept_style) EXPECT_EQ(b.at(x, 0).style.fg, kRed) << x;

        Buffer expected(Rect{0, 0, 8, 1});
        expected.set_string(0, 0, k.row, {});
        Buffer cleared_plain = b;
        for (Cell& c : cleared_plain.cells()) c.style = Style{};
        std::string got, want;
        write_full(cleared_plain, got);
        write_full(expected, want);
        EXPECT_EQ(got, want);
        Buffer prev = before;
        for (Cell& c : prev.cells()) c.style = Style{};
        got.clear();
        write_diff(prev, cleared_plain, got);
        EXPECT_EQ(got, k.diff);
    }
}

TEST(Output, IdenticalFramesWriteNothingAndChangesWriteOnlyTheirCells) {
    Buffer a(Rect{0, 0, 10, 3});
    a.set_string(0, 0, "hello", fg(kRed));
    Buffer same = a;
    std::string out;
    write_diff(a, same, out);
    EXPECT_EQ(out, "");
    Buffer changed = a;
    changed.set_string(7, 2, "Z", fg(Color::indexed(42)));
    write_diff(a, changed, out);
    EXPECT_EQ(out, "\x1b[3;8H\x1b[0;38;5;42mZ\x1b[0m");
}

TEST(Output, FullDrawUsesRgbAndContiguousCells) {
    Buffer a(Rect{0, 0, 3, 1});
    a.set_string(0, 0, "ab", fg_bold(Color::rgb(1, 2, 3)));
    std::string out;
    write_full(a, out);
    EXPECT_NE(out.find("\x1b[1;1H\x1b[0;1;38;2;1;2;3mab"), std::string::npos);
}

TEST(Output, WideCharacterAdvancesTwoColumns) {
    Buffer a(Rect{0, 0, 4, 1});
    Buffer b = a;
    b.set_string(0, 0, "日x", {});
    std::string out;
    write_diff(a, b, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[0m日x\x1b[0m");
}

}  // namespace
}  // namespace qv::term
