// The small widget kit that every section and pane of the window is drawn with: chips, tone
// pills, mode buttons, section headers and plain-text labels, all coloured from the current
// theme's palette slots, and the keyed row pool for lists whose rows have element ids.
//
// Every setter compares before it sets: the pump may re-render every 80 ms, and an unchanged
// render must not restyle or relayout anything. Colours are slots, never values. Buttons and
// chips never take keyboard focus, so the keys stay with the window's key router.
//
// Each piece has a file of its own; this header gathers them for the sections and panes.
#pragma once

#include "views/kit/look.hpp"
#include "views/kit/text_width.hpp"
#include "views/kit/text_bounds.hpp"
#include "views/kit/line.hpp"
#include "views/kit/paint_box.hpp"
#include "views/kit/panel_look.hpp"
#include "views/kit/text_label.hpp"
#include "views/kit/chip_button.hpp"
#include "views/kit/theme_toggle.hpp"
#include "views/kit/mode_button.hpp"
#include "views/kit/tone_pill.hpp"
#include "views/kit/section_header.hpp"
#include "views/kit/overflow_row.hpp"
#include "views/kit/row_pool.hpp"
