// An eliding label paints its one line where Qt's own text drawing puts it, but on the baseline
// of its own font: a glyph from a fallback font with a taller line (CJK, from Noto Sans CJK beside
// DejaVu Sans) moves none of its other words.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include "views/kit/kit.hpp"

namespace lw {
namespace {

struct LabelSetup {
    const char* what;
    Qt::Alignment alignment;
    int pixel_size;
    int weight;
    int height;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

const LabelSetup setups[] = {
    {"left, 14 px in 27", Qt::AlignLeft | Qt::AlignVCenter, 14, 400, 27},
    {"left, 12 px in 20", Qt::AlignLeft | Qt::AlignVCenter, 12, 400, 20},
    {"left, bold 20 px in 31", Qt::AlignLeft | Qt::AlignVCenter, 20, 700, 31},
    {"top", Qt::AlignLeft | Qt::AlignTop, 14, 400, 27},
    {"bottom", Qt::AlignLeft | Qt::AlignBottom, 14, 400, 27},
    {"right", Qt::AlignRight | Qt::AlignVCenter, 14, 600, 27},
    {"centred", Qt::AlignCenter, 14, 400, 26},
    {"right-to-left layout", Qt::AlignLeft | Qt::AlignVCenter, 14, 400, 27, Qt::RightToLeft},
};

QFont font_of(const LabelSetup& setup) {
    QFont font;
    font.setPixelSize(setup.pixel_size);
    font.setWeight(static_cast<QFont::Weight>(setup.weight));
    return font;
}

// The grab of a widget of the set-up's font, alignment and direction.
QImage grab(QWidget& widget, const LabelSetup& setup) {
    widget.setFont(font_of(setup));
    widget.setLayoutDirection(setup.direction);
    widget.resize(420, setup.height);
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage painted(const LabelSetup& setup, const QString& text) {
    kit::TextLabel label(nullptr, QStringLiteral("painted"), true);
    label.setAlignment(setup.alignment);
    label.setText(text);
    return grab(label, setup);
}

// A widget that draws its line as Qt's style draws a label's text.
class QtDrawnLine : public QWidget {
public:
    QtDrawnLine(const QString& text, Qt::Alignment alignment) : text_(text), alignment_(alignment) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        style()->drawItemText(&painter, rect(), static_cast<int>(alignment_), palette(), true, text_, QPalette::WindowText);
    }

private:
    QString text_;
    Qt::Alignment alignment_;
};

TEST(TextLabelPaint, PutsALineOfOneFontWhereQtDrawsIt) {
    const QString texts[] = {
        QStringLiteral("Scene inspector: 12 bodies"),
        QString::fromUtf8("נתיב הזרוע השמאלית"),
        QString::fromUtf8("ذراع يسار · arm-left 12"),
    };
    for (const LabelSetup& setup : setups) {
        for (const QString& text : texts) {
            QtDrawnLine drawn(text, setup.alignment);
            EXPECT_TRUE(painted(setup, text) == grab(drawn, setup)) << setup.what << ": " << text.toStdString();
        }
    }
}

TEST(TextLabelPaint, WordsKeepTheirBaselineBesideATallerFallbackGlyph) {
    const QString words = QStringLiteral("Scene inspector: ");
    for (const LabelSetup& setup : setups) {
        if (setup.alignment != (Qt::AlignLeft | Qt::AlignVCenter) || setup.direction != Qt::LeftToRight) continue;
        const QImage beside_latin = painted(setup, words + QStringLiteral("abcd"));
        const QImage beside_cjk = painted(setup, words + QString::fromUtf8("日本"));
        // The words' cells, short of the last glyph's edge.
        const int width = QFontMetrics(font_of(setup)).horizontalAdvance(words.chopped(2));
        EXPECT_TRUE(beside_latin.copy(0, 0, width, setup.height) == beside_cjk.copy(0, 0, width, setup.height))
            << setup.what;
    }
}

}  // namespace
}  // namespace lw
