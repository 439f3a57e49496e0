// A painted column of chips, one per row, for lists that may hold hundreds of entries (the
// saved service jobs): no widget per row, and a paint draws only the rows it exposes. Rows
// look like the kit's chips (active, muted, hover border); a click on a row that is not
// muted hands the row's place to its owner, which knows what the row picks. A label too long
// for the column ends in "…" and its tooltip shows the whole label.
#pragma once

#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/chip.hpp"
#include "views/kit/theme_stamp.hpp"

namespace lw {

class ChipList : public QWidget {
    Q_OBJECT
public:
    static constexpr int row_height_px = 22;
    static constexpr int gap_px = 6;

    // `click` gets the place of a row clicked in the chips last applied.
    ChipList(QWidget* parent, const QString& id, std::function<void(std::size_t row)> click);
    // The font of the kit's chips (0.75 rem, weight 500), for measuring chip labels.
    static QFont chip_font();
    // Repaints and resizes only when the chips or the theme changed.
    void apply(const std::vector<Chip>& chips);

    const std::vector<Chip>& chips() const { return chips_; }
    // Row i's rectangle in this widget, its label as shown (cut or whole) and whole; labels
    // are shown through screen_text().
    QRect row_rect(int row) const;
    QString shown_label(int row) const;
    QString full_label(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    int row_at(QPoint point) const;
    // Row i's rectangle for its label as shown: a paint cuts each label once.
    QRect row_rect(int row, const QString& shown) const;

    std::function<void(std::size_t row)> click_;
    std::vector<Chip> chips_;
    kit::ThemeStamp theme_;
    int hover_ = -1;
};

}  // namespace lw
