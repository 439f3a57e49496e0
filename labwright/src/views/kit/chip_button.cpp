/*
 * Sizes, cuts and paints a chip's label. The apply methods set the label and turn palette slots
 * into stored colours, which paintEvent uses. The size hints, the painting and the tooltip share
 * one cache of measurements, and shown_text decides for both painting and tooltip whether the
 * label is cut. Whatever changes the label, font, width or kept end must therefore drop the cached
 * values it affects and refresh the tooltip.
 */
#include "views/kit/chip_button.hpp"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <utility>

#include "views/kit/look.hpp"
#include "views/kit/paint_box.hpp"
#include "views/kit/text_bounds.hpp"
#include "views/kit/text_width.hpp"

namespace lw::kit {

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

// The label is set before the colours because set_colours ends by refreshing the tooltip from it.
// Muted wins over active for the text only: a chip that is both has ActiveChipBackground under
// MutedText.
void Chip::apply(const Shown& label, bool active, bool muted) {
    set_button_text(this, label);
    set_enabled(this, !muted);
    mark_active(this, active);
    // The disabled state keeps the same colours: the slots already say it is muted.
    set_colours(active ? Slot::ActiveChipBackground : Slot::ChipBackground,
                muted ? Slot::MutedText : (active ? Slot::ActiveChipText : Slot::ChipText));
}

void Chip::apply_field(const Shown& label) {
    set_button_text(this, label);
    set_colours(Slot::PanelBackground, Slot::SecondaryText);
}

void Chip::set_colours(Slot background, Slot text) {
    const QColor fill = colour(background), ink = colour(text), edge = colour(Slot::Border);
    // Resolved colours are compared, not slots, so a theme toggle repaints a chip whose slots
    // stayed the same. The tooltip is refreshed either way, as the label may have changed alone.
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

void Chip::keep_end(const Shown& end) {
    const QString kept = checked_qstr(end);
    if (kept == kept_end_) return;
    kept_end_ = kept;
    // Only the cut text depends on the kept end; the label's size and advance stay valid.
    measures_.room = -1;
    update();
    update_tip();
}

// The widths are measured at the next sizeHint, which updateGeometry makes the layout ask for.
void Chip::keep_room_of(const std::vector<Shown>& labels) {
    QStringList room;
    for (const Shown& label : labels) room.push_back(button_text(label));
    if (room == room_of_) return;
    room_of_ = std::move(room);
    room_width_ = -1;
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

// The cache holds one label at a time: asking for another text clears every value, so callers test
// each for its unset mark before use.
Chip::Measures& Chip::measures_for(const QString& text) const {
    if (measures_.text != text) {
        measures_ = Measures{};
        measures_.text = text;
    }
    return measures_;
}

void Chip::mousePressEvent(QMouseEvent* event) {
    press_for_next_frame(this, [&] { QPushButton::mousePressEvent(event); });
}

void Chip::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // cut_width_ needs no reset, as it compares the font itself at each call.
    if (event->type() == QEvent::FontChange) {
        measures_ = Measures{};
        room_width_ = -1;
    }
}

QSize Chip::sizeHint() const {
    Measures& m = measures_for(text());
    if (!m.label_valid) {
        m.label = fontMetrics().size(Qt::TextShowMnemonic, m.text);
        m.label_valid = true;
    }
    if (room_width_ < 0) {
        room_width_ = 0;
        for (const QString& label : room_of_)
            room_width_ = std::max(room_width_, fontMetrics().size(Qt::TextShowMnemonic, label).width());
    }
    // Example in the chip look: a label 40 px wide with a widest alternative of 60 gives 60 + 2 *
    // 8 = 76 px.
    return QSize(std::max(m.label.width(), room_width_) + 2 * pad_x(), m.label.height() + 2 * pad_y());
}

int Chip::cut_advance() const { return cut_width_.advance(font(), QStringLiteral("M…")); }

QSize Chip::minimumSizeHint() const {
    const QSize hint = sizeHint();
    if (!elide_) return hint;
    // The smaller of the two, so a label shorter than the cut form never asks for more than its
    // full size.
    return QSize(std::min(hint.width(), cut_advance() + 2 * rem_px), hint.height());
}

QString Chip::shown_text() const {
    // A chip that its row squeezed below its label (a fixed one too) still never shows half a
    // word: it is cut with "…".
    const int room = width() - 2 * pad_x();
    Measures& m = measures_for(text());
    if (m.room == room) return m.shown;
    // The cut is made on the text with single "&" and doubled again afterwards, so it cannot split
    // an "&&" pair. A chip 76 px wide has room for 60: an advance of 60 is shown whole, 61 is cut.
    QString plain = m.text;
    plain.replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (m.plain_advance < 0) m.plain_advance = fontMetrics().horizontalAdvance(plain);
    m.shown = m.plain_advance <= room ? m.text
                                      : checked_button_text(cut_keeping_end(fontMetrics(), plain, m.plain_advance, kept_end_, room).toStdString());
    m.room = room;
    return m.shown;
}

void Chip::update_tip() {
    QString plain = text();
    plain.replace(QStringLiteral("&&"), QStringLiteral("&"));
    // A tooltip draws "&" as it stands, so a cut label is given undoubled.
    const QString tip = shown_text() == text() ? tip_ : plain;
    set_plain_tip(this, tip);
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_Hover, set in the constructor, brings the repaint when the pointer enters or leaves; a
    // muted chip gets no hover border.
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

}  // namespace lw::kit
