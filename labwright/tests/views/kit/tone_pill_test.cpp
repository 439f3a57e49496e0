// A pill reads whole wherever its row has room for it: its width comes from its whole text's
// unrounded width, so a text that grows on screen, or a pill that was cut while its row had no
// room, shows whole once there is room, never cut by the fraction of a pixel.
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "views/kit/kit.hpp"

namespace lw {
namespace {

// Texts the window's pills show, some of which had a width a fraction over a whole pixel.
constexpr Words pill_texts[] = {"! NO MAP POSE",        "SCENE UNAVAILABLE",     "● LIVE · SIM",
                                      "REPLAY PAUSED",        "PLAYING",               "STALE · last update 12 s ago",
                                      "RECORDING ENDED",      "SIM ONLY · HARDWARE OFF", "TOP · 2D",
                                      "3D · later",           "NOT CONNECTED",         "PREPARING"};

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

std::string faults_of(const kit::TonePill& pill) {
    std::string out;
    if (pill.text() != pill.full_text()) out += " shows \"" + pill.text().toStdString() + "\"";
    if (!pill.toolTip().isEmpty()) out += " has a tooltip";
    const qreal whole = QFontMetricsF(pill.font()).horizontalAdvance(pill.full_text());
    if (pill.contentsRect().width() < whole) out += " is narrower than its text";
    return out;
}

TEST(TonePill, ATextThatGrowsOnScreenIsWhole) {
    for (const PillTone tone : {PillTone::Warning, PillTone::Accent, PillTone::Success, PillTone::Neutral}) {
        for (const Words text : pill_texts) {
            QWidget row;
            auto* layout = new QHBoxLayout(&row);
            auto* pill = new kit::TonePill(&row, QStringLiteral("pill"));
            layout->addWidget(pill);
            layout->addStretch(1);
            pill->apply("OK", tone);
            row.resize(640, 40);
            row.show();
            settle();
            pill->apply(text, tone);
            settle();
            const std::string faults = faults_of(*pill);
            EXPECT_TRUE(faults.empty()) << text.view() << faults;
        }
    }
}

TEST(TonePill, ACutPillGrowsBackWholeWhenItsRowHasRoom) {
    for (const Words text : pill_texts) {
        QWidget row;
        auto* pill = new kit::TonePill(&row, QStringLiteral("pill"));
        pill->apply(text, PillTone::Warning);
        row.resize(640, 40);
        row.show();
        settle();
        // Squeezed by its row, then given the width it asks for.
        pill->resize(pill->sizeHint().width() / 2, pill->sizeHint().height());
        ASSERT_NE(pill->text(), pill->full_text()) << text.view();
        pill->resize(pill->sizeHint());
        const std::string faults = faults_of(*pill);
        EXPECT_TRUE(faults.empty()) << text.view() << faults;
    }
}

}  // namespace
}  // namespace lw
