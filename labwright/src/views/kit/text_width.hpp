// A text's width measured once, and the right-hand cut with "…" that uses it.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace lw::kit {

// One text's width in one font, shaped once: asked again for the same text and font it
// answers from memory (a render, a layout pass and a paint each ask for it).
class TextWidth {
public:
    // QFontMetrics::horizontalAdvance of `text` in `font`.
    int advance(const QFont& font, const QString& text);
    // The same width unrounded (QFontMetricsF).
    qreal exact(const QFont& font, const QString& text);

private:
    bool same(const QFont& font, const QString& text);
    QString text_;
    QFont font_;
    int advance_ = -1;
    qreal exact_ = -1;
};

// A text that QFontMetrics::elidedText cut, with each isolate it left open closed after its
// "…", which stays inside the value it cuts (close_cut): a cut moves nothing after it and opens
// no marker for an unpaired isolate.
QString close_cut_isolates(QString cut);

// The one cut of the widgets: `text` cut with "…" at the right to `width`, where
// QFontMetrics::elidedText cuts it, moved back to the end of a whole word, or inside the word that
// starts a value, keeping its head, never inside a marker ("⟨U+001B⟩") or a quantity ("0.40",
// "1e+308") (word_cut), no wider than `width`, the "…" inside the isolates it cuts, at the cut
// value's own end in its own direction, and those closed after it; a text whose whole width
// (`whole`, its TextWidth::exact) fits comes back as it is, unshaped.
QString cut_right(const QFontMetrics& metrics, const QString& text, qreal whole, int width);
// The same, measuring the whole width itself.
QString cut_right(const QFontMetrics& metrics, const QString& text, int width);
// The same, keeping `end` (a seed, " · 11") whole after the cut head ("B · Frozen… · 11") while
// a letter of the head stays beside it; without one, or without that end, cut_right.
QString cut_keeping_end(const QFontMetrics& metrics, const QString& text, qreal whole, const QString& end, int width);

}  // namespace lw::kit
