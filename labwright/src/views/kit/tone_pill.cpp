#include "views/kit/tone_pill.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/visible_text.hpp"
#include "views/kit/look.hpp"
#include "views/kit/paint_box.hpp"
#include "views/kit/text_bounds.hpp"

namespace lw::kit {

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
        // In a room kept for a wider text the box holds its own text, at the room's left.
        QRect box = rect();
        if (!room_of_.isEmpty()) {
            const QMargins edges = contentsMargins();
            box.setWidth(std::min(width(), static_cast<int>(std::ceil(full_width_.exact(font(), full_))) + edges.left() +
                                               edges.right() + 2 * margin()));
        }
        paint_box(painter, box, colour(Slot::PanelBackground), colour(border_), 6);
    }
    QLabel::paintEvent(event);
}

void TonePill::apply(const Shown& text, PillTone tone) {
    const QString value = qid(screen_text(text.str(), TextShape::Paragraph));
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

void TonePill::keep_room_of(const std::vector<Shown>& texts) {
    QStringList room;
    for (const Shown& text : texts) room.push_back(qid(screen_text(text.str(), TextShape::Paragraph)));
    if (room == room_of_) return;
    room_of_ = std::move(room);
    setSizePolicy(room_of_.isEmpty() ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAlignment(room_of_.isEmpty() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    updateGeometry();
}

QSize TonePill::sizeHint() const {
    // The whole text's width, as fit_text compares it (unrounded), rounded up: a pill given
    // its hint shows its whole text, and one cut while its row had no room grows back whole
    // when it has. QLabel measures the text it shows, which may be the cut one.
    QSize size = QLabel::sizeHint();
    const QMargins edges = contentsMargins();
    qreal widest = full_width_.exact(font(), full_);
    const QFontMetricsF metrics(font());
    for (const QString& kept : room_of_) widest = std::max(widest, metrics.horizontalAdvance(kept));
    const int whole = static_cast<int>(std::ceil(widest)) + edges.left() + edges.right() + 2 * margin();
    size.setWidth(text() == full_ ? std::max(size.width(), whole) : whole);
    return size;
}

QSize TonePill::minimumSizeHint() const {
    if (room_of_.isEmpty()) return sizeHint();
    const QMargins edges = contentsMargins();
    const qreal least = QFontMetricsF(font()).horizontalAdvance(room_of_.front());
    return QSize(static_cast<int>(std::ceil(least)) + edges.left() + edges.right() + 2 * margin(), sizeHint().height());
}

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
    set_plain_tip(this, tip);
}

}  // namespace lw::kit
