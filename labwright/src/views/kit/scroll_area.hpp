// The one set-up of a scroll area in the window, and the scroll bars' colours.
#pragma once

#include <QScrollArea>
#include <QString>

namespace lw {

// The thickness of every scroll bar (style_scroll_bars()).
inline constexpr int scroll_bar_px = 10;

// A vertical scroll area around `content` (a column that follows the area's width): no frame,
// no horizontal scroll bar, no focus, the window's scroll bars (style_scroll_bars()), and
// transparent, so that the owner's background shows.
QScrollArea* vertical_scroll_area(QWidget* parent, QWidget* content, const QString& id);

// A horizontal scroll area around a row of controls that may be wider than its section: as
// high as the row, and as the scroll bar below it while the row does not fit; no frame, no
// vertical scroll bar, no focus, the window's scroll bars, transparent.
QScrollArea* sideways_scroll_area(QWidget* parent, QWidget* content, const QString& id);

// Gives the scroll bars of `area` the window's look, drawn from the current palette: the track
// in BarBackground, the handle in Border (SecondaryText while pressed), no arrow buttons. Qt's
// own scroll bars would keep the light style in the dark theme. On the bars themselves, so that
// nothing else below the area is restyled; a bar that has the look is left as it is.
void style_scroll_bars(QAbstractScrollArea* area);

}  // namespace lw
