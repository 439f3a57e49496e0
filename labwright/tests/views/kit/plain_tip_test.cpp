// A cut text's tooltip shows the text as it is, markup included: Qt draws a tooltip that looks
// like markup as rich text, so a service text such as "<img src=…>" or "<b>…</b>" would be
// drawn as an image or bold, its tags gone.
#include <QApplication>
#include <QHBoxLayout>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

#include "views/kit/kit.hpp"

namespace lw {
namespace {

// The text a tooltip shows, read as Qt's tooltip reads it.
QString as_drawn(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(PlainTips, ACutTextsTooltipShowsItsMarkupAsText) {
    const std::string texts[] = {"<img src=\"/tmp/x.png\"> planner refused the corridor approach",
                                 "<b>failed</b> · gate exit 3 · see the retained diagnostic",
                                 "plain refusal without any markup in it at all, long enough to cut"};
    for (const std::string& text : texts) {
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        auto* label = new kit::TextLabel(&row, QStringLiteral("label"), true);
        auto* pill = new kit::TonePill(&row, QStringLiteral("pill"));
        auto* chip = new kit::Chip(&row, QStringLiteral("chip"));
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(pill), static_cast<QWidget*>(chip)}) {
            w->setMaximumWidth(60);
            layout->addWidget(w);
        }
        label->apply(display_text(text), Slot::Text);
        pill->apply(display_text(text), PillTone::Neutral);
        chip->apply(display_text(text), false, false);
        row.resize(240, 40);
        row.show();
        settle();
        const QString whole = QString::fromStdString(text);
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(pill), static_cast<QWidget*>(chip)}) {
            ASSERT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString() << " was not cut: " << text;
            EXPECT_EQ(as_drawn(w->toolTip()), whole) << w->objectName().toStdString();
        }
    }
}

}  // namespace
}  // namespace lw
