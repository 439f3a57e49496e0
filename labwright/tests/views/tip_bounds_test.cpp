// Every tooltip in the window goes through one bounded step: given a text of 60 KB, each
// widget that shows a tooltip (chips, pills, eliding labels, segment labels, pane buttons,
// history chips, chip lists), on the home screen, in every pane and overlay, shows one that fits
// its screen, its last row telling what was left out.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <string>
#include <vector>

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

// Gives each kind of widget that shows a tip the text as its own: every one of the window's
// widgets, or only those in view. How many were given.
int give_text(QWidget* root, const Shown& huge, bool in_view_only) {
    const auto given_here = [&](QWidget* widget) { return !in_view_only || widget->isVisibleTo(root); };
    int given = 0;
    for (kit::Chip* chip : root->findChildren<kit::Chip*>()) {
        if (!given_here(chip)) continue;
        chip->apply(huge, false, false);
        ++given;
    }
    for (kit::TonePill* pill : root->findChildren<kit::TonePill*>()) {
        if (!given_here(pill)) continue;
        pill->apply(huge, PillTone::Neutral);
        ++given;
    }
    for (kit::TextLabel* label : root->findChildren<kit::TextLabel*>()) {
        if (!label->property("elide").toBool() || !given_here(label)) continue;
        label->apply(huge, Slot::Text);
        ++given;
    }
    for (SegmentLabel* label : root->findChildren<SegmentLabel*>()) {
        if (!given_here(label)) continue;
        label->apply(huge, Slot::Text, 14);
        ++given;
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->property("elide").toBool() || qobject_cast<kit::Chip*>(button) || !given_here(button)) continue;
        button->setText(kit::qstr(huge));
        ++given;
    }
    return given;
}

// Hovers every widget of the window and checks the tooltip it then carries, or shows itself
// (a chip list shows one per chip): it fits the screen, says what it left out, and came through
// the one bounded step. How many tooltips there were.
int check_tips(Window* w, const Shown& huge) {
    for (QWidget* widget : w->findChildren<QWidget*>()) widget->repaint();
    QApplication::processEvents();
    const QRect screen = w->screen()->availableGeometry();
    int tips = 0;
    // A hover may let a page drop a widget it no longer shows.
    std::vector<QPointer<QWidget>> widgets;
    for (QWidget* widget : w->findChildren<QWidget*>()) widgets.emplace_back(widget);
    for (QWidget* widget : widgets) {
        if (!widget) continue;
        QToolTip::hideText();
        QHelpEvent hover(QEvent::ToolTip, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
        QApplication::sendEvent(widget, &hover);
        const QString own = widget->toolTip();
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        for (const QString& tip : {own, shown}) {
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
        // A tooltip of the widget's own is set only by the bounded step, which keeps its source.
        if (!own.isEmpty()) {
            EXPECT_TRUE(widget->property("lw-tip-source").isValid())
                << widget->objectName().toStdString() << " " << widget->metaObject()->className() << " set its own tooltip";
        }
    }
    QToolTip::hideText();
    return tips;
}

// The home screen, each overlay pane, the palette, the runs sheet and the header's "⋯" menu are
// opened in turn, and every widget of each is given a text of 60 KB.
TEST_F(TipBounds, EveryWidgetsTooltipOfA60KBTextFitsTheScreen) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string words, spaces = "op";
    while (words.size() < 60000) words += "word ";
    while (spaces.size() < 60000) spaces += "\xe2\x80\x8b";  // U+200B, which has no width
    const Case cases[] = {{"words", words}, {"zero-width spaces", spaces}};
    struct Place {
        std::string name;
        Pane pane = Pane::Home;
        HomeOverlay overlay = HomeOverlay::None;
        bool menu = false;
    };
    std::vector<Place> places{{"home"}};
    for (const PaneRow& row : pane_rows)
        if (row.value != Pane::Home) places.push_back({std::string(pane_title(row.value)), row.value});
    places.push_back({"palette", Pane::Home, HomeOverlay::Palette});
    places.push_back({"runs sheet", Pane::Home, HomeOverlay::RunsSheet});
    places.push_back({"header menu", Pane::Home, HomeOverlay::None, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shown huge = display_value(c.text);
        auto wb = build_workbench(false, [](std::string_view) { return std::optional<std::string>(); });
        auto* w = new Window(wb);
        w->resize(800, 600);
        w->show();
        w->render_now();
        for (const Place& place : places) {
            // Text without width is bounded by the same step wherever it is shown: it is tried on
            // every widget of the home screen, shown or not.
            if (c.text == spaces && place.name != "home") continue;
            SCOPED_TRACE(place.name);
            if (w->workbench().panes.palette_open()) w->dismiss_palette();
            w->workbench().panes.overlay = HomeOverlay::None;
            show_pane(w->workbench().panes, place.pane);
            w->render_now();
            if (place.overlay == HomeOverlay::Palette) {
                QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("palette-open")), Qt::LeftButton);
                ASSERT_TRUE(QTest::qWaitFor([&] { return w->workbench().panes.palette_open(); }, 2000));
            } else {
                w->workbench().panes.overlay = place.overlay;
            }
            w->render_now();
            QApplication::processEvents();
            if (place.menu) {
                auto* more = w->findChild<QAbstractButton*>(QStringLiteral("home-header-more"));
                ASSERT_TRUE(more && more->isVisibleTo(w));
                QTest::mouseClick(more, Qt::LeftButton);
                QApplication::processEvents();
                QWidget* menu = w->findChild<QWidget*>(QStringLiteral("home-header-menu"));
                ASSERT_TRUE(menu && menu->isVisibleTo(w));
            }
            if (place.overlay == HomeOverlay::Palette) ASSERT_TRUE(w->workbench().panes.palette_open());
            else ASSERT_EQ(w->workbench().panes.overlay, place.overlay);
            ASSERT_EQ(w->workbench().panes.pane, place.pane);
            // At home every widget, shown or not; elsewhere those in view.
            ASSERT_GT(give_text(w, huge, place.name != "home"), 0);
            EXPECT_GT(check_tips(w, huge), place.name == "home" ? 3 : 0);
            if (place.menu) QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("home-header-more")), Qt::LeftButton);
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace lw
