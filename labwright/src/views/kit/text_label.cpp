#include "views/kit/text_label.hpp"

#include <QAction>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "protocol/display_text.hpp"
#include "protocol/utf8.hpp"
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
        // Past wrap_characters a text is not laid out: its head is, and a last row counts the
        // rest, whose whole text is in the tooltip.
        const std::string shown = screen_text(text.str(), TextShape::Paragraph);
        const std::string head = cut_shown(shown, wrap_characters);
        const bool cut = head.size() != shown.size();
        const auto counted = [](std::string_view t) {
            std::size_t n = 0;
            for (std::size_t i = 0; i < t.size(); i += utf8::char_length(t, i)) {
                char32_t cp = 0;
                std::size_t length = 1;
                n += !(utf8::decode(t, i, cp, length) && is_isolate_mark(cp));
            }
            return n;
        };
        const QString value = cut ? qid(head + "\n" + left_out_note(counted(shown) - counted(head) + 1).str()) : qid(shown);
        if (this->text() != value) setText(value);
        if (cut || wrap_cut_) set_plain_tip(this, cut ? qid(shown) : QString());
        wrap_cut_ = cut;
        offer_copy(cut ? qid(shown) : QString());
    }
    set_label_look(this, colour, pixel_size, weight);
    update_tip();
}

void TextLabel::offer_copy(const QString& whole) {
    // The tooltip is bounded by the screen too, so the label's context menu is where the whole
    // of a text cut before layout can be taken.
    if (whole.isEmpty()) {
        if (!copy_) return;
        delete copy_;
        copy_ = nullptr;
        setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    if (!copy_) {
        copy_ = new QAction(QStringLiteral("Copy whole text"), this);
        copy_->setObjectName(QStringLiteral("copy-whole-text"));
        connect(copy_, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(copy_->data().toString()); });
        addAction(copy_);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    copy_->setData(whole);
}

void TextLabel::keep_end(const Shown& end) { keep(kept_end_, end); }

void TextLabel::keep_start(const Shown& start) { keep_start(start, start); }

void TextLabel::keep_start(const Shown& start, const Shown& least) {
    const QString kept = qstr(least);
    if (kept != kept_start_least_) {
        kept_start_least_ = kept;
        measures_.shown_width = -1;
    }
    keep(kept_start_, start);
}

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
        if (elide_) {
            // A line of the label's font whatever its text: an empty one, or one whose CJK or
            // Arabic falls back to a taller font, moves nothing beside or below it.
            const QMargins edges = contentsMargins();
            const int row = std::max(minimumHeight(), fontMetrics().height() + 2 * margin() + edges.top() + edges.bottom());
            measures_.least.setHeight(row);
            measures_.size.setHeight(row);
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
        const int across = edges.left() + edges.right() + 2 * margin();
        Measures& m = measures();
        breaks_words(0);  // measures the longest word
        const int cap = least_word_ * fontMetrics().averageCharWidth();
        const int longest = static_cast<int>(std::ceil(std::min<qreal>(m.longest_word, cap))) + across;
        return QSize(std::max(1, longest), least.height());
    }
    return least;
}

bool TextLabel::breaks_words(int width) const {
    if (!wordWrap() || elide_ || textFormat() != Qt::PlainText) return false;
    Measures& m = measures();
    if (m.longest_word < 0) {
        const QFontMetricsF metrics(font());
        m.longest_word = 0;
        const QString words = wrap_text();
        for (const QStringView word : QStringView(words).tokenize(u' ', Qt::SkipEmptyParts))
            for (const QStringView part : word.tokenize(u'\n', Qt::SkipEmptyParts))
                m.longest_word = std::max(m.longest_word, metrics.horizontalAdvance(part.toString()));
        m.glued = words != text();
    }
    return m.longest_word > width || m.glued;
}

void TextLabel::set_least_word(int characters) {
    if (characters == least_word_) return;
    least_word_ = characters;
    updateGeometry();
}

void TextLabel::set_rows(int rows) {
    rows = std::max(1, rows);
    if (rows == rows_) return;
    rows_ = rows;
    measures_.valid = false;
    updateGeometry();
    update_tip();
    update();
}

QStringList TextLabel::shown_rows() const {
    shown_text();
    return measures_.rows;
}

bool TextLabel::hasHeightForWidth() const { return (elide_ && rows_ > 1) || QLabel::hasHeightForWidth(); }

QString TextLabel::wrap_text() const {
    QString words = text();
    // A space after a digit and before a unit does not break: a word of at most three letters
    // ("0.40 s", "12 ms", "3 Hz") or a count word the program writes after a number ("30 msgs",
    // "240 messages", "180 points"). Where the pair is wider than its line it still breaks at
    // that space (breakable).
    static const QStringList count_words{QStringLiteral("msgs"),  QStringLiteral("messages"), QStringLiteral("points"),
                                         QStringLiteral("bytes"), QStringLiteral("files"),    QStringLiteral("keys"),
                                         QStringLiteral("characters")};
    constexpr qsizetype unit_letters = 3;
    for (qsizetype i = 1; i + 1 < words.size(); ++i) {
        if (words[i] != QLatin1Char(' ') || !words[i - 1].isDigit()) continue;
        qsizetype end = i + 1;
        while (end < words.size() && words[end].isLetter()) ++end;
        const qsizetype letters = end - i - 1;
        if (letters == 0 || (end < words.size() && words[end].isLetterOrNumber())) continue;
        if (letters <= unit_letters || count_words.contains(QStringView(words).sliced(i + 1, letters)))
            words[i] = QChar::Nbsp;
    }
    return words;
}

namespace {

// `word` (no space in it) with a break allowed between its graphemes, and nowhere inside a
// marker ("⟨U+2066⟩"): a marker is never split over two lines, and one wider than the line is
// cut with "…" whole, as a cut takes it.
QString break_anywhere(const QString& word, const QFont& font, qreal width) {
    const QFontMetrics metrics(font);
    const QFontMetricsF exact(font);
    QString out;
    QHash<QString, qreal> markers;  // a long word repeats its markers
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    qsizetype from = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (at <= from) continue;  // inside a marker taken whole
        if (from > 0) out += QChar(0x200B);
        // The display step shows every "⟨" of a text as a marker of its own: each opens one.
        const qsizetype close = word[from] == QChar(0x27e8) ? word.indexOf(QChar(0x27e9), from) : -1;
        if (close < 0) {
            out += word.sliced(from, at - from);
            from = at;
            continue;
        }
        const QString marker = word.sliced(from, close + 1 - from);
        auto known = markers.constFind(marker);
        if (known == markers.constEnd()) known = markers.insert(marker, exact.horizontalAdvance(marker));
        const qreal whole = *known;
        out += whole <= width ? marker : cut_right(metrics, marker, whole, static_cast<int>(width));
        from = close + 1;
    }
    return out;
}

// `words` with a break allowed inside each word wider than `width`: first at a space that
// joins a number to its unit ("240 messages"), then between the graphemes of a piece that is
// still wider. The words that fit stay whole.
QString breakable(const QString& words, const QFont& font, qreal width) {
    const QFontMetricsF metrics(font);
    QString out;
    out.reserve(words.size());
    qsizetype start = 0;
    while (start < words.size()) {
        qsizetype end = start;
        while (end < words.size() && words[end] != QLatin1Char(' ') && words[end] != QChar::LineSeparator) ++end;
        const QString word = words.sliced(start, end - start);
        if (word.isEmpty() || metrics.horizontalAdvance(word) <= width) {
            out += word;
        } else {
            bool first = true;
            for (const QStringView piece : QStringView(word).tokenize(QChar(QChar::Nbsp))) {
                if (!first) out += QLatin1Char(' ');
                first = false;
                const QString part = piece.toString();
                out += metrics.horizontalAdvance(part) <= width ? part : break_anywhere(part, font, width);
            }
        }
        if (end < words.size()) out += words[end];
        start = end + 1;
    }
    return out;
}

}  // namespace

QStringList TextLabel::wrapped_lines(int width) const {
    QTextLayout layout;
    lay_out_anywhere(layout, width);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.push_back(layout.text().sliced(line.textStart(), line.textLength()).remove(QChar(0x200B)));
    }
    return lines;
}

qreal TextLabel::lay_out_anywhere(QTextLayout& layout, qreal width) const {
    QString words = wrap_text();
    words.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(breakable(words, font(), width));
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
    if (elide_ && rows_ > 1) {
        // The room of every row at every width, whatever the text: a text that takes one more
        // row, or one less, moves nothing below the label.
        height = m.size.height() + static_cast<int>((rows_ - 1) * std::ceil(QFontMetricsF(font()).lineSpacing()));
    } else if (breaks_words(width - across)) {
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

qreal TextLabel::whole_width() const {
    Measures& m = measures();
    if (m.whole < 0) m.whole = QFontMetricsF(font()).horizontalAdvance(one_line());
    return m.whole;
}

QString TextLabel::shown_text() const {
    Measures& m = measures();
    const int width = contentsRect().width();
    if (m.shown_width != width) {
        const QString line = one_line();
        m.rows.clear();
        if (elide_ && rows_ > 1 && whole_width() > width) {
            // The rows as a wrapping label lays them out (its text keeps one character for each
            // of the line's), all but the last whole; the last holds the rest, cut with "…".
            const QStringList laid = wrapped_lines(width);
            std::vector<std::string> rows;
            qsizetype start = 0;
            for (int i = 0; i + 1 < rows_ && i + 1 < laid.size(); ++i) {
                const qsizetype length = std::min(laid[i].size(), line.size() - start);
                rows.push_back(line.sliced(start, length).toStdString());
                start += length;
            }
            rows.push_back(line.sliced(start).toStdString());
            // A value a row break cuts reads in its own direction on each of its rows.
            close_isolates_per_row(rows);
            for (const std::string& row : rows) m.rows.push_back(QString::fromStdString(row).trimmed());
            const QString last = m.rows.back();
            m.rows.back() = cut_right(fontMetrics(), last, width);
            m.shown = m.rows.back() == last ? line : line.first(start) + m.rows.back();
        } else {
            m.shown = cut(line, whole_width(), width);
            m.rows.push_back(m.shown);
        }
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
    if (kept_start_least_ != kept_start_ && head.size() > kept_start_.size() && head.startsWith(kept_start_)) {
        const QString shown_head = cut_giving_start(head, room);
        if (!shown_head.isEmpty()) return shown_head + kept_end_;
    }
    if (!kept_start_.isEmpty() && head.size() > kept_start_.size() && head.startsWith(kept_start_)) {
        // Measured apart, the three pieces may lose a pixel to the kerning between them.
        const QString middle = head.sliced(kept_start_.size());
        const int middle_room = room - metrics.horizontalAdvance(kept_start_) - 1;
        const QString shown_middle = cut_right(metrics, middle, middle_room);
        if (!shown_middle.isEmpty() && shown_middle != QStringLiteral("…")) return kept_start_ + shown_middle + kept_end_;
    }
    return cut_keeping_end(metrics, line, whole, kept_end_, width);
}

namespace {

// Of the value after a kept start's least head (a run's id), this many characters stay.
constexpr std::size_t value_head_characters = 4;

// `text` cut to its first `characters` characters and "…" (cut_shown), which count no isolate mark.
QString shown_cut(const QString& text, std::size_t characters) { return QString::fromStdString(cut_shown(text.toStdString(), characters)); }

QString without_isolates(QString text) {
    text.removeIf([](QChar c) { return is_isolate_mark(c.unicode()); });
    return text;
}

std::size_t characters_of(const QString& text) { return static_cast<std::size_t>(without_isolates(text).toUcs4().size()); }

// Whether a cut piece shows something of its value: more than "…" and isolate marks.
bool shows_some(const QString& piece) { return !without_isolates(piece).remove(QChar(0x2026)).isEmpty(); }

}  // namespace

// The pieces give way in this order, so that each keeps something of its value: the value after
// the least head (the run's id) down to its first characters ("Paired simulation · 5e1f… ·
// Healthy known-good · seed 7"); then the middle (the role) down to its first word ("Paired
// simulation · 5e1f… · Healthy… · seed 7"); then the least head's own words, keeping their head ("Paired… · 5e1f… ·
// Healthy… · seed 7"); then the middle's first word, keeping its head, beside the least head's
// first word while four of its characters are left ("Paired… · 5e1f… · Heal… · seed 7"), else
// beside that word's first character ("P… · 5e1f… · He… · seed 7"). The end (the seed) stays
// whole throughout.
QString TextLabel::cut_giving_start(const QString& head, int room) const {
    const QFontMetrics metrics = fontMetrics();
    const auto width_of = [&metrics](const QString& piece) { return metrics.horizontalAdvance(piece); };
    // The start's last " · " parts it from the middle and stays with the middle.
    const QString gap = QStringLiteral(" · ");
    const QString start = kept_start_.endsWith(gap) ? kept_start_.chopped(gap.size()) : kept_start_;
    if (!start.startsWith(kept_start_least_)) return QString();
    const QString tail = kept_start_.sliced(start.size());
    const QString middle = head.sliced(kept_start_.size());
    // The least head's words and their gap ("Paired simulation", " · "), the value after them
    // ("5e1f0a2b") and its head ("5e1f…"; the value whole where a cut would leave nothing of it).
    const QString words = kept_start_least_.endsWith(gap) ? kept_start_least_.chopped(gap.size()) : kept_start_least_;
    const QString words_gap = kept_start_least_.sliced(words.size());
    const QString value = start.sliced(kept_start_least_.size());
    const QString cut_value = shown_cut(value, value_head_characters);
    const QString value_head = shows_some(cut_value) ? cut_value : value;
    const QString least_start = kept_start_least_ + value_head;
    // Measured apart, the pieces may lose a pixel to the kerning between them.
    const int beside = width_of(tail) + 1;
    // 1. The value gives way from its end down to its head, the middle whole.
    const int value_room = room - beside - width_of(middle) - width_of(kept_start_least_);
    if (value_room >= width_of(value_head)) return kept_start_least_ + cut_right(metrics, value, value_room) + tail + middle;
    // 2. The start at its least; the middle cut inside, keeping its first word (the isolate that
    // holds a right-to-left one may come back as one of its direction).
    const qsizetype space = middle.indexOf(QLatin1Char(' '));
    const QString first_word = space < 0 ? middle : middle.first(space);
    const QString bare_first = without_isolates(first_word);
    const QString shown_middle = cut_right(metrics, middle, room - beside - width_of(least_start));
    const QString bare_middle = without_isolates(shown_middle);
    if (bare_middle.startsWith(bare_first) && (bare_middle.size() > bare_first.size() || shown_middle == middle))
        return least_start + tail + shown_middle;
    // 3. The middle's first word and the value's head; the least head's words cut at their right,
    // keeping their head.
    const QString kept_middle = first_word == middle ? middle : shown_cut(middle, characters_of(first_word));
    const QString after_words = words_gap + value_head + tail;
    if (!words.isEmpty()) {
        const QString shown_words = cut_right(metrics, words, room - width_of(after_words + kept_middle) - 1);
        if (shows_some(shown_words)) return shown_words + after_words + kept_middle;
    }
    // 4. The middle's first word cut inside: to as many characters as a value's head keeps, or
    // more, beside the least head's first word; else to its head beside that word's first
    // character.
    const qsizetype words_space = words.indexOf(QLatin1Char(' '));
    const std::size_t first_characters = characters_of(words_space < 0 ? words : words.first(words_space));
    for (const auto& [kept, least_middle] : {std::pair{first_characters, value_head_characters + 1}, std::pair{std::size_t{1}, std::size_t{1}}}) {
        const QString least_all = (words.isEmpty() ? QString() : shown_cut(words, kept)) + after_words;
        const QString shown_first = cut_right(metrics, middle, room - width_of(least_all) - 1);
        if (shows_some(shown_first) && characters_of(shown_first) >= least_middle) return least_all + shown_first;
    }
    return QString();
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
    if (shown_text().isEmpty()) return;
    QPainter painter(this);
    const QStringList& rows = measures_.rows;
    const QRectF area = contentsRect();
    const QFontMetricsF metrics(font());
    // The height of a line of the label's font alone, as Qt's drawing measures it.
    const qreal height = metrics.ascent() + metrics.descent() + (rows.size() - 1) * metrics.lineSpacing();
    const Qt::Alignment align = QStyle::visualAlignment(painter.layoutDirection(), alignment());
    qreal top = area.top() + (area.height() - height) / 2;
    if (align & Qt::AlignTop) top = area.top();
    else if (align & Qt::AlignBottom) top = area.bottom() - height;
    painter.setPen(palette().color(foregroundRole()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString& row = rows[r];
        // Each row paints inside its own band (the first reaching up to the label's top, the last
        // down to its bottom): a stack of marks or a tall fallback glyph paints over no other row.
        const qreal band_top = r == 0 ? rect().top() : top;
        const qreal band_bottom = r + 1 == rows.size() ? rect().bottom() + 1.0 : top + metrics.lineSpacing();
        painter.setClipRect(QRectF(rect().left(), band_top, rect().width(), band_bottom - band_top));
        QTextLayout layout(row, font(), this);
        QTextOption option;
        option.setTextDirection(painter.layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid()) return;
        qreal left = area.left();
        if (align & Qt::AlignRight) left = area.right() - line.naturalTextWidth();
        else if (align & Qt::AlignHCenter) left = area.left() + (area.width() - line.naturalTextWidth()) / 2;
        layout.draw(&painter, QPointF(left, top + metrics.ascent() - line.ascent()));
        top += metrics.lineSpacing();
    }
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
