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
#include "views/kit/text_label.hpp"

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

// A wrapping label breaks between words and keeps a number with its unit: at a width that holds
// "from T+0.40" but not " s", the first line holds "from" alone and the second "T+0.40 s" (its
// ink ends before "T+0.40" would start on the first line). Words that fit are never broken.
TEST(TextLabelPaint, AWrapKeepsANumberWithItsUnitAndWordsWhole) {
    struct Case {
        const char* text;
        const char* fits;       // the text's head that the width holds, with a pixel to spare
        const char* first_line; // what the first line then shows
    };
    const Case cases[] = {
        {"from T+0.40 s", "from T+0.40", "from"},
        {"/scan 240 messages", "/scan 240 messa", "/scan 240"},
        {"after 12 ms", "after 12 m", "after"},
        {"A 30 msgs", "A 30 msg", "A"},
        {"had 180 points", "had 180 point", "had"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        kit::TextLabel label(nullptr, QStringLiteral("wrap"));
        label.setWordWrap(true);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label.apply(display_text(c.text), Slot::Text, 14);
        const QFontMetrics metrics(label.font());
        const int width = metrics.horizontalAdvance(QString::fromUtf8(c.fits)) + 1;
        label.resize(width, label.heightForWidth(width));
        EXPECT_GE(label.heightForWidth(width), 2 * metrics.lineSpacing()) << "two lines";
        EXPECT_LT(label.heightForWidth(width), 3 * metrics.lineSpacing()) << "two lines";
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        label.render(&image);
        const QRgb background = image.pixel(image.width() - 1, 0);
        int right = -1;
        for (int y = 0; y < metrics.lineSpacing(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background) right = std::max(right, x);
        EXPECT_LE(right, metrics.horizontalAdvance(QString::fromUtf8(c.first_line)) + 1) << "the first line holds more";
        EXPECT_GT(right, 0);
    }
}

// A number and its unit wider together than the line still part at their space, and each word
// that fits stays whole.
TEST(TextLabelPaint, ANumberAndUnitWiderThanTheLinePartAtTheirSpace) {
    const char* texts[] = {"240 messages", "30 msgs", "180 points"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        kit::TextLabel label(nullptr, QStringLiteral("wrap"));
        label.setWordWrap(true);
        label.apply(display_text(text), Slot::Text, 14);
        const QString whole = QString::fromUtf8(text);
        const QString unit = whole.sliced(whole.indexOf(QLatin1Char(' ')) + 1);
        const int width = label.fontMetrics().horizontalAdvance(unit) + 2;
        QStringList lines = label.wrapped_lines(width);
        for (QString& line : lines) line = line.trimmed();
        EXPECT_EQ(lines, QStringList({whole.first(whole.indexOf(QLatin1Char(' '))), unit}));
    }
}

// A word wider than its line breaks between its characters, never inside a marker: each marker
// of the text is whole on one line, at every width that holds the widest marker; a marker wider
// than its line shows cut with "…" whole, and no line is wider than the line.
TEST(TextLabelPaint, AWrapNeverSplitsAMarker) {
    const char* texts[] = {"mapI[\u27e8U+2066\u27e9LRI\u27e8U+2069\u27e9]",
                           "\u27e8U+202E\u27e9\u27e8U+202E\u27e9\u27e8U+202E\u27e9\u27e8U+202E\u27e9"};
    for (const char* text : texts) {
        kit::TextLabel label(nullptr, QStringLiteral("wrap"));
        label.setWordWrap(true);
        label.apply(display_text(text), Slot::Text, 14);
        const int marker = label.fontMetrics().horizontalAdvance(QString::fromUtf8("\u27e8U+2066\u27e9")) + 1;
        for (int width = marker; width < marker + 60; width += 7) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(width));
            const QStringList lines = label.wrapped_lines(width);
            EXPECT_GE(lines.size(), 2);
            EXPECT_EQ(lines.join(QString()), label.text());
            for (const QString& line : lines)
                EXPECT_EQ(line.count(QChar(0x27e8)), line.count(QChar(0x27e9))) << line.toStdString();
        }
        for (const int width : {marker / 3, marker / 2, marker - 2}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(width));
            const QStringList lines = label.wrapped_lines(width);
            EXPECT_TRUE(lines.join(QString()).contains(QStringLiteral("…")));
            for (const QString& line : lines) {
                EXPECT_EQ(line.count(QChar(0x27e8)), line.count(QChar(0x27e9))) << line.toStdString();
                EXPECT_LE(label.fontMetrics().horizontalAdvance(line), width) << line.toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace lw
