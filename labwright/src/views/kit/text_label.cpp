#include "views/kit/text_label.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "protocol/display_text.hpp"
#include "views/kit/text_bounds.hpp"
#include "views/kit/text_width.hpp"

namespace lw::kit {

TextLabel::TextLabel(QWidget* parent, const QString& id, bool elide) : QLabel(parent), elide_(elide) {
    setObjectName(id);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    if (elide_) {
        setWordWrap(false);
        // Its whole text when there is room; below that it shrinks to nothing, cut with "…".
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setProperty("elide", true);
    }
}

void TextLabel::apply(const Shown& text, Slot colour, int pixel_size, int weight) { apply_head(text, text, colour, pixel_size, weight); }

void TextLabel::apply_head(const Shown& text, const Shown& whole, Slot colour, int pixel_size, int weight) {
    if (elide_) {
        // Cut after the check: the check bounds a stack of marks, which makes a text longer.
        std::string shown = screen_text(text.str(), TextShape::Paragraph);
        const std::string head = cut_shown(shown, line_characters);
        const bool part = &whole != &text && whole != text;
        head_only_ = part || head.size() != shown.size();
        const QString value = qid(screen_text(head, TextShape::Paragraph));
        if (this->text() != value) setText(value);
        if (part) shown = screen_text(whole.str(), TextShape::Paragraph);
        if (shown != tip_source_) {
            tip_source_ = std::move(shown);
            tip_made_ = false;
        }
    } else {
        set_text(this, text);
    }
    set_label_look(this, colour, pixel_size, weight);
    update_tip();
}

void TextLabel::keep_end(const Shown& end) { keep(kept_end_, end); }

void TextLabel::keep_start(const Shown& start) { keep(kept_start_, start); }

void TextLabel::keep(QString& place, const Shown& part) {
    const QString kept = qstr(part);
    if (kept == place) return;
    place = kept;
    measures_.shown_width = -1;
    update_tip();
    update();
}

TextLabel::Measures& TextLabel::measures() const {
    ensurePolished();
    MeasureKey key{text(),   font(),        contentsMargins(), minimumSize(), maximumWidth(),
                   static_cast<int>(alignment()), indent(), margin(), frameWidth(), wordWrap(),
                   layoutDirection()};
    if (!measures_.valid || !(measures_.key == key)) {
        measures_ = Measures{};
        if (const std::optional<QSize> size = one_line_size()) {
            measures_.least = measures_.size = *size;
        } else {
            measures_.least = QLabel::minimumSizeHint();
            measures_.size = QLabel::sizeHint();
        }
        measures_.key = std::move(key);
        measures_.valid = true;
    }
    return measures_;
}

// QLabel lays a plain text out three times for its hints: at its own width of 2000 px, at no
// width (its least width) and at the largest (its one-line height). A text that does not wrap
// and sits at the left has the same bounds at every width, so one layout answers all three,
// with QLabel's own arithmetic around it. Anything else is left to QLabel.
std::optional<QSize> TextLabel::one_line_size() const {
    const QString words = text();
    // A tab's stop depends on the width too.
    if (words.isEmpty() || words.contains(QLatin1Char('\t')) || wordWrap() || textFormat() != Qt::PlainText ||
        textInteractionFlags() != Qt::NoTextInteraction || buddy())
        return std::nullopt;
    const Qt::Alignment align =
        QStyle::visualAlignment(words.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    // Right and justified texts are placed from the width they are laid out in.
    if (align & (Qt::AlignRight | Qt::AlignJustify)) return std::nullopt;
    const QFontMetrics metrics = fontMetrics();
    int across = 2 * margin(), down = across;
    int m = indent();
    if (m < 0 && frameWidth()) m = metrics.horizontalAdvance(QLatin1Char('x')) - margin() * 2;
    if (m > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight)) across += m;
        if (align & (Qt::AlignTop | Qt::AlignBottom)) down += m;
    }
    const QMargins edges = contentsMargins();
    const int flags = static_cast<int>(align & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    const QRect bounds =
        metrics.boundingRect(0, 0, 2000 - (across + edges.left() + edges.right()), 2000, flags, words);
    return QSize(bounds.width() + across + edges.left() + edges.right(),
                 bounds.height() + down + edges.top() + edges.bottom())
        .expandedTo(minimumSize());
}

QSize TextLabel::minimumSizeHint() const {
    const QSize least = measures().least;
    if (elide_) return QSize(0, least.height());
    // A wrapping label asks for its longest word up to six characters: where its column is
    // narrower than a longer word (a topic's path, a number of 300 digits), the word breaks
    // between its characters instead of widening the column past the window.
    if (wordWrap()) {
        const QMargins edges = contentsMargins();
        const int longest = 6 * fontMetrics().averageCharWidth() + edges.left() + edges.right() + 2 * margin();
        return QSize(std::min(least.width(), longest), least.height());
    }
    return least;
}

bool TextLabel::breaks_words(int width) const {
    if (!wordWrap() || elide_ || textFormat() != Qt::PlainText) return false;
    Measures& m = measures();
    if (m.longest_word < 0) {
        const QFontMetricsF metrics(font());
        m.longest_word = 0;
        for (const QStringView word : QStringView(text()).tokenize(u' ', Qt::SkipEmptyParts))
            for (const QStringView part : word.tokenize(u'\n', Qt::SkipEmptyParts))
                m.longest_word = std::max(m.longest_word, metrics.horizontalAdvance(part.toString()));
    }
    return m.longest_word > width;
}

qreal TextLabel::lay_out_anywhere(QTextLayout& layout, qreal width) const {
    QString words = text();
    words.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(words);
    layout.setFont(font());
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QSize TextLabel::sizeHint() const { return measures().size; }

int TextLabel::heightForWidth(int width) const {
    Measures& m = measures();
    const auto known = m.heights.begin() + m.height_count;
    const auto hit = std::find_if(m.heights.begin(), known, [width](const auto& e) { return e.first == width; });
    if (hit != known) return hit->second;
    const QMargins edges = contentsMargins();
    const int across = edges.left() + edges.right() + 2 * margin();
    int height = 0;
    if (breaks_words(width - across)) {
        QTextLayout layout;
        height = static_cast<int>(std::ceil(lay_out_anywhere(layout, width - across))) + edges.top() + edges.bottom() + 2 * margin();
    } else {
        height = QLabel::heightForWidth(width);
    }
    if (m.height_count == static_cast<int>(m.heights.size())) {
        std::rotate(m.heights.begin(), m.heights.begin() + 1, m.heights.end());
        m.heights.back() = {width, height};
    } else {
        m.heights[static_cast<std::size_t>(m.height_count++)] = {width, height};
    }
    return height;
}

QString TextLabel::one_line() const {
    QString line = text();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString TextLabel::shown_text() const {
    Measures& m = measures();
    const int width = contentsRect().width();
    if (m.shown_width != width) {
        const QString line = one_line();
        if (m.whole < 0) m.whole = QFontMetricsF(font()).horizontalAdvance(line);
        m.shown = cut(line, m.whole, width);
        m.shown_width = width;
    }
    return m.shown;
}

QString TextLabel::cut(const QString& line, qreal whole, int width) const {
    const QFontMetrics metrics = fontMetrics();
    if (whole <= width || kept_end_.isEmpty() || line.size() <= kept_end_.size() || !line.endsWith(kept_end_))
        return cut_right(metrics, line, whole, width);
    const QString head = line.first(line.size() - kept_end_.size());
    const int room = width - metrics.horizontalAdvance(kept_end_);
    if (!kept_start_.isEmpty() && head.size() > kept_start_.size() && head.startsWith(kept_start_)) {
        // Measured apart, the three pieces may lose a pixel to the kerning between them.
        const QString middle = head.sliced(kept_start_.size());
        const int middle_room = room - metrics.horizontalAdvance(kept_start_) - 1;
        const QString shown_middle = cut_right(metrics, middle, middle_room);
        if (!shown_middle.isEmpty() && shown_middle != QStringLiteral("…")) return kept_start_ + shown_middle + kept_end_;
    }
    const QString shown_head = cut_right(metrics, head, QFontMetricsF(font()).horizontalAdvance(head), room);
    // No letter of the head left beside the end: the whole text is cut at the right instead.
    if (shown_head.isEmpty() || shown_head == QStringLiteral("…")) return cut_right(metrics, line, whole, width);
    return shown_head + kept_end_;
}

void TextLabel::update_tip() {
    if (!elide_) return;
    if (!head_only_ && shown_text() == one_line()) {
        if (!toolTip().isEmpty()) setToolTip(QString());
        return;
    }
    const QSize room = tip_room(this);
    if (!tip_made_ || room != tip_room_) {
        tip_ = bounded_tip(tip_source_, QToolTip::font(), room);
        tip_room_ = room;
        tip_made_ = true;
    }
    set_plain_tip(this, tip_);
}

// The line sits on the baseline of the label's own font. Qt's text drawing centres the line's
// own height, and a glyph from a fallback font with a taller line (a CJK value on a desktop's
// fonts) makes the whole line taller: every word of the label would move up or down with it.
// Everything else is placed as Qt's drawing places it, in the painter's direction.
void TextLabel::paintEvent(QPaintEvent* event) {
    if (!elide_ && breaks_words(contentsRect().width() - 2 * margin())) {
        QPainter painter(this);
        QTextLayout layout;
        const QRectF area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const qreal height = lay_out_anywhere(layout, area.width());
        qreal top = area.top();
        if (alignment() & Qt::AlignVCenter) top += std::max<qreal>(0, (area.height() - height) / 2);
        else if (alignment() & Qt::AlignBottom) top += std::max<qreal>(0, area.height() - height);
        painter.setPen(palette().color(foregroundRole()));
        layout.draw(&painter, QPointF(area.left(), top));
        return;
    }
    if (!elide_) {
        QLabel::paintEvent(event);
        return;
    }
    const QString shown = shown_text();
    if (shown.isEmpty()) return;
    QPainter painter(this);
    QTextLayout layout(shown, font(), this);
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;
    const QRectF area = contentsRect();
    const QFontMetricsF metrics(font());
    // The height of a line of the label's font alone, as Qt's drawing measures it.
    const qreal height = metrics.ascent() + metrics.descent();
    const Qt::Alignment align = QStyle::visualAlignment(painter.layoutDirection(), alignment());
    qreal top = area.top() + (area.height() - height) / 2;
    if (align & Qt::AlignTop) top = area.top();
    else if (align & Qt::AlignBottom) top = area.bottom() - height;
    qreal left = area.left();
    if (align & Qt::AlignRight) left = area.right() - line.naturalTextWidth();
    else if (align & Qt::AlignHCenter) left = area.left() + (area.width() - line.naturalTextWidth()) / 2;
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(left, top + metrics.ascent() - line.ascent()));
}

bool TextLabel::event(QEvent* event) {
    // The window may have moved since the tooltip was made: it is made again for the room it
    // has where it opens now.
    if (event->type() == QEvent::ToolTip) update_tip();
    return QLabel::event(event);
}

void TextLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    update_tip();
}

}  // namespace lw::kit
