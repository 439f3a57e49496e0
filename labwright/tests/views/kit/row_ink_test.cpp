// Painted rows keep their ink in their row and their own left-to-right layout: a stack of
// combining marks changes no pixel of the rows around it, and a row that begins with
// right-to-left text keeps its indentation.
#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/chip.hpp"
#include "protocol/display_text.hpp"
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
             ChipList chips(nullptr, QStringLiteral("chips"), [](const std::string&) {});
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
            ChipList chips(nullptr, QStringLiteral("chips"), [](const std::string&) {});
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

}  // namespace
}  // namespace lw
