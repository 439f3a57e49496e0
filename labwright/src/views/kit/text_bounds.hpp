// Service text bounded before a widget measures it. Qt lays a label's or a tooltip's whole text
// out to size it, and a refusal may carry a traceback of 64 KB (a stack of combining marks,
// line feeds, bidirectional overrides, each of them shown as its marker): laid out whole, one
// such text held the window for seconds. A widget is given what a screen can show of it.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/display_text.hpp"

class QWidget;

namespace lw::kit {

// The most characters a one-line place shows of a text: more than the widest window's line
// holds in any font the widgets use, so the cut lies past the right edge where it shows.
inline constexpr std::size_t line_characters = 2048;

// The most characters a wrapping label lays out of a text: more than its rows show in the tallest
// place that wraps one (100 rows of 80), and so little that a 60 KB text of markers lays out in
// milliseconds, where whole it took most of a second each layout.
inline constexpr std::size_t wrap_characters = 8192;

// "… N more characters not shown" (N the characters, a marker's counted as it shows).
Shown left_out_note(std::size_t characters);

// A tooltip of a shown text that fits `room` (pixels) in `font`: the text's head broken into
// rows no wider than the room (after a space where one is near, else between two characters,
// never inside a marker; each row closes the isolates it leaves open), as many rows as the
// room's height holds, and when anything was left out a last row saying how much
// (left_out_note), which takes the place of the last row only when the text goes on past it, so
// that a tip already bounded for the room comes back as it is. Only the head is measured.
QString bounded_tip(std::string_view shown, const QFont& font, QSize room);

// Sets `widget`'s tooltip to `tip` (a whole text; empty: none) through the one bounded step every
// widget's tooltip takes: bounded_tip in the tooltip font for the room the widget leaves it
// (tip_room), made again for that room each time the tip opens, and shown as the plain text it
// is. Qt draws a tooltip as rich text when it looks like markup, so a service text such as
// "<img src=…>" would be drawn as an image; such a tip is handed over escaped instead. A tip
// already bounded for that room comes back as it is.
void set_plain_tip(QWidget* widget, const QString& tip);
// What set_plain_tip hands to Qt for `tip` at `widget`'s room now, for a widget that shows its
// own tooltip (QToolTip::showText).
QString plain_bounded_tip(const QWidget* widget, const QString& tip);

// The room a tooltip of `widget` has: three quarters of its screen's available area, and no
// taller than the room above or below the widget (the larger), where Qt places a tip beside the
// pointer: a tip taller than both is not shown at all.
QSize tip_room(const QWidget* widget);

}  // namespace lw::kit
