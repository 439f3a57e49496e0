// A value cut over rows or with "…", in each script the service may write, at each place that
// cuts text: every row reads the value in its own direction, decided once for the whole value; a
// cut falls between whole words (inside a value's first word only, keeping its head), keeps a
// number whole and its "…" at the value's own end, and a
// seed kept at the end stays; each row of a label paints inside
// its own band; a tooltip is no taller than its room in the fonts that draw it; painted rows are
// broken by the width they paint in. Order is read from where each word is painted.
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/visible_text.hpp"
#include "protocol/display_text.hpp"
#include "protocol/utf8.hpp"
#include "views/kit/chip_button.hpp"
#include "views/kit/kit.hpp"
#include "views/kit/text_bounds.hpp"
#include "views/kit/text_label.hpp"
#include "views/kit/text_width.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/script_values.hpp"

namespace lw {
namespace {

using namespace test::script_values;

// The rows each place that cuts a value makes of a line at a width, as it paints them.
struct Place {
    const char* name;
    std::function<QStringList(const Shown& line, int width)> rows;
    QFont font;
};

std::vector<Place> places() {
    return {
        {"painted list rows (Recovery status, Retained diagnostic, arm excerpt)",
         [](const Shown& line, int width) {
             QStringList out;
             const QFontMetricsF metrics(VirtualList::row_font());
             for (const Shown& row : break_row(line, metrics, metrics.horizontalAdvance(QLatin1Char('M')), width))
                 out.push_back(q(screen_text(row.str())));
             return out;
         },
         VirtualList::row_font()},
        {"a label of two rows (status line 2)",
         [](const Shown& line, int width) {
             kit::TextLabel label(nullptr, QStringLiteral("rows"), true);
             label.set_rows(2);
             label.apply(line, Slot::Text);
             label.resize(width, 60);
             return label.shown_rows();
         },
         QFont()},
        {"tooltip rows",
         [](const Shown& line, int width) {
             return kit::bounded_tip(line.str(), QToolTip::font(), QSize(width, 2000)).split(QLatin1Char('\n'));
         },
         QToolTip::font()},
    };
}

TEST(ValueRows, EveryRowOfAValueReadsInTheValuesOwnDirection) {
    for (const Place& place : places()) {
        SCOPED_TRACE(place.name);
        for (const Script& script : scripts()) {
            SCOPED_TRACE(script.name);
            const Shown line = "Workflow status: " + display_value(script.value);
            int broken = 0;
            for (int width = 60; width <= 420; width += 9) {
                SCOPED_TRACE(width);
                const QStringList rows = place.rows(line, width);
                broken += rows.size() > 1;
                for (const QString& row : rows) EXPECT_TRUE(reads_in_order(row, place.font, script));
            }
            EXPECT_GT(broken, 10) << "the value was never cut over rows";
        }
    }
}

// The seed a scene title and an ARMS chip keep whole at the end of their line.
constexpr Words seed = " · seed 7";

// The value "a 123 b" of each script as the digits a cut keeps: none or all three.
::testing::AssertionResult number_whole(const QString& shown) {
    qsizetype digits = 0;
    // A seed kept at the end is a number of its own.
    const QString end = kit::qstr(seed);
    for (const QChar c : shown.endsWith(end) ? shown.chopped(end.size()) : shown) digits += c.isDigit();
    if (digits == 0 || digits == 3) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a number split in \"" << shown.toStdString() << "\"";
}

// Where "…" is painted against the value's words it kept: past the last of them in the value's
// own direction (left of a right-to-left value), inside the value's isolate.
::testing::AssertionResult ellipsis_ends_the_value(const QString& shown, const QFont& font, const Script& script) {
    const qsizetype at = shown.lastIndexOf(QStringLiteral("…"));
    if (at < 0) return ::testing::AssertionSuccess();
    int open = 0;
    for (const QChar c : shown.first(at)) open += c.unicode() >= 0x2066 && c.unicode() <= 0x2068 ? 1 : c.unicode() == 0x2069 ? -1 : 0;
    const bool inside = shown.indexOf(QChar(0x2069), at) > at;
    if (open > 0 && !inside)
        return ::testing::AssertionFailure() << "\"…\" after the value's isolate in \"" << shown.toStdString() << "\"";
    if (!inside) return ::testing::AssertionSuccess();  // a cut past the value, or of a value with no isolate
    QTextLayout layout(shown, font);
    lay_out_row(layout);
    const qreal ellipsis = painted_middle(layout, at, 1);
    for (const PaintedWord& word : painted_words(shown, font, script)) {
        if (word.side == (script.right_to_left ? Side::L : Side::R)) continue;
        if ((ellipsis < word.x) != script.right_to_left)
            return ::testing::AssertionFailure() << "\"…\" before \"" << word.word << "\" in \"" << shown.toStdString() << "\"";
    }
    return ::testing::AssertionSuccess();
}

// Each place that cuts a line with "…": its cut at a room (pixels, or characters for the display
// step's cut), and the end it keeps whole (a seed), if any.
struct CutPlace {
    const char* name;
    std::function<QString(const Shown& line, int room)> cut;
    QFont font;
    bool by_characters;
    bool keeps_seed;
};

std::vector<CutPlace> cut_places() {
    QFont title_font;
    title_font.setPixelSize(kit::normal_px);
    QFont chip_font;
    chip_font.setPixelSize(kit::small_px);
    chip_font.setWeight(QFont::Medium);
    return {
        {"the widgets' cut", [](const Shown& line, int room) { return kit::cut_right(QFontMetrics(QFont()), kit::qstr(line), room); },
         QFont(), false, false},
        {"the display step's cut by characters",
         [](const Shown& line, int room) { return q(cut_shown(line.str(), static_cast<std::size_t>(room))); }, QFont(), true, false},
        {"a scene title keeping its seed",
         [](const Shown& line, int room) {
             kit::TextLabel label(nullptr, QStringLiteral("title"), true);
             label.keep_end(seed);
             label.apply(line, Slot::Text);
             label.resize(room, 30);
             // The room is the label's content's, as a chip's is inside its padding.
             label.resize(2 * room - label.contentsRect().width(), 30);
             return label.shown_text();
         },
         title_font, false, true},
        {"an ARMS chip keeping its seed",
         [](const Shown& line, int room) {
             kit::Chip chip(nullptr, QStringLiteral("arm"));
             chip.set_elide(true);
             chip.keep_end(seed);
             chip.apply(line, false, false);
             chip.resize(room + 16, 24);
             return chip.shown_text();
         },
         chip_font, false, true},
    };
}

// Calls `check(cut, room)` for each cut of each script's line at each place, every room across it.
void each_cut(const std::function<void(const CutPlace&, const Script&, const Shown&, const QString&, int)>& check) {
    for (const CutPlace& place : cut_places()) {
        SCOPED_TRACE(place.name);
        for (const Script& script : scripts()) {
            SCOPED_TRACE(script.name);
            const Shown line = "B · " + display_value(script.value) + Shown(seed);
            const QString full = kit::qstr(line);
            const int widest = place.by_characters ? static_cast<int>(utf8::char_count(line.str()))
                                                   : QFontMetrics(place.font).horizontalAdvance(full);
            int cuts = 0;
            for (int room = place.by_characters ? 1 : 8; room < widest; room += place.by_characters ? 1 : 2) {
                SCOPED_TRACE(room);
                const QString cut = place.cut(line, room);
                if (cut == full) continue;
                ++cuts;
                check(place, script, line, cut, room);
            }
            EXPECT_GT(cuts, 10);
        }
    }
}

TEST(ValueRows, ACutKeepsANumberWholeAndEndsInsideItsValue) {
    each_cut([](const CutPlace& place, const Script& script, const Shown&, const QString& cut, int room) {
        if (!place.by_characters) {
            EXPECT_LE(QFontMetrics(place.font).horizontalAdvance(cut), room + 1);
        }
        EXPECT_TRUE(number_whole(cut));
        EXPECT_TRUE(ellipsis_ends_the_value(cut, place.font, script));
    });
}

// A text without its isolate marks.
QString without_isolates(QString text) {
    text.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    return text;
}

// Whether the spaces and " · " of a gap.
bool in_gap(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x00b7); }

// What a cut keeps before its "…" is the line's start up to a place where a line may break
// (after a space, between two ideographs or syllables: Qt's own finder, not the one the cut
// uses), the gap before it left off; only a head may end inside a word that starts a value: its
// first word, or the first after a " · " or ": ".
::testing::AssertionResult cut_between_words(const QString& cut, const QString& full) {
    const qsizetype at = cut.indexOf(QStringLiteral("…"));
    if (at < 0) return ::testing::AssertionSuccess();
    const QString whole = without_isolates(full);
    const QString head = without_isolates(cut.first(at));
    if (!whole.startsWith(head)) return ::testing::AssertionFailure() << "\"" << cut.toStdString() << "\" is not the line's start";
    if (!head.isEmpty() && in_gap(head.back()))
        return ::testing::AssertionFailure() << "a gap before \"…\" in \"" << cut.toStdString() << "\"";
    qsizetype next = head.size();
    while (next < whole.size() && in_gap(whole[next])) ++next;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, whole);
    lines.setPosition(next);
    if (next == whole.size() || lines.isAtBoundary()) return ::testing::AssertionSuccess();
    qsizetype first = 0;
    while (first < head.size() && in_gap(head[first])) ++first;
    lines.setPosition(head.size());
    const qsizetype word = lines.toPreviousBoundary();
    if (word <= first) return ::testing::AssertionSuccess();
    const QString before = head.first(word).trimmed();
    if (before.endsWith(QChar(0x00b7)) || before.endsWith(QLatin1Char(':'))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a word cut in \"" << cut.toStdString() << "\" of \"" << whole.toStdString() << "\"";
}

// Every cut falls between whole words in every script, but in a value's first word, and a place
// that keeps its seed keeps it while a letter of the rest stands beside it.
TEST(ValueRows, ACutFallsBetweenWholeWordsAndKeepsItsSeed) {
    each_cut([](const CutPlace& place, const Script&, const Shown& line, const QString& cut, int room) {
        EXPECT_TRUE(cut_between_words(cut, kit::qstr(line)));
        if (!place.keeps_seed) return;
        const QString end = kit::qstr(seed);
        // Only where not even "B" fits beside it does the seed give way.
        const QFontMetrics metrics(place.font);
        if (room >= metrics.horizontalAdvance(QStringLiteral("B…") + end) + 2) {
            EXPECT_TRUE(cut.endsWith(end)) << cut.toStdString();
        }
    });
}

// The kinds of value a line cuts, each in a line of the program's words: its characters kept
// before "…" are the value's head in its own order, the "…" painted past them at the value's own
// end (left of a right-to-left value), and the head holds something wherever there is room for a
// character or two of it, but for a quantity, which is whole or gone.
struct ValueKind {
    std::string name;
    std::string value;
    bool right_to_left = false;
    bool quantity = false;
};

std::vector<ValueKind> value_kinds() {
    std::vector<ValueKind> kinds{
        {"hash", "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"},
        {"id", "job-7f3a9c2e-41d8-4b7a-9e21-5c3d2a1b0f9e"},
        {"number name", "20240611093000"},
        {"quantity", "1.7976931348623157e+308", false, true},
        {"Hebrew name", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd 123 robot_arm", true},
        {"Arabic name", "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0630\u0631\u0627\u0639", true},
        {"number then Hebrew", "123 \u05e9\u05dc\u05d5\u05dd", true},
    };
    // Each script's words, alone and mixed with the other direction's.
    for (const Script& script : scripts()) {
        kinds.push_back({std::string(script.name) + " words", script.words[0].first + script.words[1].first, script.right_to_left});
        kinds.push_back({std::string(script.name) + " mixed", script.value, script.right_to_left});
    }
    return kinds;
}

TEST(ValueKinds, ACutValueKeepsItsHeadAndEndsAtItsOwnEnd) {
    const QString ellipsis = QStringLiteral("…");
    for (const CutPlace& place : cut_places()) {
        SCOPED_TRACE(place.name);
        for (const ValueKind& kind : value_kinds()) {
            SCOPED_TRACE(kind.name);
            for (const Shown& words : {Shown("B · "), Shown("Patch SHA-256: ")}) {
                const Shown line = words + display_value(kind.value) + Shown(seed);
                const QString full = kit::qstr(line), value = q(kind.value), prefix = kit::qstr(words);
                const QFontMetrics metrics(place.font);
                const int widest = place.by_characters ? static_cast<int>(utf8::char_count(line.str())) : metrics.horizontalAdvance(full);
                // Room enough for the words, two characters of the value, "…" and the seed.
                QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, value);
                graphemes.toNextBoundary();
                const QString least =
                    prefix + value.first(graphemes.toNextBoundary()) + ellipsis + (place.keeps_seed ? kit::qstr(seed) : QString());
                const int room_for_head = place.by_characters ? static_cast<int>(utf8::char_count(least.toStdString()))
                                                              : metrics.horizontalAdvance(least) + 4;
                int inside = 0;
                for (int room = place.by_characters ? 1 : 8; room < widest; room += place.by_characters ? 1 : 3) {
                    SCOPED_TRACE(room);
                    const QString cut = place.cut(line, room);
                    const qsizetype at = cut.indexOf(ellipsis);
                    if (cut == full || at < 0) continue;
                    const QString plain = without_isolates(cut.first(at));
                    if (!plain.startsWith(prefix)) {
                        // A quantity gone whole takes the gap before it along.
                        if (!kind.quantity) {
                            EXPECT_LT(room, room_for_head) << cut.toStdString();
                        }
                        continue;
                    }
                    if (plain.startsWith(prefix + value)) continue;  // a cut past the value
                    const QString head = plain.sliced(prefix.size());
                    EXPECT_TRUE(value.startsWith(head)) << "\"" << cut.toStdString() << "\" keeps no head of " << kind.value;
                    if (kind.quantity) {
                        EXPECT_TRUE(head.isEmpty()) << "a quantity cut inside: " << cut.toStdString();
                        continue;
                    }
                    if (room >= room_for_head) {
                        EXPECT_FALSE(head.isEmpty()) << "nothing of the value in " << cut.toStdString();
                    }
                    if (head.isEmpty()) continue;
                    ++inside;
                    // Where the head's glyphs and the "…" are painted, the row laid out left to right.
                    QTextLayout layout(cut, place.font);
                    lay_out_row(layout);
                    const qsizetype head_at = cut.indexOf(head.first(1), cut.indexOf(prefix.back()) + 1);
                    QRectF ink;
                    for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(head_at), static_cast<int>(at - head_at)))
                        ink |= run.boundingRect();
                    const qreal dots = painted_middle(layout, at, 1);
                    if (kind.right_to_left) EXPECT_LT(dots, ink.left() + 1) << "\"…\" not at the left of " << cut.toStdString();
                    else EXPECT_GT(dots, ink.right() - 1) << "\"…\" not at the right of " << cut.toStdString();
                }
                if (!kind.quantity) {
                    EXPECT_GT(inside, 0) << "no cut inside the value";
                }
            }
        }
    }
}

// A label of two rows whose second row's letters carry eight marks paints its first row as it
// does with bare letters: the marks stay in their own row.
TEST(ValueRows, EachRowOfALabelPaintsInsideItsOwnRow) {
    std::string bare, marked;
    for (int k = 0; k < 12; ++k) {
        bare += " a";
        marked += " " + marked_a;
    }
    const auto paint = [](const std::string& second) {
        kit::TextLabel label(nullptr, QStringLiteral("rows"), true);
        label.set_rows(2);
        label.apply(display_value("Simulation plan refused by the service" + second), Slot::Text);
        // Row 1 holds the words, row 2 the letters.
        const int width = label.fontMetrics().horizontalAdvance(QStringLiteral("Simulation plan refused by the service ")) + 4;
        label.resize(width, label.heightForWidth(width));
        return std::pair(label.grab().toImage().convertToFormat(QImage::Format_ARGB32), label.shown_rows());
    };
    const auto [with_bare, bare_rows] = paint(bare);
    const auto [with_marks, marked_rows] = paint(marked);
    ASSERT_EQ(bare_rows.size(), 2);
    ASSERT_EQ(marked_rows.size(), 2);
    ASSERT_EQ(bare_rows[0], marked_rows[0]);
    ASSERT_EQ(with_bare.size(), with_marks.size());
    const int row_1_bottom = with_bare.height() / 2;
    int differ = 0;
    for (int y = 0; y < row_1_bottom; ++y)
        for (int x = 0; x < with_bare.width(); ++x) differ += with_bare.pixel(x, y) != with_marks.pixel(x, y);
    EXPECT_EQ(differ, 0) << "the second row's marks paint over the first";
    // And the marks do paint, in their own row.
    int below = 0;
    for (int y = row_1_bottom; y < with_bare.height(); ++y)
        for (int x = 0; x < with_bare.width(); ++x) below += with_bare.pixel(x, y) != with_marks.pixel(x, y);
    EXPECT_GT(below, 0);
}

// A tooltip of a long text in each script is no taller than its room as its label lays it out,
// in the fonts that draw it (CJK and Hangul rows come from a fallback font with taller rows).
TEST(ValueRows, ATooltipIsNoTallerThanItsRoomInEveryScript) {
    for (const Script& script : scripts()) {
        SCOPED_TRACE(script.name);
        std::string long_text;
        for (int k = 0; k < 6000; ++k) long_text += script.words[static_cast<std::size_t>(k) % script.words.size()].first + " ";
        const std::string cjk_run = [&] {
            std::string run;
            for (int k = 0; k < 4500; ++k) run += "\u30ed\u30dc\u30c3\u30c8";
            return run;
        }();
        for (const std::string& text : {long_text, cjk_run}) {
            for (const QSize room : {QSize(1440, 900), QSize(960, 570), QSize(600, 300)}) {
                SCOPED_TRACE(room.height());
                const QString tip = kit::bounded_tip(display_value(text).str(), QToolTip::font(), room);
                QLabel label;
                label.setFont(QToolTip::font());
                label.setTextFormat(Qt::PlainText);
                label.setText(tip);
                EXPECT_LE(label.sizeHint().height(), room.height()) << tip.count(QLatin1Char('\n')) + 1 << " rows";
                EXPECT_TRUE(tip.endsWith(QStringLiteral("not shown")));
                // The room is used: the note stands where a row more would not fit.
                EXPECT_GT(label.sizeHint().height(), room.height() * 3 / 4);
            }
        }
    }
}

// Painted rows break by the width they paint in: no row of a wrapped line paints wider than its
// list (a Chinese row of 56 characters took 784 px in a list of 539), and the rows joined at the
// spaces they broke at are the whole line.
TEST(ValueRows, PaintedRowsBreakByTheWidthTheyPaintIn) {
    const QFontMetricsF metrics(VirtualList::row_font());
    const double cell = metrics.horizontalAdvance(QLatin1Char('M'));
    for (const Script& script : scripts()) {
        SCOPED_TRACE(script.name);
        std::string text;
        for (int k = 0; k < 8; ++k) text += (k == 0 ? "" : " ") + script.value;
        const Shown line = "Workflow status: " + display_value(text);
        for (const int width : {180, 260, 539, 860}) {
            SCOPED_TRACE(width);
            const std::vector<Shown> rows = break_row(line, metrics, cell, width);
            EXPECT_GT(rows.size(), 1u);
            // The rows, joined again at the spaces they broke at.
            std::string joined;
            for (const Shown& row : rows) {
                EXPECT_LE(placed_width(q(screen_text(row.str())), metrics, cell), width) << row;
                joined += (joined.empty() ? "" : " ") + row.str();
            }
            // The isolate marks each row opens and closes aside, the rows are the line.
            const auto without_isolates = [](std::string s) {
                for (const char* mark : {"\u2066", "\u2067", "\u2068", "\u2069"})
                    for (std::size_t at = s.find(mark); at != std::string::npos; at = s.find(mark)) s.erase(at, 3);
                return s;
            };
            EXPECT_EQ(without_isolates(joined), without_isolates(line.str()));
        }
    }
}

// In cells of the row font: between words, inside a word only where it alone is wider than a
// row, never inside a marker, a number that fits a row, or before a combining mark.
TEST(ValueRows, PaintedRowsBreakBetweenWholeWordsMarkersAndNumbers) {
    const QFontMetricsF metrics(VirtualList::row_font());
    const double cell = metrics.horizontalAdvance(QLatin1Char('M'));
    const std::string lri = "\xe2\x81\xa6";  // U+2066, shown as its marker
    struct Case {
        std::string text;
        int cells;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases{
        {"one two three four", 8, {"one two", "three", "four"}},
        {"abcdefghijkl mn", 8, {"abcdefgh", "ijkl mn"}},
        {"ab cd" + lri, 12, {"ab", "cd⟨U+2066⟩"}},
        {"ab cd" + lri + "ef", 8, {"ab", "cd", "⟨U+2066⟩", "ef"}},
        {"a  b", 2, {"a", "b"}},
        {"a  b c", 4, {"a  b", "c"}},
        {"abcde12345", 8, {"abcde", "12345"}},
        {"x0.405 s", 5, {"x", "0.405", "s"}},
        {std::string(176, 'a') + "\x1b" + "bc", 180, {std::string(176, 'a'), "⟨U+001B⟩bc"}},
        {std::string(179, 'a') + "e\u0301\u0301" + "zz", 180, {std::string(179, 'a') + "e\u0301\u0301", "zz"}},
        {std::string(180, 'a') + "\u0301z", 180, {std::string(180, 'a') + "\u0301", "z"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        for (const Shown& row : break_row(display_text(c.text), metrics, cell, c.cells * cell + 0.5)) rows.push_back(row.str());
        EXPECT_EQ(rows, c.rows) << c.text;
    }
}

}  // namespace
}  // namespace lw
