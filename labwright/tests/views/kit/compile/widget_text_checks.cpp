// Compiled by the widget_text.* tests, once as written and once with each fault: a widget, a
// painted list, a canvas label, a Qt text and a view model's text member take shown text only,
// so a record's string (or a QString made of one) given to one of them without the display
// step, or a line that joined a plain string after the step, must stop the compile at the
// check that says so.
#include <QFont>
#include <QPainter>
#include <QString>

#include <string>
#include <vector>

#include "protocol/display_text.hpp"
#include "views/home/canvas_paint.hpp"
#include "views/model/home/runs_sheet.hpp"
#include "views/kit/chip_button.hpp"
#include "views/kit/look.hpp"
#include "views/kit/text_label.hpp"
#include "views/kit/tone_pill.hpp"
#include "views/kit/virtual_list.hpp"

namespace {

using lw::Shown;

struct Record {
    std::string frame;
};

struct FactModel {
    Shown title;
};

[[maybe_unused]] void show(const Record& r, lw::kit::TextLabel& label, lw::kit::Chip& chip, lw::kit::TonePill& pill,
                           lw::VirtualList& list, FactModel& model, lw::home::RunsCell& cell, QPainter& painter) {
    label.apply(lw::display_value(r.frame) + " (1.00, 0.50)", lw::Slot::Text);
    chip.apply("Robot frame", false, false);
    pill.apply(lw::display_text(r.frame), lw::PillTone::Accent);
    list.set_lines(std::vector<Shown>{"At cursor", lw::display_text(r.frame)});
    model.title = lw::display_value(r.frame);
    (void)lw::kit::qstr(lw::display_text(r.frame));
    cell.text = lw::display_text(r.frame);
    lw::views::paint_canvas_label(painter, QFont(), lw::display_value(r.frame) + " frame", Qt::black, {}, 12);
    lw::views::paint_canvas_label(painter, QFont(), "(sensor frame)", Qt::black, {}, 12);
#if defined(BREAK_RECORD_TO_LABEL)
    label.apply(r.frame, lw::Slot::Text);
#elif defined(BREAK_RECORD_TO_CHIP)
    chip.apply(r.frame, false, false);
#elif defined(BREAK_RECORD_TO_LIST)
    list.set_lines(std::vector<std::string>{r.frame});
#elif defined(BREAK_RECORD_TO_QT)
    (void)lw::kit::qstr(r.frame);
#elif defined(BREAK_RECORD_TO_MEMBER)
    model.title = r.frame;
#elif defined(BREAK_PLAIN_JOINED_AFTER_STEP)
    pill.apply(lw::display_value(r.frame) + r.frame, lw::PillTone::Accent);
#elif defined(BREAK_RECORD_TO_VIEW_MODEL)
    cell.text = r.frame;
#elif defined(BREAK_RECORD_TO_CANVAS)
    lw::views::paint_canvas_label(painter, QFont(), r.frame, Qt::black, {}, 12);
#elif defined(BREAK_QSTRING_TO_CANVAS)
    lw::views::paint_canvas_label(painter, QFont(), QString::fromStdString(r.frame), Qt::black, {}, 12);
#endif
}

}  // namespace
