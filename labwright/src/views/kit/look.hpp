// The kit's small pieces: text sizes, slot colours, the display step for labels, and setters
// that compare before they set (the pump may re-render every 80 ms, and an unchanged render
// must not restyle or relayout anything).
#pragma once

#include <QBoxLayout>
#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string_view>

#include "core/theme.hpp"
#include "protocol/display_text.hpp"

namespace lw::kit {

// Text sizes in pixels: the framework's root text size (rem) is 16 px.
inline constexpr int small_px = 12;    // 0.75 rem
inline constexpr int normal_px = 14;   // 0.875 rem
inline constexpr int heading_px = 18;  // 1.125 rem
inline constexpr int large_px = 20;    // 1.25 rem
inline constexpr int rem_px = 16;

QColor colour(Slot slot);
// "#rrggbb" of the slot in the current palette, for style sheets.
QString css(Slot slot);

// Shown text for a widget or a Qt model. An element id, an object name or a property that is
// never shown goes through qid.
QString qstr(const Shown& text);
QString qid(std::string_view id);
// Shown text through the widgets' one-line check (screen_text), for a Qt item no kit widget
// checks (a list widget's row).
QString checked_qstr(const Shown& text);
// A label for a button, through the widgets' one-line check (screen_text):
// "&" doubled, so that it shows instead of marking a mnemonic.
QString button_text(const Shown& text);
// The same for a cut of a label that was checked already (the kit's own cuts).
QString checked_button_text(std::string_view checked);

// Compare-then-set helpers. set_text passes the text through the widgets' check (screen_text)
// as a paragraph (its line feeds stay), so no control, override or open isolate reaches a
// label whatever the caller forgot.
void set_text(QLabel* label, const Shown& text);
void set_button_text(QPushButton* button, const Shown& text);

// A plain string given to a widget does not build (refuse_raw_text).
template <RawText T>
QString qstr(const T&) {
    refuse_raw_text<T>();
    return {};
}
template <RawText T>
QString button_text(const T&) {
    refuse_raw_text<T>();
    return {};
}
template <RawText T>
void set_text(QLabel*, const T&) {
    refuse_raw_text<T>();
}
template <RawText T>
void set_button_text(QPushButton*, const T&) {
    refuse_raw_text<T>();
}

void set_style(QWidget* widget, const QString& style_sheet);
void set_visible(QWidget* widget, bool visible);
void set_enabled(QWidget* widget, bool enabled);
void set_fixed_height(QWidget* widget, int height);
void set_fixed_width(QWidget* widget, int width);

// The width of "…" in the widget's font: the least an eliding label is cut to and still says
// that something is there.
int ellipsis_width(const QWidget* widget);

// A horizontal or vertical box layout without margins or spacing of its own.
QHBoxLayout* hbox(QWidget* owner, int spacing = 0, QMargins margins = {});
QVBoxLayout* vbox(QWidget* owner, int spacing = 0, QMargins margins = {});

// The "active" property (a style or a test reads it), set only when it changes.
void mark_active(QWidget* widget, bool active);

// A label's font (pixel size and weight) and text colour in its palette, both compared first.
void set_label_look(QLabel* label, Slot colour, int pixel_size, int weight);

// A pressed chip or mode button looks as it did. A push button's own press paints it again at
// once, inside the input event, and with it whatever else of the window waits for a paint: with
// updates held over the press, its repaint joins the next frame instead.
template <class Press>
void press_for_next_frame(QWidget* button, Press press) {
    button->setUpdatesEnabled(false);
    press();
    button->setUpdatesEnabled(true);
}

}  // namespace lw::kit
