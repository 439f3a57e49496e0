#include "views/kit/scroll_area.hpp"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>
#include <climits>

#include "views/kit/kit.hpp"

namespace lw {

namespace {

// No frame, no focus, transparent, the content following the area's size; the window's scroll
// bars, which read the palette when they paint, so a theme toggle leaves the area as it is.
QScrollArea* set_up(QScrollArea* area, QWidget* content, const QString& id) {
    if (!id.isEmpty()) area->setObjectName(id);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    style_scroll_bars(area);
    return area;
}

}  // namespace

QScrollArea* vertical_scroll_area(QWidget* parent, QWidget* content, const QString& id) {
    QScrollArea* area = set_up(new QScrollArea(parent), content, id);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

namespace {

class SidewaysScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override { return QSize(QScrollArea::sizeHint().width(), wanted_height()); }
    QSize minimumSizeHint() const override { return QSize(0, wanted_height()); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        // The scroll bar comes and goes with the width: the height follows it.
        if (height() != wanted_height()) updateGeometry();
    }

private:
    int wanted_height() const {
        const QWidget* content = widget();
        if (!content) return 0;
        const QSize least = content->minimumSizeHint();
        return least.height() + (least.width() > width() ? scroll_bar_px : 0);
    }
};

}  // namespace

QScrollArea* sideways_scroll_area(QWidget* parent, QWidget* content, const QString& id) {
    QScrollArea* area = set_up(new SidewaysScrollArea(parent), content, id);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return area;
}

namespace {

constexpr int handle_inset_px = 2;
// The shortest a handle gets on a long content: 24 px painted, within its insets.
constexpr int handle_min_px = 24 + 2 * handle_inset_px;

// The scroll bars' look, drawn from the palette slots when a bar paints: the track in
// BarBackground, a handle 2 px inside it in Border (SecondaryText while pressed), no
// arrow buttons. One style object serves every bar and reads the slots at paint time, so a
// theme toggle costs a repaint per bar, and giving a bar its look parses no style sheet.
class ScrollBarStyle : public QProxyStyle {
public:
    explicit ScrollBarStyle(const QString& base) : QProxyStyle(base) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent) return scroll_bar_px;
        if (metric == PM_ScrollBarSliderMin) return handle_min_px;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
        // The groove is the whole bar: no arrow buttons take a part of it.
        const QRect area = bar->rect;
        const bool across = bar->orientation == Qt::Horizontal;
        const int length = across ? area.width() : area.height();
        int handle = length;
        if (bar->maximum != bar->minimum) {
            const qint64 range = qint64(bar->maximum) - bar->minimum;
            handle = static_cast<int>(qint64(bar->pageStep) * length / (range + bar->pageStep));
            if (handle < handle_min_px || range > INT_MAX / 2) handle = handle_min_px;
            handle = std::min(handle, length);
        }
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                                  bar->upsideDown);
        const int end = start + handle;
        QRect part;
        switch (sub) {
        case SC_ScrollBarGroove: part = area; break;
        case SC_ScrollBarSlider:
            part = across ? QRect(area.left() + start, area.top(), handle, area.height())
                          : QRect(area.left(), area.top() + start, area.width(), handle);
            break;
        case SC_ScrollBarSubPage:
            part = across ? QRect(area.left(), area.top(), start, area.height())
                          : QRect(area.left(), area.top(), area.width(), start);
            break;
        case SC_ScrollBarAddPage:
            part = across ? QRect(area.left() + end, area.top(), length - end, area.height())
                          : QRect(area.left(), area.top() + end, area.width(), length - end);
            break;
        default: return QRect();
        }
        return visualRect(bar->direction, area, part);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
        painter->fillRect(bar->rect, kit::colour(Slot::BarBackground));
        const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
        const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget)
                                 .adjusted(handle_inset_px, handle_inset_px, -handle_inset_px, -handle_inset_px);
        if (!handle.isEmpty()) painter->fillRect(handle, kit::colour(pressed ? Slot::SecondaryText : Slot::Border));
    }
};

QStyle* scroll_bar_look() {
    // Owned by the application; made again should a later application replace it.
    static QPointer<QStyle> look;
    if (!look) {
        look = new ScrollBarStyle(QApplication::style()->name());
        look->setParent(qApp);
    }
    return look;
}

}  // namespace

void style_scroll_bars(QAbstractScrollArea* area) {
    QStyle* look = scroll_bar_look();
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        // Asked of the bar's own flag: under a style sheet its style() answers the sheet's style.
        if (bar->property("scroll-look").value<QObject*>() == look) continue;
        bar->setStyle(look);
        bar->setProperty("scroll-look", QVariant::fromValue<QObject*>(look));
    }
}

}  // namespace lw
