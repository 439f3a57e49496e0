/*
 * Paints a column of chips in one widget and finds the row under the pointer by arithmetic. Rows
 * have a fixed pitch of row_height_px + gap_px, 28 px, which painting, hit testing and the height
 * hint must all share. apply stores the chips; paint and mouse events then work out labels and
 * rectangles from them and the current width, so nothing per row has to be kept in step. A row of
 * -1 means no chip.
 */
#include "views/kit/chip_list.hpp"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "views/kit/kit.hpp"
#include "views/kit/text_bounds.hpp"
#include "core/visible_text.hpp"

namespace lw {
namespace {

constexpr int padding_px = 8;

}  // namespace

QFont ChipList::chip_font() {
    QFont font;
    font.setPixelSize(kit::small_px);
    font.setWeight(QFont::Medium);
    return font;
}

ChipList::ChipList(QWidget* parent, const QString& id, std::function<void(std::size_t row)> click)
    : QWidget(parent), click_(std::move(click)) {
    setObjectName(id);
    // Without tracking, move events come only while a button is held, and the hover border would
    // not follow the pointer.
    setMouseTracking(true);
    // The column takes whatever width it is given, hence the hint's width of 0; its height follows
    // from the number of rows.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFont(chip_font());
}

void ChipList::apply(const std::vector<Chip>& chips) {
    // Called on its own line so that it runs even when the chips differ; inside the test below it
    // could be skipped.
    const bool theme_changed = theme_.renew();
    if (chips == chips_ && !theme_changed) return;
    const bool resized = chips.size() != chips_.size();
    chips_ = chips;
    if (resized) updateGeometry();
    update();
}

QSize ChipList::sizeHint() const {
    const int n = static_cast<int>(chips_.size());
    // No gap follows the last row: 3 rows take 3 * 22 + 2 * 6 = 78 px.
    return QSize(0, n == 0 ? 0 : n * row_height_px + (n - 1) * gap_px);
}

QSize ChipList::minimumSizeHint() const { return sizeHint(); }

QRect ChipList::row_rect(int row) const { return row_rect(row, shown_label(row)); }

QRect ChipList::row_rect(int row, const QString& shown) const {
    // Rounded up so a fraction of a pixel does not clip the label: an advance of 40.3 gives 41 +
    // 16 = 57 px, at most the widget's width.
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(shown))) + 2 * padding_px;
    return QRect(0, row * (row_height_px + gap_px), std::min(width, this->width()), row_height_px);
}

QString ChipList::full_label(int row) const {
    if (row < 0 || row >= static_cast<int>(chips_.size())) return {};
    // Painted here, so the widgets' check is made here.
    return kit::checked_qstr(chips_[static_cast<std::size_t>(row)].label);
}

QString ChipList::shown_label(int row) const {
    if (row < 0 || row >= static_cast<int>(chips_.size())) return {};
    return kit::cut_right(fontMetrics(), full_label(row), width() - 2 * padding_px);
}

int ChipList::row_at(QPoint point) const {
    // At y = 25 the division gives row 0, but its chip ends at 21, so the rectangle test below
    // turns the gap into -1. Negative y needs its own test, since -5 / 28 is 0 in C++.
    const int row = point.y() / (row_height_px + gap_px);
    if (point.y() < 0 || row >= static_cast<int>(chips_.size())) return -1;
    return row_rect(row).contains(point) ? row : -1;
}

void ChipList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const int step = row_height_px + gap_px;
    // Only rows touching the exposed area are drawn: y from 50 to 90 gives rows 1 to 3. With no
    // chips, last is -1 and the loop does not run.
    const int first = std::max(0, event->rect().top() / step);
    const int last = std::min(static_cast<int>(chips_.size()) - 1, event->rect().bottom() / step);
    for (int row = first; row <= last; ++row) {
        const Chip& chip = chips_[static_cast<std::size_t>(row)];
        const QString label = shown_label(row);
        const QRect box = row_rect(row, label);
        const QRectF rect = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool framed = row == hover_ && !chip.muted;
        kit::paint_box(painter, box, kit::colour(chip.background()),
                       framed ? std::optional<QColor>(kit::colour(Slot::Border)) : std::nullopt, 6);
        painter.setPen(kit::colour(chip.text_slot()));
        // A label's ink stays in its chip: stacked marks or a tall glyph draw nothing on the rows around.
        painter.save();
        painter.setClipRect(box);
        painter.drawText(rect.adjusted(padding_px, 0, -padding_px + 1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         label);
        painter.restore();
    }
}

void ChipList::mouseMoveEvent(QMouseEvent* event) {
    const int row = row_at(event->position().toPoint());
    // Moving within one row costs no repaint. Row -1 must be ruled out before the chip is looked
    // up.
    if (row != hover_) {
        hover_ = row;
        setCursor(row >= 0 && !chips_[static_cast<std::size_t>(row)].muted ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ChipList::leaveEvent(QEvent* event) {
    if (hover_ >= 0) {
        hover_ = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void ChipList::mouseReleaseEvent(QMouseEvent* event) {
    const int row = row_at(event->position().toPoint());
    if (event->button() == Qt::LeftButton && row >= 0 && !chips_[static_cast<std::size_t>(row)].muted) {
        // The list is not touched after this call, as the owner may apply new chips from it.
        click_(static_cast<std::size_t>(row));
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool ChipList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Rows differ in their tips, so the widget's single tooltip cannot serve. In a gap both
        // labels are empty and any open tip is hidden, as it is over a label shown whole.
        const int row = row_at(help->pos());
        const QString full = full_label(row);
        if (row >= 0 && shown_label(row) != full) QToolTip::showText(help->globalPos(), kit::plain_bounded_tip(this, full), this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace lw
