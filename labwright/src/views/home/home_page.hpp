// The home screen of a window: header, task strip, main row (sidebar, then the centre column
// of stage row, timeline block and task dock), footer, and at most one overlay above it all
// (the command palette or the runs sheet; the header's menu shares their owner). The page computes the home frame model once per
// render and hands it to every section it shows.
//
// How a section plugs in:
//   - The section is a `lw::Section` (views/section.hpp) built with (QWidget* parent,
//     PageContext& context); it reads the Workbench in apply(const Workbench&, const
//     frame::HomeFrame&) and reaches the core only through context.click(element_id) (or
//     context.host / launchers for what a click listener cannot express).
//   - Each section is made in exactly one place, the matching make_*() in home_page.cpp.
//   - The page decides presence and size (the layout of the home frame model) and calls
//     apply() only on sections that are shown; the section decides its own content.
//   - The palette overlay is a `PaletteSection` (open_palette / dismiss_palette), which the
//     window calls for Host::open_palette and Host::dismiss_palette.
#pragma once

#include <QWidget>

#include "views/kit/overlay_owner.hpp"
#include "views/section.hpp"
#include "views/kit/slot_fill.hpp"

class QScrollArea;
class QBoxLayout;

namespace lw {

class HomeHeaderBar;
class RunsSheetSection;
class HomeFooterBar;

class HomePage : public SlotFill {
    Q_OBJECT
public:
    HomePage(QWidget* parent, PageContext& context);
    // The whole home screen from the Workbench; `now` is this render's one instant.
    void apply(const Workbench& wb, Instant now);

    PaletteSection* palette_overlay() const { return palette_; }
    // The one owner of the palette, the runs sheet and the header's menu.
    kit::OverlayOwner* overlays() const { return overlays_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The one place where each section is made (see above).
    Section* make_task_strip(QWidget* parent);
    Section* make_sidebar(QWidget* parent);
    Section* make_live_panel(QWidget* parent);
    Section* make_live_events(QWidget* parent);
    Section* make_scene_panel_a(QWidget* parent);
    Section* make_scene_panel_b(QWidget* parent);
    Section* make_scene_differences(QWidget* parent);
    Section* make_scene_inspector(QWidget* parent);
    Section* make_timeline(QWidget* parent);
    Section* make_task_dock(QWidget* parent);
    PaletteSection* make_palette_overlay(QWidget* parent);
    RunsSheetSection* make_runs_sheet(QWidget* parent);

    void show_section(Section* section, bool shown, const Workbench& wb);
    void fit_columns();

    PageContext& context_;
    frame::HomeFrame frame_;
    HomeHeaderBar* header_;
    Section* task_strip_;
    QScrollArea* sidebar_scroll_;
    Section* sidebar_;
    Section* live_panel_;
    Section* live_events_;
    Section* scene_a_;
    Section* scene_b_;
    Section* differences_;
    Section* inspector_;
    Section* timeline_;
    Section* task_dock_;
    HomeFooterBar* footer_;
    PaletteSection* palette_;
    RunsSheetSection* runs_sheet_;
    kit::OverlayOwner* overlays_;
    kit::OverlayOwner::Id palette_id_ = 0;
    kit::OverlayOwner::Id sheet_id_ = 0;
};

}  // namespace lw
