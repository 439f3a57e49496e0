#include "views/overlay/pane_inputs.hpp"

#include <QPainter>
#include <QResizeEvent>
#include <QTextBlock>

#include <algorithm>

#include "views/kit/kit.hpp"
#include "views/kit/text_bounds.hpp"

namespace lw {
namespace {

constexpr char16_t paragraph_separator = 0x2029;

// The byte sequences that QTextDocument turns into a paragraph break, in order.
std::vector<std::string> line_breaks(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                out.emplace_back("\r\n");
                ++i;
            } else {
                out.emplace_back("\r");
            }
        } else if (c == '\n') {
            out.emplace_back("\n");
        } else if (text.compare(i, 3, "\xe2\x80\xa9") == 0) {
            out.emplace_back("\xe2\x80\xa9");
            i += 2;
        }
    }
    return out;
}

// The line ending most used in the text ("\n" when it has none).
std::string usual_break(const std::vector<std::string>& breaks) {
    std::size_t lf = 0, crlf = 0, cr = 0;
    for (const auto& b : breaks) {
        if (b == "\n") ++lf;
        else if (b == "\r\n") ++crlf;
        else if (b == "\r") ++cr;
    }
    if (crlf > lf && crlf >= cr) return "\r\n";
    if (cr > lf && cr > crlf) return "\r";
    return "\n";
}

// An input holds the bytes it edits (a reviewer's name, a file's text), never a display.
QString input_text(const std::string& bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

QString placeholder_of(const TextInput& input) { return kit::qstr(Shown(input.placeholder)); }

QString style_for(Slot text) {
    return QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 4px; padding: 4px;")
        .arg(kit::css(Slot::BarBackground), kit::css(text), kit::css(Slot::Border));
}

}  // namespace

LineInput::LineInput(QWidget* parent, const QString& id, const QString& label, const PageContext& context,
                     TextInput ReviewWorkflow::*field)
    : QLineEdit(parent), context_(context), input_(field) {
    setObjectName(id);
    setAccessibleName(label);
    setPlaceholderText(placeholder_of(input()));
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { context_.type_into(input_, text.toStdString()); });
    apply();
}

void LineInput::apply() {
    if (text().toStdString() != input().text) setText(input_text(input().text));
    const QString placeholder = placeholder_of(input());
    if (placeholderText() != placeholder) setPlaceholderText(placeholder);
    kit::set_style(this, QStringLiteral("QLineEdit { %1 }").arg(style_for(Slot::Text)));
}

SourceEditor::SourceEditor(QWidget* parent, const QString& id, const QString& label, const PageContext& context,
                           TextInput ReviewWorkflow::*field)
    : QPlainTextEdit(parent), context_(context), input_(field) {
    setObjectName(id);
    setAccessibleName(label);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(kit::normal_px);
    setFont(font);
    setPlaceholderText(placeholder_of(input()));
    connect(this, &QPlainTextEdit::textChanged, this, [this] { edited(); });
    show_source(input().text);
}

void SourceEditor::show_source(const std::string& text) {
    setting_ = true;
    original_ = text;
    terminators_ = line_breaks(text);
    setPlainText(input_text(text));
    shown_raw_ = document()->toRawText();
    known_ = text;
    setting_ = false;
}

std::string SourceEditor::source_text() const {
    const QString raw = document()->toRawText();
    if (raw == shown_raw_) return original_;
    // Edited: the unchanged lines at the start and at the end keep the endings they had, and
    // the breaks between them take the file's usual ending.
    const QList<QStringView> before = QStringView(shown_raw_).split(QChar(paragraph_separator));
    const QList<QStringView> after = QStringView(raw).split(QChar(paragraph_separator));
    const std::size_t n_before = static_cast<std::size_t>(before.size());
    const std::size_t n_after = static_cast<std::size_t>(after.size());
    const std::size_t common = std::min(n_before, n_after);
    std::size_t suffix = 0;
    while (suffix + 1 < common && before[n_before - 1 - suffix] == after[n_after - 1 - suffix]) ++suffix;
    std::size_t prefix = 0;
    while (prefix + suffix < common && before[prefix] == after[prefix]) ++prefix;
    const bool known_breaks = terminators_.size() + 1 == n_before;
    const std::string usual = usual_break(terminators_);
    std::string out;
    out.reserve(static_cast<std::size_t>(raw.size()) + 16);
    for (std::size_t i = 0; i < n_after; ++i) {
        out += after[static_cast<qsizetype>(i)].toString().toStdString();
        if (i + 1 == n_after) break;
        // Break i ends line i.
        // The break after line i in the prefix, or before one of the suffix lines.
        const std::size_t from_end = n_after - 1 - i;  // breaks after this one, at least 1
        if (known_breaks && i < prefix && i < terminators_.size()) out += terminators_[i];
        else if (known_breaks && from_end <= suffix && from_end <= terminators_.size())
            out += terminators_[terminators_.size() - from_end];
        else out += usual;
    }
    return out;
}

void SourceEditor::edited() {
    if (setting_) return;
    context_.type_into(input_, source_text());
    known_ = input().text;
    // The edited text is the new baseline: the next edit keeps its line endings.
    original_ = input().text;
    terminators_ = line_breaks(original_);
    shown_raw_ = document()->toRawText();
}

void SourceEditor::apply() {
    if (input().text != known_) show_source(input().text);
    const QString placeholder = placeholder_of(input());
    if (placeholderText() != placeholder) setPlaceholderText(placeholder);
    kit::set_style(this, QStringLiteral("QPlainTextEdit { %1 }").arg(style_for(Slot::Text)));
}

SegmentLabel::SegmentLabel(QWidget* parent, const QString& id) : QWidget(parent) {
    setObjectName(id);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SegmentLabel::apply(const Shown& text, Slot colour, int pixel_size, bool monospace) {
    const QString key = kit::css(colour) + kit::css(Slot::MutedText);
    if (text == given_ && colour == colour_ && pixel_size == pixel_size_ && monospace == monospace_ && key == theme_key_)
        return;
    const bool relayout = text != given_ || pixel_size != pixel_size_ || monospace != monospace_;
    given_ = text;
    // Through the widgets' check, then split at the markers, which are drawn muted.
    const std::string checked = screen_text(text.str());
    segments_.clear();
    walk_marker_pieces(checked, [&](std::string_view piece, bool marker) { segments_.push_back({std::string(piece), marker}); });
    shown_ = kit::qid(checked);
    colour_ = colour;
    pixel_size_ = pixel_size;
    monospace_ = monospace;
    theme_key_ = key;
    QFont f = font();
    if (monospace) {
        f.setFamily(QStringLiteral("monospace"));
        f.setStyleHint(QFont::Monospace);
    }
    f.setPixelSize(pixel_size);
    setFont(f);
    setAccessibleName(shown_);
    if (relayout) updateGeometry();
    update_tooltip();
    update();
}

QSize SegmentLabel::sizeHint() const {
    // One row of its font, as the kit's one-line labels are: the room a pane's blocks leave
    // goes to the diff and the editor.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(shown_) + 2, metrics.height());
}

QSize SegmentLabel::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void SegmentLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update_tooltip();
}

void SegmentLabel::update_tooltip() {
    const QString tip = sizeHint().width() > width() ? shown_ : QString();
    kit::set_plain_tip(this, tip);
}

std::vector<TextSegment> SegmentLabel::painted() const {
    const QFontMetricsF metrics(font());
    // A line wider than the label ends in "…"; the whole line is in the tooltip.
    const QString ellipsis = QStringLiteral("…");
    const bool cut = sizeHint().width() > width();
    const double limit = cut ? width() - metrics.horizontalAdvance(ellipsis) : width();
    std::vector<TextSegment> pieces;
    double x = 0;
    bool ended = false;  // the "…" is in a piece
    for (const TextSegment& segment : segments_) {
        QString piece = kit::qid(segment.text);
        const bool last = x + metrics.horizontalAdvance(piece) > limit;
        if (last) {
            // The part of the piece that fits with its "…", which the cut puts at the cut value's
            // own end (the left of a right-to-left one); a marker is kept whole or not at all.
            piece = segment.marker ? QString()
                                   : kit::cut_right(fontMetrics(), piece, static_cast<int>(limit - x + metrics.horizontalAdvance(ellipsis)));
            ended = piece.contains(ellipsis);
        }
        x += metrics.horizontalAdvance(piece);
        pieces.push_back({piece.toStdString(), segment.marker});
        if (last) break;
    }
    if (cut && !ended) pieces.push_back({ellipsis.toStdString(), false});
    return pieces;
}

QString SegmentLabel::shown_text() const {
    QString shown;
    for (const TextSegment& piece : painted()) shown += QString::fromStdString(piece.text);
    return shown;
}

void SegmentLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    double x = 0;
    for (const TextSegment& segment : painted()) {
        const QString piece = QString::fromStdString(segment.text);
        const double piece_width = metrics.horizontalAdvance(piece);
        painter.setPen(kit::colour(segment.marker ? Slot::MutedText : colour_));
        painter.drawText(QRectF(x, 0, piece_width + 1, height()), flags, piece);
        x += piece_width;
    }
}

}  // namespace lw
