#include "views/kit/text_width.hpp"

#include <QFontMetricsF>

#include "protocol/display_text.hpp"

#include <algorithm>
#include <utility>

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

namespace {

// The head of `text` that elidedText kept (`kept` characters), moved back to where the display
// step cuts (word_cut) and closed as it closes (close_cut), no wider than `width`: a letter
// cut inside a word may join differently and paint wider, and then a character more goes.
QString whole_head_cut(const QFontMetrics& metrics, const QString& text, qsizetype kept, int width) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    std::size_t at = word_cut(bytes, static_cast<std::size_t>(text.first(kept).toUtf8().size()));
    while (true) {
        const std::string cut = close_cut(bytes, at);
        QString shown = QString::fromUtf8(cut.data(), static_cast<qsizetype>(cut.size()));
        if (at == 0 || metrics.horizontalAdvance(shown) <= width) return shown;
        at = word_cut(bytes, at - 1);
    }
}

}  // namespace

QString cut_right(const QFontMetrics& metrics, const QString& text, qreal whole, int width) {
    // elidedText gives back a text whose whole width fits as it is. U+009C separates the
    // variants of a text, which elidedText chooses among: those it measures itself.
    if (whole <= width && !text.contains(QChar(0x9c))) return text;
    const QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    const QString ellipsis = QStringLiteral("…");
    // elidedText leaves the isolate marks it passes after its "…" (the pops of a right-to-left
    // isolate, an isolate it cut as it opened).
    qsizetype end = cut.size();
    while (end > 0 && cut[end - 1].unicode() >= 0x2066 && cut[end - 1].unicode() <= 0x2069) --end;
    const QStringView head = QStringView(cut).first(end);
    if (head.endsWith(ellipsis)) {
        // Before "…" it joins a cut Arabic letter to nothing (U+200D), which the text never held.
        QStringView kept = head.chopped(ellipsis.size());
        if (kept.endsWith(QChar(0x200d))) kept.chop(1);
        if (text.startsWith(kept)) return whole_head_cut(metrics, text, kept.size(), width);
    }
    return close_cut_isolates(cut);
}

QString cut_right(const QFontMetrics& metrics, const QString& text, int width) {
    return cut_right(metrics, text, QFontMetricsF(metrics).horizontalAdvance(text), width);
}

QString cut_keeping_end(const QFontMetrics& metrics, const QString& text, qreal whole, const QString& end, int width) {
    if (whole <= width || end.isEmpty() || text.size() <= end.size() || !text.endsWith(end)) return cut_right(metrics, text, whole, width);
    const QString head = text.first(text.size() - end.size());
    const QString shown_head = cut_right(metrics, head, width - metrics.horizontalAdvance(end));
    // No letter of the head left beside the end: the whole text is cut at the right instead.
    if (shown_head.isEmpty() || shown_head == QStringLiteral("…")) return cut_right(metrics, text, whole, width);
    return shown_head + end;
}

QString close_cut_isolates(QString cut) {
    const QString ellipsis = QStringLiteral("…");
    if (!cut.endsWith(ellipsis)) {
        int open = 0;
        for (const QChar c : std::as_const(cut)) {
            if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) ++open;
            else if (c.unicode() == 0x2069 && open > 0) --open;
        }
        return open == 0 ? cut : cut + QString(open, QChar(0x2069));
    }
    const QByteArray head = cut.chopped(ellipsis.size()).toUtf8();
    const std::string closed = close_cut(std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
    return QString::fromUtf8(closed.data(), static_cast<qsizetype>(closed.size()));
}

}  // namespace lw::kit
