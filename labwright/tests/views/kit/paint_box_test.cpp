// The box painter against the antialiased path it stands for: the same pixels for every mix of
// fill and border, radius and size (down to boxes no wider than their corners), at an offset,
// and within a clip the caller set.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

#include "views/kit/kit.hpp"

namespace lw {
namespace {

struct Case {
    QRect area;
    bool fill;
    bool border;
    int radius;
};

QImage canvas() {
    QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 30, 40));
    return image;
}

TEST(PaintBox, SamePixelsAsTheWholePath) {
    const QColor fill(200, 120, 40), border(90, 200, 230);
    const Case cases[] = {
        {QRect(0, 0, 160, 90), true, true, 8},  {QRect(3, 5, 120, 60), true, false, 6},
        {QRect(3, 5, 120, 60), false, true, 6}, {QRect(10, 7, 70, 24), true, false, 6},
        {QRect(10, 7, 70, 24), true, true, 0},  {QRect(1, 1, 14, 14), true, true, 6},
        {QRect(2, 2, 15, 40), true, false, 6},  {QRect(2, 2, 9, 9), false, true, 4},
        {QRect(4, 4, 30, 12), true, true, 6},   {QRect(5, 6, 100, 3), true, false, 0},
    };
    for (const Case& c : cases) {
        for (const bool clip : {false, true}) {
            QImage expected = canvas(), got = canvas();
            {
                QPainter painter(&expected);
                if (clip) painter.setClipRect(QRect(0, 0, 40, 50));
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(c.border ? QPen(border, 1.0) : QPen(Qt::NoPen));
                painter.setBrush(c.fill ? QBrush(fill) : QBrush(Qt::NoBrush));
                const QRectF box = QRectF(c.area).adjusted(0.5, 0.5, -0.5, -0.5);
                if (c.radius > 0) painter.drawRoundedRect(box, c.radius, c.radius);
                else painter.drawRect(box);
            }
            {
                QPainter painter(&got);
                if (clip) painter.setClipRect(QRect(0, 0, 40, 50));
                kit::paint_box(painter, c.area, c.fill ? std::optional<QColor>(fill) : std::nullopt,
                               c.border ? std::optional<QColor>(border) : std::nullopt, c.radius);
                // The painter is left as it was found: what it draws next is not clipped or filled.
                EXPECT_EQ(painter.hasClipping(), clip);
                EXPECT_EQ(painter.brush().style(), Qt::NoBrush);
            }
            int differing = 0;
            for (int y = 0; y < got.height(); ++y)
                for (int x = 0; x < got.width(); ++x) differing += got.pixel(x, y) != expected.pixel(x, y);
            EXPECT_EQ(differing, 0) << c.area.x() << "," << c.area.y() << " " << c.area.width() << "x"
                                    << c.area.height() << " fill " << c.fill << " border " << c.border
                                    << " radius " << c.radius << " clip " << clip;
        }
    }
}

}  // namespace
}  // namespace lw
