#include "views/kit/mode_button.hpp"

#include <QFont>
#include <QPainter>

#include "views/kit/look.hpp"

namespace lw::kit {

ModeButton::ModeButton(QWidget* parent, const QString& id, const Shown& key, const Shown& label)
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
    // mode group keeps one width in every mode. The room is measured as the label measures
    // itself (the laid-out text): the rounded advance can be a pixel short of that.
    QFont semibold = name_->font();
    semibold.setWeight(QFont::DemiBold);
    if (semibold != room_font_ || name_->text() != room_text_) {
        room_font_ = semibold;
        room_text_ = name_->text();
        room_ = QFontMetrics(semibold).size(0, room_text_).width();
    }
    const int widest = room_;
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

}  // namespace lw::kit
