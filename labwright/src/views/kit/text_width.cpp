#include "views/kit/text_width.hpp"

#include <QFontMetricsF>

namespace lw::kit {

bool TextWidth::same(const QFont& font, const QString& text) {
    if (text_ == text && font_ == font) return true;
    text_ = text;
    font_ = font;
    advance_ = -1;
    exact_ = -1;
    return false;
}

int TextWidth::advance(const QFont& font, const QString& text) {
    if (!same(font, text) || advance_ < 0) advance_ = QFontMetrics(font).horizontalAdvance(text);
    return advance_;
}

qreal TextWidth::exact(const QFont& font, const QString& text) {
    if (!same(font, text) || exact_ < 0) exact_ = QFontMetricsF(font).horizontalAdvance(text);
    return exact_;
}

QString cut_right(const QFontMetrics& metrics, const QString& text, qreal whole, int width) {
    // elidedText gives back a text whose whole width fits as it is. U+009C separates the
    // variants of a text, which elidedText chooses among: those it measures itself.
    if (whole <= width && !text.contains(QChar(0x9c))) return text;
    return close_cut_isolates(metrics.elidedText(text, Qt::ElideRight, width));
}

QString close_cut_isolates(QString cut) {
    int open = 0;
    for (const QChar c : std::as_const(cut)) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) ++open;
        else if (c.unicode() == 0x2069 && open > 0) --open;
    }
    if (open == 0) return cut;
    const QString pops(open, QChar(0x2069));
    const QString ellipsis = QStringLiteral("…");
    if (cut.endsWith(ellipsis)) cut.insert(cut.size() - ellipsis.size(), pops);
    else cut += pops;
    return cut;
}

}  // namespace lw::kit
