// The overlay view's history column: workspace tools, saved service jobs (a painted chip
// list, since a workspace may hold hundreds; with the history status and "more"), the read-only detail chip, and the demo fixtures, in a vertical scroll
// area of fixed width. A chip label too long for the column ends in "…" and shows the whole
// label in its tooltip.
#pragma once

#include <QScrollArea>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "core/demo_fixtures.hpp"
#include "views/kit/chip_list.hpp"
#include "views/kit/kit.hpp"
#include "views/model/overlay/overlay_frame.hpp"
#include "views/section.hpp"
#include "views/kit/slot_fill.hpp"

namespace lw {

class OverlayHistoryColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int width_px = 232;

    OverlayHistoryColumn(QWidget* parent, PageContext& context);
    void apply(const OverlayFrameModel& m);

private:
    SlotFill* content_;
    QScrollArea* scroll_;
    kit::TextLabel* tools_header_;
    std::unique_ptr<kit::RowPool<kit::Chip>> tools_;
    kit::TextLabel* jobs_header_;
    kit::TextLabel* history_status_;
    ChipList* jobs_;
    std::vector<RunChoice> saved_job_runs_;  // what each row of jobs_ picks
    kit::Chip* more_history_;
    kit::Chip* detail_readonly_;
    kit::Chip* demo_view_;
    kit::TextLabel* demo_note_;
    std::array<kit::Chip*, demo_fixtures.size()> demo_runs_{};
    kit::Chip* demo_diff_;
    kit::Chip* stream_;
};

// `text` cut with "…" to `width` pixels of `font` where the font's cut puts it, between whole
// markers and with the isolates it cuts closed (cut_shown); the text itself when it fits.
Shown cut_to_width(const Shown& text, const QFont& font, int width);

// Applies `chip` to `widget`, its label cut with "…" to `text_width` pixels of the chip font;
// the tooltip holds the whole label when it was cut, else nothing.
void apply_elided_chip(kit::Chip* widget, const home::Chip& chip, int text_width);

}  // namespace lw
