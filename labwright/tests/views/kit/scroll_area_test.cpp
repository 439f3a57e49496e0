// The scroll bars' look as painted, and that they still scroll as a user drives them: the track
// and the handle in their slots in both themes, the shortest handle on a very long content, no
// arrow buttons, and a click on the track paging.
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "theme_restore.hpp"
#include "core/theme.hpp"
#include "views/kit/kit.hpp"
#include "views/kit/scroll_area.hpp"

namespace lw {
namespace {

struct Area {
    QWidget window;
    QScrollArea* area = nullptr;
    QWidget* content = nullptr;

    explicit Area(int content_height) {
        content = new QWidget;
        content->setMinimumHeight(content_height);
        area = vertical_scroll_area(&window, content, QStringLiteral("test-scroll"));
        style_scroll_bars(area);
        kit::vbox(&window)->addWidget(area);
        window.resize(200, 300);
        window.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QScrollBar* bar() const { return area->verticalScrollBar(); }
};

// The painted rows of the bar that show `colour` in its middle column.
int rows_of(const QImage& image, const QColor& colour) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        if (QColor(image.pixel(image.width() / 2, y)) == colour) ++rows;
    return rows;
}

TEST(ScrollBars, TrackAndHandleFromTheSlotsInBothThemes) {
    const test::ThemeRestore restore;
    for (bool light : {false, true}) {
        test::use_light_theme(light);
        Area a(600);
        ASSERT_TRUE(a.bar()->isVisible());
        EXPECT_EQ(a.bar()->width(), scroll_bar_px);
        const QImage image = a.bar()->grab().toImage();
        // The handle is 2 px inside the track on every side; the track shows at its edges.
        EXPECT_EQ(QColor(image.pixel(0, image.height() / 4)), kit::colour(Slot::BarBackground)) << light;
        EXPECT_EQ(QColor(image.pixel(image.width() / 2, 1)), kit::colour(Slot::BarBackground)) << light;
        EXPECT_EQ(QColor(image.pixel(image.width() / 2, 2)), kit::colour(Slot::Border)) << light;
        // 300 of 600 px in view: the handle takes about half the bar, less its insets.
        EXPECT_NEAR(rows_of(image, kit::colour(Slot::Border)), a.bar()->height() / 2 - 4, 2) << light;
    }
}

TEST(ScrollBars, LongContentKeepsAHandleToGrabAndTheTrackPages) {
    Area a(2'000'000);
    const QImage image = a.bar()->grab().toImage();
    EXPECT_EQ(rows_of(image, kit::colour(Slot::Border)), 24);
    // No arrow buttons: the handle starts at the top of the bar.
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, 2)), kit::colour(Slot::Border));

    ASSERT_EQ(a.bar()->value(), 0);
    QTest::mouseClick(a.bar(), Qt::LeftButton, Qt::NoModifier, QPoint(scroll_bar_px / 2, a.bar()->height() - 3));
    EXPECT_EQ(a.bar()->value(), a.bar()->pageStep());
    // A drag on the handle to the bottom reaches the end.
    QTest::mousePress(a.bar(), Qt::LeftButton, Qt::NoModifier, QPoint(scroll_bar_px / 2, 10));
    QTest::mouseMove(a.bar(), QPoint(scroll_bar_px / 2, a.bar()->height() + 40));
    QTest::mouseRelease(a.bar(), Qt::LeftButton, Qt::NoModifier, QPoint(scroll_bar_px / 2, a.bar()->height() + 40));
    EXPECT_EQ(a.bar()->value(), a.bar()->maximum());
}

TEST(ScrollBars, GivingTheLookTwiceLeavesTheBarAsItIs) {
    Area a(600);
    QStyle* look = a.bar()->style();
    style_scroll_bars(a.area);
    EXPECT_EQ(a.bar()->style(), look);
    EXPECT_TRUE(a.bar()->styleSheet().isEmpty());
}

}  // namespace
}  // namespace lw
