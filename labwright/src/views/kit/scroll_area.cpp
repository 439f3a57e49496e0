#include "views/kit/scroll_area.hpp"

#include <QResizeEvent>
#include <QScrollBar>

#include "views/kit/kit.hpp"

namespace lw {

namespace {

// No frame, no focus, transparent, the content following the area's size.
QScrollArea* set_up(QScrollArea* area, QWidget* content, const QString& id) {
    if (!id.isEmpty()) area->setObjectName(id);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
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

QString scroll_bar_style() {
    return QStringLiteral(
               "QScrollBar:vertical { background: %1; width: %4px; margin: 0; border: none; }"
               "QScrollBar:horizontal { background: %1; height: %4px; margin: 0; border: none; }"
               "QScrollBar::handle { background: %2; border-radius: 4px; margin: 2px; }"
               "QScrollBar::handle:pressed { background: %3; }"
               "QScrollBar::handle:vertical { min-height: 24px; }"
               "QScrollBar::handle:horizontal { min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(kit::css(Slot::BarBackground), kit::css(Slot::Border), kit::css(Slot::SecondaryText))
        .arg(scroll_bar_px);
}

void style_scroll_bars(QAbstractScrollArea* area) {
    const QString style = scroll_bar_style();
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        kit::set_style(bar, style);
    }
}

}  // namespace lw
