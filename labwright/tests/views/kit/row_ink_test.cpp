// Painted rows keep their ink in their row and their own left-to-right layout: a stack of
// combining marks changes no pixel of the rows around it, and a row that begins with
// right-to-left text keeps its indentation.
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/chip.hpp"
#include "protocol/display_text.hpp"
#include "views/model/overlay/panes/paired_arm.hpp"
#include "views/kit/chip_list.hpp"
#include "views/kit/virtual_list.hpp"

namespace lw {
namespace {

std::string stacked(int marks) {
    std::string out = "e";
    for (int i = 0; i < marks; ++i) out += "\xcc\x81";  // U+0301
    return out;
}

// The pixels of two grabs that differ outside the rows [top, bottom).
int changes_outside(const QImage& a, const QImage& b, int top, int bottom) {
    int changed = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        if (y >= top && y < bottom) continue;
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    }
    return changed;
}

TEST(RowInk, StackedMarksChangeNoPixelOutsideTheirRow) {
    // The painted lists a pane or the history column shows: the middle row holds the value.
    struct Widget {
        const char* name;
        std::function<QImage(const std::string&)> grab;
        int row_top, row_bottom;
    };
    const Widget widgets[] = {
        {"painted list",
         [](const std::string& value) {
             VirtualList list(nullptr, QStringLiteral("rows"), RowKind::Inspection);
             list.resize(4000, 160);  // the widest row fits: no scroll bar comes or goes
             list.set_lines(std::vector<Shown>{"Paired simulation", "failed", display_value(value), "plain", "Paired simulation"});
             return list.grab().toImage();
         },
         2 * row_height(RowKind::Inspection), 3 * row_height(RowKind::Inspection)},
        {"chip list",
         [](const std::string& value) {
             ChipList chips(nullptr, QStringLiteral("chips"), [](std::size_t) {});
             chips.resize(220, 200);
             chips.apply({{"a", "Paired simulation"}, {"b", "failed"}, {"c", display_value(value)}, {"d", "plain"}});
             return chips.grab().toImage();
         },
         -1, -1},
    };
    for (const Widget& w : widgets) {
        SCOPED_TRACE(w.name);
        const QImage plain = w.grab("e");
        int top = w.row_top, bottom = w.row_bottom;
        if (top < 0) {
            ChipList chips(nullptr, QStringLiteral("chips"), [](std::size_t) {});
            chips.apply({{"a", "x"}, {"b", "x"}, {"c", "x"}});
            const QRect row = chips.row_rect(2);
            top = row.top();
            bottom = row.bottom() + 1;
        }
        for (const int marks : {8, 50}) {
            const QImage marked = w.grab(stacked(marks));
            EXPECT_NE(marked, plain) << marks << " marks draw nothing";
            EXPECT_EQ(changes_outside(plain, marked, top, bottom), 0) << marks << " marks";
        }
    }
}

// The leftmost column with ink in the row, or -1.
int first_ink(const QImage& image, int top, int bottom) {
    const QRgb background = image.pixel(image.width() - 2, top + 1);
    for (int x = 0; x < image.width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (image.pixel(x, y) != background) return x;
    return -1;
}

TEST(RowInk, ARowLedByRightToLeftTextKeepsItsIndentation) {
    const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";  // "shalom olam"
    // The Result pane's rows of an "artifact_refs" list, as the core displays them.
    const std::vector<std::string> json = {"  \"artifact_refs\": [", "    \"123 " + hebrew + " robot_arm\",", "    \"abc\",",
                                           "    \"" + hebrew + "\"", "  ]"};
    std::vector<Shown> rows;
    for (const std::string& line : json) rows.push_back(display_text(line));
    VirtualList list(nullptr, QStringLiteral("rows"), RowKind::Inspection);
    list.resize(600, 160);
    list.set_lines(rows);
    const QImage image = list.grab().toImage();
    const int h = row_height(RowKind::Inspection);
    const int sibling = first_ink(image, 2 * h, 3 * h);
    ASSERT_GT(sibling, 0);
    // At the sibling's cell: its quotation mark may come from the font of the script after it,
    // a pixel off; the indentation is two cells (some 16 px).
    const int cell = static_cast<int>(QFontMetricsF(VirtualList::row_font()).horizontalAdvance(QLatin1Char('M')));
    EXPECT_NEAR(first_ink(image, 1 * h, 2 * h), sibling, 2);
    EXPECT_NEAR(first_ink(image, 3 * h, 4 * h), sibling, 2);
    EXPECT_NEAR(first_ink(image, 0, h), sibling - 2 * cell, 2);  // the parent two cells to the left
}

// The texts every painted list and table is tried with: Latin, CJK, full-width, kana,
// right-to-left, marked (combining accents) and mixed.
const std::string scripts[] = {"baseline",
                               "\u673a\u5668\u4eba\u624b\u81c2",
                               "\uff52\uff4f\uff42\uff4f\uff54",
                               "\u30ed\u30dc\u30c3\u30c8",
                               "\u05e9\u05dc\u05d5\u05dd",
                               "e\u0301\u0301x\u0301\u0301arm",
                               "arm \u30ed\u30dc \u05e9\u05dc\u05d5\u05dd 2"};

// Whether column x of rows [top, bottom) holds ink other than the background.
bool ink_at(const QImage& image, int x, int top, int bottom, QRgb background) {
    for (int y = top; y < bottom; ++y)
        if (image.pixel(x, y) != background) return true;
    return false;
}

// With LW_SCREENSHOT_DIR set, a grab is saved there as a PNG.
void save(const QImage& image, const char* name) {
    if (const char* dir = std::getenv("LW_SCREENSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".png"));
}

double cell_px() { return QFontMetricsF(VirtualList::row_font()).horizontalAdvance(QLatin1Char('M')); }
constexpr int inset_px = 8;  // the rows' text inset

// Each row's pieces lie one after the other, and between two that spaces part no ink is drawn:
// no piece paints over the next.
void expect_pieces_apart(VirtualList& list, const QImage& image) {
    const int h = row_height(list.model()->kind());
    const QRgb background = image.pixel(image.width() - 2, 1);
    const QFontMetricsF metrics(VirtualList::row_font());
    for (int row = 0; row < list.model()->rowCount() && (row + 1) * h <= image.height(); ++row) {
        const std::vector<PlacedPiece> pieces = place_row(list.row_text(row), metrics, cell_px());
        SCOPED_TRACE(list.row_text(row).toStdString());
        const std::vector<RowPiece> parts = row_pieces(list.row_text(row));
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const double end = pieces[i - 1].x + pieces[i - 1].width;
            EXPECT_GE(pieces[i].x + 0.01, end) << "piece " << i << " starts inside the one before";
            if (i >= parts.size() || !parts[i].after_gap || pieces.size() != parts.size()) continue;
            for (int x = inset_px + static_cast<int>(std::ceil(end)) + 1; x < inset_px + static_cast<int>(pieces[i].x) - 1; ++x)
                EXPECT_FALSE(ink_at(image, x, row * h, (row + 1) * h, background))
                    << "ink at x=" << x << " between \"" << pieces[i - 1].text.toStdString() << "\" and \""
                    << pieces[i].text.toStdString() << "\"";
        }
    }
}

// The Paired arms table with one arm per script: every row's columns after the arm's start at the
// same pixels (they paint alike), and no piece of a row paints over the next.
TEST(RowInk, TableColumnsLineUpWhateverScriptACellHolds) {
    Json result = Json::parse(R"({"check":"paired_simulation","outcome":"fail","plan_ref":"plan-7","attempts":[]})");
    for (const std::string& control : scripts)
        result["attempts"].push_back(Json{{"control", control}, {"seed", 7}, {"attempt", Json{{"source_commit", "abc1234"}}}});
    const std::vector<Shown> lines = paired_summary_lines(result);
    VirtualList list(nullptr, QStringLiteral("rows"), RowKind::Inspection);
    const int h = row_height(RowKind::Inspection);
    list.resize(1600, h * static_cast<int>(lines.size()) + 40);
    list.set_lines(lines);
    const QImage image = list.viewport()->grab().toImage();
    save(image, "rows-paired-arms");
    // The seed column starts at cell 32: " 1. " and the 27-character arm column and its space.
    const int seed_x = inset_px + static_cast<int>(std::floor(cell_px() * 32)) - 1;
    const QRect columns(seed_x, 0, image.width() - seed_x, h);
    const QImage first = image.copy(columns.translated(0, 2 * h));
    for (std::size_t k = 1; k < std::size(scripts); ++k) {
        SCOPED_TRACE(scripts[k]);
        EXPECT_EQ(image.copy(columns.translated(0, static_cast<int>(2 + 3 * k) * h)), first) << "the columns moved";
    }
    expect_pieces_apart(list, image);
}

// JSON rows of the Service result and Logs panes, a key or a value in each script: nothing
// paints over the program's ": " or the next value, and rows of one depth start at one pixel.
TEST(RowInk, JsonRowsKeepTheirIndentationAndPaintOverNothing) {
    std::vector<Shown> rows;
    for (const std::string& text : scripts) {
        rows.push_back(display_json("  \"" + text + "\u540d\u524d\": \"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd\","));
        rows.push_back(display_json("  \"" + text + "\": \"plain value\","));
        rows.push_back(display_json("{\"name\": \"" + text + "\", \"label\": \"\u05e9\u05dc\u05d5\u05dd\", \"n\": 1}"));
    }
    for (const RowKind kind : {RowKind::Inspection, RowKind::ServiceEvent}) {
        VirtualList list(nullptr, QStringLiteral("rows"), kind);
        const int h = row_height(kind);
        list.resize(1600, h * static_cast<int>(rows.size()) + 40);
        list.set_lines(rows);
        const QImage image = list.viewport()->grab().toImage();
        save(image, kind == RowKind::Inspection ? "rows-json-result" : "rows-json-logs");
        expect_pieces_apart(list, image);
        // The indented rows' first ink: their quotation marks, two cells in.
        const int expected = first_ink(image, h, 2 * h);
        ASSERT_GT(expected, inset_px);
        for (std::size_t r = 0; r < rows.size(); r += 3) {
            SCOPED_TRACE(list.row_text(static_cast<int>(r)).toStdString());
            EXPECT_NEAR(first_ink(image, static_cast<int>(r) * h, static_cast<int>(r + 1) * h), expected, 1);
            EXPECT_NEAR(first_ink(image, static_cast<int>(r + 1) * h, static_cast<int>(r + 2) * h), expected, 1);
        }
    }
}

// The list's sideways range reaches its widest row in pixels: 300 CJK characters beside 310
// ASCII letters, 40 letters with 8 marks each beside 330 A's. Scrolled to the end, the widest
// row's last glyph is in view.
TEST(RowInk, TheWidestRowInPixelsCanBeScrolledToItsEnd) {
    std::string cjk;
    for (int i = 0; i < 300; ++i) cjk += "\u30ed";
    std::string marked;
    for (int i = 0; i < 40; ++i) marked += "a\u0301\u0300\u0301\u0300\u0301\u0300\u0301\u0300";
    struct Case {
        std::vector<std::string> lines;
        std::size_t widest;
    };
    const Case cases[] = {{{cjk, std::string(310, 'x')}, 0}, {{marked, std::string(330, 'A')}, 1}};
    for (const Case& c : cases) {
        std::vector<Shown> rows;
        for (const std::string& line : c.lines) rows.push_back(display_text(line));
        VirtualList list(nullptr, QStringLiteral("rows"), RowKind::Inspection);
        list.resize(600, 120);
        list.set_lines(rows);
        list.show();
        const QFontMetricsF metrics(VirtualList::row_font());
        const double widest = placed_width(list.row_text(static_cast<int>(c.widest)), metrics, cell_px());
        for (int r = 0; r < 2; ++r) EXPECT_LE(placed_width(list.row_text(r), metrics, cell_px()), widest + 0.5);
        QScrollBar* bar = list.horizontalScrollBar();
        EXPECT_GE(bar->maximum() + list.viewport()->width(), static_cast<int>(widest) + inset_px);
        bar->setValue(bar->maximum());
        const QImage image = list.viewport()->grab().toImage();
        const int h = row_height(RowKind::Inspection);
        const int row = static_cast<int>(c.widest);
        const QRgb background = image.pixel(0, row * h + 1);
        const int end = list.viewport()->width() - inset_px;
        bool last_glyph = false;
        for (int x = end - static_cast<int>(cell_px() * 2); x < end; ++x)
            last_glyph = last_glyph || ink_at(image, x, row * h, (row + 1) * h, background);
        EXPECT_TRUE(last_glyph) << "the widest row's end is out of reach";
    }
}

// `units` UTF-16 units of `unit` repeated, filled up with 'x'.
QString repeated_to(const QString& unit, qsizetype units) {
    QString out;
    while (out.size() + unit.size() <= units) out += unit;
    while (out.size() < units) out += QLatin1Char('x');
    return out;
}

// Rows of every length in every script are painted where they are measured: the sideways range
// ends at the widest row's end (neither short of it nor past it), and scrolled to the end, that
// row's last glyph is in view and nothing is painted beyond it. A character that counts one cell
// and paints three (U+2E3B) is measured as it paints.
TEST(RowInk, EveryRowsEndIsPaintedWhereTheRangeEnds) {
    struct Script {
        const char* name;
        QString unit;
    };
    const Script scripts_of_rows[] = {
        {"Latin", QStringLiteral("robot arm ")},
        {"decomposed Vietnamese", QString::fromUtf8("Vie\xcc\xa3\xcc\x82t Nam ")},
        {"Chinese", QString::fromUtf8("\xe6\x9c\xba\xe5\x99\xa8\xe4\xba\xba\xe6\x89\x8b\xe8\x87\x82")},
        {"Hebrew", QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d ")},
        {"three-cell dash", QString::fromUtf8("\xe2\xb8\xbb")},
    };
    const QFontMetricsF metrics(VirtualList::row_font());
    for (const Script& script : scripts_of_rows) {
        for (const qsizetype units : {qsizetype{100}, qsizetype{511}, qsizetype{513}, qsizetype{5000}}) {
            SCOPED_TRACE(std::string(script.name) + " " + std::to_string(units));
            const QString text = repeated_to(script.unit, units);
            // Beside a plain row of half as many cells.
            const std::vector<Shown> rows{display_text(text.toStdString()),
                                          display_text(std::string(static_cast<std::size_t>(units) / 2, 'a'))};
            VirtualList list(nullptr, QStringLiteral("rows"), RowKind::Evidence);
            list.resize(600, 120);
            list.set_lines(rows);
            list.show();
            double widest = 0;
            for (int r = 0; r < 2; ++r) widest = std::max(widest, placed_width(list.row_text(r), metrics, cell_px()));
            QScrollBar* bar = list.horizontalScrollBar();
            const int view = list.viewport()->width();
            const int range_end = bar->maximum() + view;
            if (widest + 2 * inset_px > view) {
                EXPECT_GE(range_end, static_cast<int>(widest) + inset_px) << "the range ends short of the widest row";
                EXPECT_LE(range_end, static_cast<int>(std::ceil(widest)) + 2 * inset_px + 1) << "the range runs past every row";
            }
            bar->setValue(bar->maximum());
            const QImage image = list.viewport()->grab().toImage();
            save(image, "row-end");
            const int h = row_height(RowKind::Evidence);
            const QRgb background = image.pixel(image.width() - 1, h + h / 2);
            const int end = std::min(view, static_cast<int>(std::ceil(widest)) + inset_px - bar->value());
            bool last_glyph = false;
            for (int x = end - static_cast<int>(cell_px() * 3); x < end; ++x)
                last_glyph = last_glyph || ink_at(image, std::max(0, x), 0, h, background);
            EXPECT_TRUE(last_glyph) << "the row's end is not painted";
            int past = 0;
            for (int x = end + 2; x < image.width(); ++x) past += ink_at(image, x, 0, h, background) ? 1 : 0;
            EXPECT_EQ(past, 0) << "ink past the row's end";
        }
    }
}

// The width is measured on the widest rows by cells; a row of fewer cells that paints wider (60
// U+2E3B, one cell each and three wide, among 20 rows of 100 letters) widens the range once it is
// painted, so its end can be scrolled to.
TEST(RowInk, ARowWiderThanItsCellsWidensTheRangeWhenPainted) {
    std::vector<Shown> rows(20, display_text(std::string(100, 'x')));
    std::string dashes;
    for (int i = 0; i < 60; ++i) dashes += "\xe2\xb8\xbb";
    rows.push_back(display_text(dashes));
    VirtualList list(nullptr, QStringLiteral("rows"), RowKind::Evidence);
    list.resize(600, 22 * row_height(RowKind::Evidence) + 30);
    list.set_lines(rows);
    list.show();
    list.viewport()->grab();
    QCoreApplication::processEvents();
    const QFontMetricsF metrics(VirtualList::row_font());
    const double widest = std::max(placed_width(list.row_text(0), metrics, cell_px()), placed_width(list.row_text(20), metrics, cell_px()));
    QScrollBar* bar = list.horizontalScrollBar();
    EXPECT_GE(bar->maximum() + list.viewport()->width(), static_cast<int>(widest) + inset_px);
}

}  // namespace
}  // namespace lw
