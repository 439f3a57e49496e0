// A press on a chip or a mode button paints nothing inside the press (their look does not change
// while held); the button still takes the click, and its repaint comes with the next frame.
#include <QEvent>
#include <QTest>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "views/kit/kit.hpp"

namespace lw {
namespace {

struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(ButtonPress, TakesTheClickAndPaintsInTheNextFrame) {
    const std::vector<std::function<QPushButton*(QWidget*)>> makes = {
        [](QWidget* parent) {
            auto* chip = new kit::Chip(parent, QStringLiteral("back-home"));
            chip->apply("Back home", false, false);
            return chip;
        },
        [](QWidget* parent) { return new kit::ModeButton(parent, QStringLiteral("mode-live"), "2", "Live"); },
    };
    for (const auto& make : makes) {
        QWidget window;
        window.resize(200, 60);
        QPushButton* button = make(&window);
        button->setGeometry(10, 10, 120, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        bool clicked = false;
        QObject::connect(button, &QPushButton::clicked, [&] { clicked = true; });
        PaintCount count;
        button->installEventFilter(&count);

        QTest::mousePress(button, Qt::LeftButton);
        EXPECT_EQ(count.paints, 0) << button->objectName().toStdString();
        EXPECT_TRUE(button->isDown());
        EXPECT_TRUE(button->updatesEnabled());
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_TRUE(clicked);
        QApplication::processEvents();
        EXPECT_GE(count.paints, 1);
    }
}

}  // namespace
}  // namespace lw
