// A small badge whose tone picks its border and text slots.
#pragma once

#include <QLabel>
#include <QString>

#include <string_view>
#include <vector>

#include "core/chip.hpp"
#include "core/theme.hpp"
#include "views/kit/look.hpp"
#include "views/kit/text_width.hpp"

namespace lw::kit {

// The tone of a pill, as the view models give it: border slot and text slot.
Slot pill_border_slot(PillTone tone);
Slot pill_text_slot(PillTone tone);

// A small non-interactive badge: 1 px border, background PanelBackground, 0.75 rem, weight 600.
// Squeezed below its text by its row, a pill shows the text cut with "…" and the whole text
// in its tooltip; it still asks for the whole text's width.
class TonePill : public QLabel {
    Q_OBJECT
public:
    TonePill(QWidget* parent, const QString& id);
    void apply(const Shown& text, PillTone tone);
    template <RawText T>
    void apply(const T&, PillTone) { refuse_raw_text<T>(); }

    // Asks for the room of the widest of `texts`, so a change among them moves nothing beside
    // the pill; a row without that room may squeeze it down to the first one's room, whatever
    // it reads (a text wider than the pill is then cut with "…").
    void keep_room_of(const std::vector<Shown>& texts);

    QString full_text() const { return full_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fit_text();
    QString full_;
    QStringList room_of_;
    Slot border_ = Slot::Border;
    mutable TextWidth full_width_;
};

}  // namespace lw::kit
