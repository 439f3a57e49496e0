// The kit's chip: a compact button painted from the palette slots.
#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/theme.hpp"
#include "views/kit/look.hpp"
#include "views/kit/text_width.hpp"

namespace lw::kit {

// A compact button of the chip look: background ActiveChipBackground when active else
// ChipBackground; text MutedText when muted, else ActiveChipText when active, else ChipText. A muted chip is disabled (takes no clicks).
// The property "active" tells whether it is marked selected.
//
// An eliding chip (set_elide) shrinks below its label's width in a narrow column. Any chip
// narrower than its label paints it cut with "…" and carries the whole label in its tooltip.
//
// The field look (the header's search box) frames the label in a 1 px border of slot 3 over
// background slot 1, text 0.875 rem in slot 5, padded 0.75 rem across and 0.25 rem down.
class Chip : public QPushButton {
    Q_OBJECT
public:
    enum class Look : std::uint8_t { Chip, Field };
    Chip(QWidget* parent, const QString& id, Look look = Look::Chip);
    void apply(const Shown& label, bool active, bool muted);
    // The field look's colours; never muted.
    void apply_field(const Shown& label);
    template <RawText T>
    void apply(const T&, bool, bool) { refuse_raw_text<T>(); }
    template <RawText T>
    void apply_field(const T&) { refuse_raw_text<T>(); }

    void set_elide(bool elide);
    // The end of its label kept whole where the label is cut (an arm's seed, " · 11"), as a
    // scene title keeps it (cut_keeping_end); empty: none kept.
    void keep_end(const Shown& end);
    // A chip that shows one of `labels` by turns is as wide as the widest of them whatever it
    // shows, so a change of its label moves nothing beside it.
    void keep_room_of(const std::vector<Shown>& labels);
    // A tooltip of its own, shown while the label is whole (a cut label's tip is the label).
    void set_tip(const QString& tip);
    // Where the label sits in a chip wider than it (centred unless told).
    void set_label_alignment(Qt::Alignment alignment);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The label as painted at the current width (the whole label when it fits).
    QString shown_text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int cut_advance() const;
    void update_tip();
    void set_colours(Slot background, Slot text);
    // Inside the border for the field look.
    int pad_x() const { return look_ == Look::Field ? 13 : 8; }
    int pad_y() const { return look_ == Look::Field ? 5 : 3; }
    Look look_;
    bool elide_ = false;
    QString tip_;
    QString kept_end_;
    QStringList room_of_;
    mutable int room_width_ = -1;  // the widest of room_of_, measured when first asked
    Qt::Alignment label_alignment_ = Qt::AlignCenter;
    QColor fill_, ink_, edge_;
    // Measuring a label shapes its text: the last answers are kept for the label, width and
    // font they were measured for (a render or a theme toggle asks again for the same ones).
    struct Measures {
        QString text;
        int room = -1;
        QString shown;
        QSize label;
        bool label_valid = false;
        int plain_advance = -1;  // the label without its doubled "&"
    };
    mutable Measures measures_;
    mutable TextWidth cut_width_;  // "M…", which only the font changes
    Measures& measures_for(const QString& text) const;
};

}  // namespace lw::kit
