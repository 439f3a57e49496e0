// A panel that lies on the page paints its corners over the page's slot itself: as opaque, the
// page below no longer fills its area, and the window shows the pixels of the panel seen through.
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/theme.hpp"
#include "views/kit/kit.hpp"

namespace lw {
namespace {

class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kit::colour(Slot::WindowBackground)); }
};

class Panel : public QWidget {
public:
    Panel(QWidget* parent, bool on_page) : QWidget(parent) {
        if (on_page) look_.lie_on(this, Slot::WindowBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override { look_.paint(this); }

private:
    kit::PanelLook look_{Slot::PanelBackground, Slot::Border, 8};
};

QImage painted(bool on_page) {
    Page page;
    page.resize(120, 80);
    Panel panel(&page, on_page);
    panel.setGeometry(10, 10, 100, 60);
    EXPECT_EQ(panel.testAttribute(Qt::WA_OpaquePaintEvent), on_page);
    // The window's own pixels, as painted and flushed (a grab would paint the page whole).
    page.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.repaint();
    return page.screen()->grabWindow(page.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(PanelLook, OnThePageTheSamePixelsInBothThemes) {
    const bool was_light = light_theme();
    for (bool light : {false, true}) {
        set_light_theme(light);
        const QImage seen_through = painted(false), opaque = painted(true);
        EXPECT_EQ(seen_through, opaque) << light;
        // The corner outside the curve shows the page, the middle the panel.
        EXPECT_EQ(QColor(opaque.pixel(10, 10)), kit::colour(Slot::WindowBackground)) << light;
        EXPECT_EQ(QColor(opaque.pixel(60, 40)), kit::colour(Slot::PanelBackground)) << light;
    }
    set_light_theme(was_light);
}

}  // namespace
}  // namespace lw
