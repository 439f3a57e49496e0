// The one set-up of a scroll area in the window, and the scroll bars' colours.
#pragma once

#include <QScrollArea>
#include <QString>

namespace lw {

// The thickness of every scroll bar (scroll_bar_style()).
inline constexpr int scroll_bar_px = 10;

// A vertical scroll area around `content` (a column that follows the area's width): no frame,
// no horizontal scroll bar, no focus, and transparent, so that the owner's background shows.
QScrollArea* vertical_scroll_area(QWidget* parent, QWidget* content, const QString& id);

// A horizontal scroll area around a row of controls that may be wider than its section: as
// high as the row, and as the scroll bar below it while the row does not fit; no frame, no
// vertical scroll bar, no focus, transparent.
QScrollArea* sideways_scroll_area(QWidget* parent, QWidget* content, const QString& id);

// Style-sheet rules for the scroll bars of a scrolling widget, in the current palette: the
// track in BarBackground, the handle in Border (SecondaryText while pressed). Qt's own scroll bars would
// keep the light style in the dark theme.
QString scroll_bar_style();
// Gives the scroll bars of `area` that style (on the bars themselves, so that nothing else
// below the area is restyled); does nothing while the palette is unchanged.
void style_scroll_bars(QAbstractScrollArea* area);

}  // namespace lw
