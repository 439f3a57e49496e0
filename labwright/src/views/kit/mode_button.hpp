// The header's mode buttons (Replay, Live, Compare).
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "protocol/display_text.hpp"

namespace lw::kit {

// A mode button: the key hint (0.75 rem, SecondaryText) then the label. Text Accent when
// selected (with background ActiveChipBackground and weight 600), else Text when enabled, else
// MutedText; it stays clickable in every state (the action applies the mode rules).
class ModeButton : public QPushButton {
    Q_OBJECT
public:
    ModeButton(QWidget* parent, const QString& id, const Shown& key, const Shown& label);
    void apply(bool selected, bool enabled);
    // The size of the two labels' row (a push button would measure its own empty text).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* key_;
    QLabel* name_;
    QColor fill_;  // the selected mode's fill; invalid: none
    // The label's room in its semibold form, measured once per font and text.
    QFont room_font_;
    QString room_text_;
    int room_ = 0;
};

}  // namespace lw::kit
