/*
 * Builds scroll areas that move only vertically and gives scroll bars a common style. The theme's
 * colours are written into the style string, so style_scroll_bars has to run again after a theme
 * change.
 */
#include "views/scroll_area.hpp"

#include <QScrollBar>

#include "views/kit.hpp"

namespace lw {

QScrollArea* vertical_scroll_area(QWidget* parent, QWidget* content, const QString& id) {
    auto* area = new QScrollArea(parent);
    if (!id.isEmpty()) area->setObjectName(id);
    area->setWidget(content);
    // The content follows the viewport's width, so it needs no horizontal bar; content with a
    // larger minimum width is cut off at the side.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns this fill on; with both fills off, whatever lies
    // behind the area shows through.
    content->setAutoFillBackground(false);
    return area;
}

QString scroll_bar_style() {
    return QStringLiteral(
               "QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }"
               "QScrollBar:horizontal { background: %1; height: 10px; margin: 0; border: none; }"
               "QScrollBar::handle { background: %2; border-radius: 4px; margin: 2px; }"
               "QScrollBar::handle:pressed { background: %3; }"
               "QScrollBar::handle:vertical { min-height: 24px; }"
               "QScrollBar::handle:horizontal { min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(kit::css(Slot::BarBackground), kit::css(Slot::Border), kit::css(Slot::SecondaryText));
}

void style_scroll_bars(QAbstractScrollArea* area) {
    const QString style = scroll_bar_style();
    // Set on the bars and not on the area, whose style sheet would also reach the content.
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        kit::set_style(bar, style);
    }
}

}  // namespace lw
