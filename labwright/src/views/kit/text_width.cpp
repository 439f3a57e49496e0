#include "views/kit/text_width.hpp"

#include <QFontMetricsF>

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

constexpr char16_t marker_open = 0x27E8, marker_close = 0x27E9;
// A marker's name, between its brackets, takes at most 13 bytes ("U+10FFFF"), as the display
// step's marker_length reads it.
constexpr qsizetype marker_name_bytes = 13;

// Where a cut after `kept` units of `text` has to fall instead so that no marker is split: the
// start of the marker it lies inside, else `kept`.
qsizetype whole_marker_cut(const QString& text, qsizetype kept) {
    const qsizetype from = std::max<qsizetype>(0, kept - marker_name_bytes - 1);
    for (qsizetype open = kept - 1; open >= from; --open) {
        const char16_t u = text[open].unicode();
        if (u == marker_close) return kept;
        if (u != marker_open) continue;
        const qsizetype close = text.indexOf(QChar(marker_close), kept);
        if (close < 0) return kept;
        const qsizetype name = text.mid(open + 1, close - open - 1).toUtf8().size();
        return name <= marker_name_bytes ? open : kept;
    }
    return kept;
}

}  // namespace

QString cut_right(const QFontMetrics& metrics, const QString& text, qreal whole, int width) {
    // elidedText gives back a text whose whole width fits as it is. U+009C separates the
    // variants of a text, which elidedText chooses among: those it measures itself.
    if (whole <= width && !text.contains(QChar(0x9c))) return text;
    QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    const QString ellipsis = QStringLiteral("…");
    // In a right-to-left isolate elidedText leaves the isolate's pops after its "…".
    qsizetype end = cut.size();
    while (end > 0 && cut[end - 1].unicode() == 0x2069) --end;
    const QStringView head = QStringView(cut).first(end);
    if (head.endsWith(ellipsis) && text.startsWith(head.chopped(ellipsis.size()))) {
        const qsizetype kept = head.size() - ellipsis.size();
        const qsizetype at = whole_marker_cut(text, kept);
        if (at != kept) cut = text.left(at) + ellipsis + cut.sliced(end);
    }
    return close_cut_isolates(std::move(cut));
}

QString cut_right(const QFontMetrics& metrics, const QString& text, int width) {
    return cut_right(metrics, text, QFontMetricsF(metrics).horizontalAdvance(text), width);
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
