// The kit's text measures against Qt's own: the shortcut for a text that fits cuts nothing
// elidedText would cut, and a label that keeps its measures answers what a plain QLabel in
// the same state answers, whatever changed since it last measured.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "views/kit/kit.hpp"

namespace lw {
namespace {

QFont font_of(int pixel_size, int weight) {
    QFont font;
    font.setPixelSize(pixel_size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// A text that fits comes back as elidedText gives it; a cut keeps no more than elidedText's,
// moved back to a word's end.
TEST(CutRight, FitsAsElidedTextAndKeepsNoMoreThanItAtEveryWidth) {
    const QString texts[] = {
        QString(),
        QStringLiteral("x"),
        QStringLiteral("Scene inspector"),
        QStringLiteral("unopened / no run selected"),
        QString::fromUtf8("נתיב הזרוע השמאלית"),
        QString::fromUtf8("ذراع يسار · arm-left 12"),
        QString::fromUtf8("wide ＷＩＤＥ 😀 text"),
        QStringLiteral("short") + QChar(0x9c) + QStringLiteral("a much longer variant of it"),
    };
    for (const QFont& font : {font_of(12, 400), font_of(14, 600), font_of(20, 700)}) {
        const QFontMetrics metrics(font);
        for (const QString& text : texts) {
            const qreal whole = QFontMetricsF(font).horizontalAdvance(text);
            const int at = static_cast<int>(std::floor(whole));
            for (const int width : {0, 3, at - 8, at - 1, at, at + 1, at + 30}) {
                SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width) + " px, " + std::to_string(font.pixelSize()) +
                             " px font");
                const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
                const QString cut = kit::cut_right(metrics, text, whole, width);
                if (!elided.endsWith(QStringLiteral("…"))) {
                    EXPECT_EQ(cut, elided);
                    continue;
                }
                ASSERT_TRUE(cut.endsWith(QStringLiteral("…"))) << cut.toStdString();
                EXPECT_TRUE(elided.startsWith(cut.chopped(1))) << cut.toStdString() << " / " << elided.toStdString();
            }
        }
    }
}

TEST(TextWidth, AnswersForTheTextAndFontAskedAbout) {
    kit::TextWidth width;
    const QString a = QStringLiteral("Replay"), b = QStringLiteral("Compare runs");
    const QFont small = font_of(12, 400), bold = font_of(14, 700);
    for (const auto& [text, font] : std::vector<std::pair<QString, QFont>>{{a, small}, {b, small}, {b, bold}, {a, small}}) {
        EXPECT_EQ(width.advance(font, text), QFontMetrics(font).horizontalAdvance(text));
        EXPECT_EQ(width.exact(font, text), QFontMetricsF(font).horizontalAdvance(text));
    }
}

// The label's answers after each step, against a QLabel that went through the same steps.
TEST(TextLabelMeasures, FollowEveryChangeAPlainLabelFollows) {
    kit::TextLabel label(nullptr, QStringLiteral("measured"));
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setTextInteractionFlags(Qt::NoTextInteraction);
    const QString words = QStringLiteral("The runner records inside its container and hands the recording over");
    const std::vector<std::pair<const char*, std::function<void(QLabel&)>>> steps = {
        {"text", [](QLabel& l) { l.setText(QStringLiteral("Scene inspector")); }},
        {"same text again", [](QLabel& l) { l.setText(QStringLiteral("Scene inspector")); }},
        {"font", [](QLabel& l) { l.setFont(font_of(18, 600)); }},
        {"longer text", [&](QLabel& l) { l.setText(words); }},
        {"word wrap", [](QLabel& l) { l.setWordWrap(true); }},
        {"maximum width", [](QLabel& l) { l.setMaximumWidth(300); }},
        {"margins", [](QLabel& l) { l.setContentsMargins(8, 12, 8, 4); }},
        {"indent", [](QLabel& l) { l.setIndent(10); }},
        {"margin", [](QLabel& l) { l.setMargin(3); }},
        {"frame", [](QLabel& l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); l.setLineWidth(2); }},
        {"alignment", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
        {"minimum width", [](QLabel& l) { l.setMinimumWidth(420); }},
        {"direction", [](QLabel& l) { l.setLayoutDirection(Qt::RightToLeft); }},
        {"no wrap", [](QLabel& l) { l.setWordWrap(false); }},
        {"right-to-left text", [](QLabel& l) { l.setText(QString::fromUtf8("נתיב הזרוע השמאלית")); }},
        {"font back", [](QLabel& l) { l.setFont(font_of(12, 400)); }},
    };
    for (const auto& [what, step] : steps) {
        step(label);
        step(plain);
        EXPECT_EQ(label.sizeHint(), plain.sizeHint()) << what;
        // A wrapping label breaks a word wider than its line where QLabel lets it run past:
        // it asks for no more than its longest word, and is taller where a word is broken.
        const bool wraps = plain.wordWrap();
        const QSize least = label.minimumSizeHint();
        if (wraps) {
            EXPECT_LE(least.width(), plain.minimumSizeHint().width()) << what;
            EXPECT_EQ(least.height(), plain.minimumSizeHint().height()) << what;
        } else {
            EXPECT_EQ(least, plain.minimumSizeHint()) << what;
        }
        for (const int width : {40, 160, 300, 160, 900, 41}) {
            if (wraps && width < plain.minimumSizeHint().width()) {
                EXPECT_GT(label.heightForWidth(width), plain.heightForWidth(width)) << what << " at " << width;
                continue;
            }
            EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width)) << what << " at " << width;
        }
    }
}

// A label that does not wrap is measured once for all its hints: each set-up, in a fresh
// label, against a fresh QLabel. Right, centred, justified and right-to-left placements,
// indents, frames, margins and texts of several lines are the ones that could tell apart.
TEST(TextLabelMeasures, OneLineLabelsAnswerAsAPlainLabel) {
    const QString rtl = QString::fromUtf8("נתיב הזרוע השמאלית");
    const std::vector<std::pair<const char*, std::function<void(QLabel&)>>> setups = {
        {"plain", [](QLabel&) {}},
        {"bold large", [](QLabel& l) { l.setFont(font_of(20, 700)); }},
        {"two lines", [](QLabel& l) { l.setText(QStringLiteral("first line\nand a longer second line")); }},
        {"tab", [](QLabel& l) { l.setText(QStringLiteral("key\tvalue")); }},
        {"centred", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }},
        {"right", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"justified", [](QLabel& l) { l.setAlignment(Qt::AlignJustify); }},
        {"bottom", [](QLabel& l) { l.setAlignment(Qt::AlignLeft | Qt::AlignBottom); }},
        {"top with indent", [](QLabel& l) { l.setAlignment(Qt::AlignLeft | Qt::AlignTop); l.setIndent(7); }},
        {"indent", [](QLabel& l) { l.setIndent(10); }},
        {"frame, no indent", [](QLabel& l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); l.setLineWidth(2); }},
        {"frame and margin", [](QLabel& l) { l.setFrameStyle(QFrame::Panel | QFrame::Sunken); l.setMargin(4); }},
        {"margin", [](QLabel& l) { l.setMargin(3); }},
        {"contents margins", [](QLabel& l) { l.setContentsMargins(8, 12, 5, 4); }},
        {"minimum size", [](QLabel& l) { l.setMinimumSize(420, 40); }},
        {"right-to-left text", [&](QLabel& l) { l.setText(rtl); }},
        {"right-to-left text kept left", [&](QLabel& l) { l.setText(rtl); l.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); }},
        {"right-to-left layout", [](QLabel& l) { l.setLayoutDirection(Qt::RightToLeft); }},
        {"empty", [](QLabel& l) { l.setText(QString()); }},
    };
    for (const auto& [what, setup] : setups) {
        kit::TextLabel label(nullptr, QStringLiteral("measured"));
        QLabel plain;
        plain.setTextFormat(Qt::PlainText);
        plain.setTextInteractionFlags(Qt::NoTextInteraction);
        for (QLabel* l : {static_cast<QLabel*>(&label), &plain}) {
            l->setFont(font_of(14, 400));
            l->setText(QStringLiteral("Scene inspector: 12 bodies"));
            setup(*l);
        }
        EXPECT_EQ(label.sizeHint(), plain.sizeHint()) << what;
        EXPECT_EQ(label.minimumSizeHint(), plain.minimumSizeHint()) << what;
    }
}

// The items of the menu a right click on `label` opens, after choosing its first one; none
// where the label opens no menu of its own.
QStringList menu_of(QWidget& label) {
    QStringList items;
    QTimer::singleShot(0, [&items] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions()) items.push_back(action->text());
        if (!menu->actions().isEmpty()) menu->actions().front()->trigger();
        menu->close();
    });
    QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(4, 4), label.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&label, &right_click);
    QApplication::processEvents();
    return items;
}

// A wrapping label lays out the head of a text past wrap_characters, in every kind of long text,
// and counts the rest on a last row; its tooltip holds the text as the screen holds it and its
// context menu copies the whole; a shorter text is whole again, its tooltip and menu gone.
TEST(TextLabelMeasures, AWrappingLabelLaysOutOnlyTheHeadOfAVeryLongText) {
    const std::string combining = "e" + [] {
        std::string marks;
        for (int k = 0; k < 30000; ++k) marks += "\xCC\x81";
        return marks;
    }();
    for (const std::string& text : {std::string(60000, 'x'), combining, std::string(20000, ' ') + "end"}) {
        kit::TextLabel label(nullptr, QStringLiteral("note"));
        label.setWordWrap(true);
        label.apply(display_text(text), Slot::Text);
        EXPECT_LT(static_cast<std::size_t>(label.text().size()), kit::wrap_characters + 64);
        EXPECT_TRUE(label.text().endsWith(QStringLiteral(" not shown")));
        EXPECT_FALSE(label.toolTip().isEmpty());
        // The whole text, past what the tooltip holds too, is copied from the label's menu.
        const QString whole = QString::fromStdString(screen_text(display_text(text).str(), TextShape::Paragraph));
        QGuiApplication::clipboard()->clear();
        EXPECT_EQ(menu_of(label), QStringList{QStringLiteral("Copy whole text")});
        EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);
        label.apply("short", Slot::Text);
        EXPECT_EQ(label.text(), QStringLiteral("short"));
        EXPECT_TRUE(label.toolTip().isEmpty());
        EXPECT_EQ(menu_of(label), QStringList{}) << "a text laid out whole has no menu of its own";
    }
}

}  // namespace
}  // namespace lw
