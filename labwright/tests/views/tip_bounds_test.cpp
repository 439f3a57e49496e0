// Every tooltip in the window goes through one bounded step: given a text of 60 KB, each
// widget that shows a tooltip (chips, pills, eliding labels, segment labels, pane buttons,
// history chips) shows one that fits its screen, its last row telling what was left out.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>

#include <string>

#include "theme_restore.hpp"
#include "scene_fixture.hpp"
#include "views/kit/chip_button.hpp"
#include "views/kit/text_label.hpp"
#include "views/kit/tone_pill.hpp"
#include "views/overlay/pane_inputs.hpp"
#include "views/window.hpp"

namespace lw {
namespace {

// The size Qt's tip label gives a tooltip: plain rows, or the escaped form of markup.
QSizeF tip_size(const QString& tip) {
    QTextDocument doc;
    doc.setDefaultFont(QToolTip::font());
    doc.setDocumentMargin(0);
    if (Qt::mightBeRichText(tip)) doc.setHtml(tip);
    else doc.setPlainText(tip);
    return doc.size();
}

class TipBounds : public testing::Test {
protected:
    test::ThemeRestore theme;
    void SetUp() override { install_window_services(); }
    void TearDown() override {
        QToolTip::hideText();
        for (Window* open : Window::open_windows()) open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(TipBounds, EveryWidgetsTooltipOfA60KBTextFitsTheScreen) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string words, spaces = "op";
    while (words.size() < 60000) words += "word ";
    while (spaces.size() < 60000) spaces += "\xe2\x80\x8b";  // U+200B, which has no width
    const Case cases[] = {{"words", words}, {"zero-width spaces", spaces}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wb = build_workbench(false, [](std::string_view) { return std::optional<std::string>(); });
        auto* w = new Window(wb);
        w->resize(800, 600);
        w->show();
        w->render_now();
        QApplication::processEvents();
        const Shown huge = display_value(c.text);
        // Each kind of widget that shows a tip is given the text as its own.
        int given = 0;
        for (kit::Chip* chip : w->findChildren<kit::Chip*>()) {
            chip->apply(huge, false, false);
            ++given;
        }
        for (kit::TonePill* pill : w->findChildren<kit::TonePill*>()) {
            pill->apply(huge, PillTone::Neutral);
            ++given;
        }
        for (kit::TextLabel* label : w->findChildren<kit::TextLabel*>()) {
            if (!label->property("elide").toBool()) continue;
            label->apply(huge, Slot::Text);
            ++given;
        }
        for (SegmentLabel* label : w->findChildren<SegmentLabel*>()) {
            label->apply(huge, Slot::Text, 14);
            ++given;
        }
        for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
            if (!button->property("elide").toBool() || qobject_cast<kit::Chip*>(button)) continue;
            button->setText(kit::qstr(huge));
            ++given;
        }
        ASSERT_GT(given, 0);
        for (QWidget* widget : w->findChildren<QWidget*>()) widget->repaint();
        QApplication::processEvents();
        const QRect screen = w->screen()->availableGeometry();
        int tips = 0;
        for (QWidget* widget : w->findChildren<QWidget*>()) {
            QHelpEvent hover(QEvent::ToolTip, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
            QApplication::sendEvent(widget, &hover);
            const QString tip = widget->toolTip();
            if (tip.isEmpty()) continue;
            ++tips;
            SCOPED_TRACE(widget->objectName().toStdString() + " " + widget->metaObject()->className());
            const QSizeF size = tip_size(tip);
            EXPECT_LE(size.width(), screen.width()) << tip.size() << " units";
            EXPECT_LE(size.height(), screen.height()) << tip.size() << " units";
            if (tip.startsWith(kit::qstr(huge).left(2))) {
                EXPECT_TRUE(tip.contains(QStringLiteral("more characters not shown"))) << tip.left(80).toStdString();
            }
        }
        EXPECT_GT(tips, 3);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace lw
