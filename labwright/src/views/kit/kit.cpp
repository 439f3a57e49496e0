#include "views/kit/kit.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

#include "views/model/visible_text.hpp"
#include "workflow/element_ids.hpp"


namespace lw::kit {

QColor colour(Slot slot) {
    const Rgb rgb = current_palette()[slot];
    return QColor(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff), static_cast<int>(rgb & 0xff));
}

QString css(Slot slot) {
    static const char digits[] = "0123456789abcdef";
    const Rgb rgb = current_palette()[slot];
    QString out(7, QLatin1Char('#'));
    for (int i = 0; i < 6; ++i) out[6 - i] = QLatin1Char(digits[(rgb >> (4 * i)) & 0xf]);
    return out;
}

QString qstr(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString button_text(std::string_view text) {
    QString out = qstr(display_text(text));
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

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
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void set_text(QLabel* label, std::string_view text) {
    const QString value = qstr(display_text(text, TextShape::Paragraph));
    if (label->text() != value) label->setText(value);
}

void set_button_text(QPushButton* button, std::string_view text) {
    const QString value = button_text(text);
    if (button->text() != value) button->setText(value);
}

void set_style(QWidget* widget, const QString& style_sheet) {
    if (widget->styleSheet() != style_sheet) widget->setStyleSheet(style_sheet);
}

namespace {

class LinePainter : public QObject {
public:
    LinePainter(QWidget* widget, Slot colour, Line where, int radius)
        : QObject(widget), colour_(colour), where_(where), radius_(radius) {
        widget->installEventFilter(this);
    }
    // Answers whether the look changed (the widget then needs a repaint).
    bool set(Slot colour, Line where, int radius) {
        const QRgb now = kit::colour(colour).rgb();
        if (colour == colour_ && where == where_ && radius == radius_ && now == painted_) return false;
        colour_ = colour;
        where_ = where;
        radius_ = radius;
        painted_ = now;
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || watched != parent()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        QPainter painter(widget);
        const QRect area = widget->rect();
        const QColor ink = kit::colour(colour_);
        switch (where_) {
        case Line::Bottom: painter.fillRect(QRect(0, area.height() - 1, area.width(), 1), ink); break;
        case Line::Right: painter.fillRect(QRect(area.width() - 1, 0, 1, area.height()), ink); break;
        case Line::Fill:
            if (radius_ == 0) {
                painter.fillRect(area, ink);
            } else {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(ink);
                painter.drawRoundedRect(QRectF(area), radius_, radius_);
            }
            break;
        case Line::Around: paint_box(painter, area, std::nullopt, ink, radius_); break;
        }
        return false;
    }

private:
    Slot colour_;
    Line where_;
    int radius_;
    QRgb painted_ = 0;
};

}  // namespace

void set_line(QWidget* widget, Slot colour, Line where, int radius) {
    LinePainter* painter = nullptr;
    for (QObject* child : widget->children())
        if ((painter = dynamic_cast<LinePainter*>(child))) break;
    if (!painter) painter = new LinePainter(widget, colour, where, radius);
    if (painter->set(colour, where, radius)) widget->update();
}

void set_visible(QWidget* widget, bool visible) {
    // isHidden, not isVisible: a widget inside a hidden parent still keeps its own flag.
    if (widget->isHidden() == visible) widget->setVisible(visible);
}

void set_enabled(QWidget* widget, bool enabled) {
    if (widget->isEnabled() != enabled) widget->setEnabled(enabled);
}

void set_fixed_height(QWidget* widget, int height) {
    if (widget->minimumHeight() != height || widget->maximumHeight() != height) widget->setFixedHeight(height);
}

namespace {

void mark_active(QWidget* widget, bool active) {
    if (widget->property("active").toBool() != active || !widget->property("active").isValid())
        widget->setProperty("active", active);
}

}  // namespace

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

namespace {

// Font and palette rather than a style sheet of its own: a theme toggle then restyles a
// label with a palette change instead of a style sheet parse and polish per label.
void set_label_look(QLabel* label, Slot colour, int pixel_size, int weight) {
    QFont f = label->font();
    f.setPixelSize(pixel_size);
    f.setWeight(static_cast<QFont::Weight>(weight));
    if (f != label->font() || !label->testAttribute(Qt::WA_SetFont)) label->setFont(f);
    const QColor text_colour = kit::colour(colour);
    if (label->palette().color(QPalette::WindowText) != text_colour || !label->testAttribute(Qt::WA_SetPalette)) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, text_colour);
        p.setColor(QPalette::Text, text_colour);
        // A label inside a button draws with the button's text role.
        p.setColor(QPalette::ButtonText, text_colour);
        label->setPalette(p);
    }
}

}  // namespace

void TextLabel::apply(std::string_view text, Slot colour, int pixel_size, int weight) {
    set_text(this, text);
    set_label_look(this, colour, pixel_size, weight);
    update_tip();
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
    return elide_ ? QSize(0, least.height()) : least;
}

QSize TextLabel::sizeHint() const { return measures().size; }

int TextLabel::heightForWidth(int width) const {
    Measures& m = measures();
    const auto known = m.heights.begin() + m.height_count;
    const auto hit = std::find_if(m.heights.begin(), known, [width](const auto& e) { return e.first == width; });
    if (hit != known) return hit->second;
    const int height = QLabel::heightForWidth(width);
    if (m.height_count == static_cast<int>(m.heights.size())) {
        std::rotate(m.heights.begin(), m.heights.begin() + 1, m.heights.end());
        m.heights.back() = {width, height};
    } else {
        m.heights[static_cast<std::size_t>(m.height_count++)] = {width, height};
    }
    return height;
}

void paint_box(QPainter& painter, const QRect& area, const std::optional<QColor>& fill,
               const std::optional<QColor>& border, int radius) {
    if (!fill && !border) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border ? QPen(*border, 1.0) : QPen(Qt::NoPen));
    painter.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    const auto outline = [&](const QRectF& box) {
        if (radius > 0) painter.drawRoundedRect(box, radius, radius);
        else painter.drawRect(box);
    };
    // The outline of `box`, only where it falls within `part` (and the caller's clip).
    const auto clipped = [&](const QRect& part, const QRectF& box) {
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        outline(box);
        painter.restore();
    };
    const int corner = radius + 1;    // the side of the square that holds a corner's curve and join
    const int side = 2 * corner + 1;  // a box this wide has the corner of `area` and none of its others
    const int w = area.width(), h = area.height();
    // Without a border the outer ring of pixels is half covered by the fill, which only the
    // path gives: such a box (a chip) is small and takes it whole.
    if (!border || w < 2 * corner || h < 2 * corner) {
        outline(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
        return;
    }
    const int x = area.x(), y = area.y();
    // The 1 px border lies on whole pixels: between the corners it is a plain fill.
    painter.fillRect(QRect(x + corner, y, w - 2 * corner, 1), *border);
    painter.fillRect(QRect(x + corner, y + h - 1, w - 2 * corner, 1), *border);
    painter.fillRect(QRect(x, y + corner, 1, h - 2 * corner), *border);
    painter.fillRect(QRect(x + w - 1, y + corner, 1, h - 2 * corner), *border);
    if (fill) {
        painter.fillRect(QRect(x + 1, y + corner, w - 2, h - 2 * corner), *fill);
        painter.fillRect(QRect(x + corner, y + 1, w - 2 * corner, corner - 1), *fill);
        painter.fillRect(QRect(x + corner, y + h - corner, w - 2 * corner, corner - 1), *fill);
    }
    // Each corner square takes the path of a small box that shares the corner of `area` there.
    for (int i = 0; i < 4; ++i) {
        const bool right = (i & 1) != 0, bottom = (i & 2) != 0;
        clipped(QRect(right ? x + w - corner : x, bottom ? y + h - corner : y, corner, corner),
                QRectF((right ? x + w - side : x) + 0.5, (bottom ? y + h - side : y) + 0.5, side - 1, side - 1));
    }
    painter.restore();
}

PanelLook::PanelLook(Slot background, std::optional<Slot> border, int radius, Edge edge)
    : background_(background), border_(border), radius_(radius), edge_(edge), painted_(colour(background).rgb()) {}

void PanelLook::refresh(QWidget* widget) {
    const unsigned now = colour(background_).rgb();
    if (now == painted_) return;
    painted_ = now;
    widget->update();
}

void PanelLook::paint(QWidget* widget) const {
    QPainter painter(widget);
    const QRect area = widget->rect();
    if (!border_ && radius_ == 0) return painter.fillRect(area, colour(background_));
    if (edge_ != Edge::All) {
        painter.fillRect(area, colour(background_));
        if (border_)
            painter.fillRect(QRect(0, edge_ == Edge::Top ? 0 : area.height() - 1, area.width(), 1), colour(*border_));
        return;
    }
    paint_box(painter, area, colour(background_), border_ ? std::optional<QColor>(colour(*border_)) : std::nullopt,
              radius_);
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
        m.shown = cut_right(fontMetrics(), line, m.whole, width);
        m.shown_width = width;
    }
    return m.shown;
}

void TextLabel::update_tip() {
    if (!elide_) return;
    const QString line = one_line();
    const QString tip = shown_text() == line ? QString() : line;
    if (toolTip() != tip) setToolTip(tip);
}

void TextLabel::paintEvent(QPaintEvent* event) {
    if (!elide_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), option.palette, isEnabled(),
                          shown_text(), foregroundRole());
}

void TextLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    update_tip();
}

Chip::Chip(QWidget* parent, const QString& id, Look look) : QPushButton(parent), look_(look) {
    setObjectName(id);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Painted from the palette slots (paintEvent), not by a style sheet of its own: a theme
    // toggle then costs a repaint per chip rather than a style sheet parse and polish.
    setAttribute(Qt::WA_Hover);
    QFont f = font();
    f.setPixelSize(look == Look::Field ? normal_px : small_px);
    f.setWeight(look == Look::Field ? QFont::Normal : QFont::Medium);
    setFont(f);
}

void Chip::apply(std::string_view label, bool active, bool muted) {
    set_button_text(this, label);
    set_enabled(this, !muted);
    mark_active(this, active);
    // The disabled state keeps the same colours: the slots already say it is muted.
    set_colours(active ? Slot::ActiveChipBackground : Slot::ChipBackground,
                muted ? Slot::MutedText : (active ? Slot::ActiveChipText : Slot::ChipText));
}

void Chip::apply_field(std::string_view label) {
    set_button_text(this, label);
    set_colours(Slot::PanelBackground, Slot::SecondaryText);
}

void Chip::set_colours(Slot background, Slot text) {
    const QColor fill = colour(background), ink = colour(text), edge = colour(Slot::Border);
    if (fill != fill_ || ink != ink_ || edge != edge_) {
        fill_ = fill;
        ink_ = ink;
        edge_ = edge;
        update();
    }
    update_tip();
}

void Chip::set_elide(bool elide) {
    elide_ = elide;
    setProperty("elide", elide);
    setSizePolicy(elide ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void Chip::set_tip(const QString& tip) {
    tip_ = tip;
    update_tip();
}

void Chip::set_label_alignment(Qt::Alignment alignment) {
    if (alignment == label_alignment_) return;
    label_alignment_ = alignment;
    update();
}

Chip::Measures& Chip::measures_for(const QString& text) const {
    if (measures_.text != text) {
        measures_ = Measures{};
        measures_.text = text;
    }
    return measures_;
}

namespace {

// A pressed chip or mode button looks as it did. A push button's own press paints it again at
// once, inside the input event, and with it whatever else of the window waits for a paint: with
// updates held over the press, its repaint joins the next frame instead.
template <class Press>
void press_for_next_frame(QWidget* button, Press press) {
    button->setUpdatesEnabled(false);
    press();
    button->setUpdatesEnabled(true);
}

}  // namespace

void Chip::mousePressEvent(QMouseEvent* event) {
    press_for_next_frame(this, [&] { QPushButton::mousePressEvent(event); });
}

void Chip::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) measures_ = Measures{};
}

QSize Chip::sizeHint() const {
    Measures& m = measures_for(text());
    if (!m.label_valid) {
        m.label = fontMetrics().size(Qt::TextShowMnemonic, m.text);
        m.label_valid = true;
    }
    return QSize(m.label.width() + 2 * pad_x(), m.label.height() + 2 * pad_y());
}

int Chip::cut_advance() const { return cut_width_.advance(font(), QStringLiteral("M…")); }

QSize Chip::minimumSizeHint() const {
    const QSize hint = sizeHint();
    if (!elide_) return hint;
    return QSize(std::min(hint.width(), cut_advance() + 2 * rem_px), hint.height());
}

QString Chip::shown_text() const {
    // A chip that its row squeezed below its label (a fixed one too) still never shows half a
    // word: it is cut with "…".
    const int room = width() - 2 * pad_x();
    Measures& m = measures_for(text());
    if (m.room == room) return m.shown;
    QString plain = m.text;
    plain.replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (m.plain_advance < 0) m.plain_advance = fontMetrics().horizontalAdvance(plain);
    m.shown = m.plain_advance <= room ? m.text
                                      : button_text(fontMetrics().elidedText(plain, Qt::ElideRight, room).toStdString());
    m.room = room;
    return m.shown;
}

void Chip::update_tip() {
    QString plain = text();
    plain.replace(QStringLiteral("&&"), QStringLiteral("&"));
    const QString tip = shown_text() == text() ? tip_ : plain;
    if (toolTip() != tip) setToolTip(tip);
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool framed = look_ == Look::Field || (isEnabled() && underMouse());
    paint_box(painter, rect(), fill_, framed ? std::optional<QColor>(edge_) : std::nullopt, 6);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ink_);
    painter.drawText(rect().adjusted(pad_x(), pad_y(), -pad_x(), -pad_y()),
                     label_alignment_.toInt() | Qt::TextShowMnemonic, shown_text());
}

void Chip::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    update_tip();
}

ThemeToggle::ThemeToggle(QWidget* parent) : Chip(parent, QString::fromLatin1(element::theme_toggle)) {}

void ThemeToggle::apply() { Chip::apply(light_theme() ? "Dark theme" : "Light theme", false, false); }

ModeButton::ModeButton(QWidget* parent, const QString& id, std::string_view key, std::string_view label)
    : QPushButton(parent) {
    setObjectName(id);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QHBoxLayout* row = hbox(this, rem_px / 2, QMargins(rem_px * 3 / 4, rem_px / 4, rem_px * 3 / 4, rem_px / 4));
    key_ = new QLabel(qstr(key), this);
    name_ = new QLabel(qstr(label), this);
    for (QLabel* l : {key_, name_}) {
        l->setTextFormat(Qt::PlainText);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(l, 0, Qt::AlignVCenter);
    }
    key_->setObjectName(id + QStringLiteral("-key"));
    name_->setObjectName(id + QStringLiteral("-label"));
    name_->setAlignment(Qt::AlignCenter);
}

void ModeButton::apply(bool selected, bool enabled) {
    // Selection wins over the enabled test.
    const Slot text = selected ? Slot::Accent : (enabled ? Slot::Text : Slot::MutedText);
    mark_active(this, selected);
    const QColor fill = selected ? colour(Slot::ActiveChipBackground) : QColor();
    if (fill != fill_) {
        fill_ = fill;
        update();
    }
    set_label_look(key_, Slot::SecondaryText, small_px, 400);
    set_label_look(name_, text, normal_px, selected ? 600 : 400);
    // One width whether selected or not: the label keeps the room of its semibold form, so the
    // mode group keeps one width in every mode.
    QFont semibold = name_->font();
    semibold.setWeight(QFont::DemiBold);
    const int widest = widest_.advance(semibold, name_->text());
    if (name_->minimumWidth() != widest) name_->setMinimumWidth(widest);
}

void ModeButton::mousePressEvent(QMouseEvent* event) {
    press_for_next_frame(this, [&] { QPushButton::mousePressEvent(event); });
}

void ModeButton::paintEvent(QPaintEvent*) {
    // A plain fill, no bevel: the selected mode in ActiveChipBackground, the others see-through.
    if (fill_.isValid()) QPainter(this).fillRect(rect(), fill_);
}

QSize ModeButton::sizeHint() const { return layout()->sizeHint(); }

QSize ModeButton::minimumSizeHint() const { return layout()->minimumSize(); }

Slot pill_border_slot(PillTone tone) {
    switch (tone) {
    case PillTone::Neutral:
    case PillTone::Muted: return Slot::Border;
    case PillTone::Accent: return Slot::Accent;
    case PillTone::Warning: return Slot::Warning;
    case PillTone::Success: return Slot::SuccessPill;
    }
    return Slot::Border;
}

Slot pill_text_slot(PillTone tone) {
    switch (tone) {
    case PillTone::Neutral: return Slot::SecondaryText;
    case PillTone::Muted: return Slot::MutedText;
    case PillTone::Accent: return Slot::Accent;
    case PillTone::Warning: return Slot::Warning;
    case PillTone::Success: return Slot::SuccessPill;
    }
    return Slot::SecondaryText;
}

TonePill::TonePill(QWidget* parent, const QString& id) : QLabel(parent) {
    setObjectName(id);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAlignment(Qt::AlignCenter);
    // A 1 px border and 2 px by 8 px of padding around the text.
    setContentsMargins(9, 3, 9, 3);
}

void TonePill::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        paint_box(painter, rect(), colour(Slot::PanelBackground), colour(border_), 6);
    }
    QLabel::paintEvent(event);
}

void TonePill::apply(std::string_view text, PillTone tone) {
    const QString value = qstr(display_text(text, TextShape::Paragraph));
    if (value != full_) {
        full_ = value;
        updateGeometry();
    }
    // A theme toggle changes the text colour, and so the palette, which repaints the pill;
    // another border needs a repaint of its own.
    set_label_look(this, pill_text_slot(tone), small_px, 600);
    if (pill_border_slot(tone) != border_) {
        border_ = pill_border_slot(tone);
        update();
    }
    if (property("tone").toInt() != static_cast<int>(tone) || !property("tone").isValid())
        setProperty("tone", static_cast<int>(tone));
    fit_text();
}

QSize TonePill::sizeHint() const {
    // QLabel measures the text it shows; the pill asks for its whole text.
    QSize size = QLabel::sizeHint();
    size.rwidth() += full_width_.advance(font(), full_) - shown_width_.advance(font(), text());
    return size;
}

QSize TonePill::minimumSizeHint() const { return sizeHint(); }

void TonePill::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit_text();
}

void TonePill::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    fit_text();
}

void TonePill::fit_text() {
    // Until its row has laid it out the pill has no width of its own to fit.
    const QString shown =
        isVisible() ? cut_right(fontMetrics(), full_, full_width_.exact(font(), full_), contentsRect().width()) : full_;
    if (text() != shown) setText(shown);
    const QString tip = shown == full_ ? QString() : full_;
    if (toolTip() != tip) setToolTip(tip);
}

SectionHeader::SectionHeader(QWidget* parent, const QString& id) : TextLabel(parent, id) {
    setContentsMargins(8, 12, 8, 4);
}

void SectionHeader::apply(std::string_view text, Slot colour) { TextLabel::apply(text, colour, small_px, 600); }

OverflowRow::OverflowRow(QWidget* bar) : QWidget(bar) {
    setObjectName(bar->objectName() + QStringLiteral("-row"));
    bar->installEventFilter(this);
}

bool OverflowRow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) place();
    return handled;
}

bool OverflowRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return false;
}

void OverflowRow::place() {
    const QWidget* bar = parentWidget();
    const int least = layout() ? layout()->minimumSize().width() : 0;
    const QRect wanted(0, 0, std::max(bar->width(), least), bar->height());
    if (geometry() != wanted) setGeometry(wanted);
}

QHBoxLayout* hbox(QWidget* owner, int spacing, QMargins margins) {
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QVBoxLayout* vbox(QWidget* owner, int spacing, QMargins margins) {
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

}  // namespace lw::kit
