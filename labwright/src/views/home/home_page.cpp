#include "views/home/home_page.hpp"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "views/home/home_bars.hpp"
#include "views/kit/scroll_area.hpp"
#include "views/kit/kit.hpp"
#include "views/home/scene_inspector.hpp"
#include "views/home/scene_panel.hpp"
#include "views/home/timeline_strip.hpp"
#include "views/home/command_palette.hpp"
#include "views/home/live_panel.hpp"
#include "views/home/runs_sheet.hpp"
#include "views/home/sidebar.hpp"
#include "views/home/task_dock.hpp"
#include "views/home/workflow_strip.hpp"
#include "workflow/launchers.hpp"

namespace lw {

namespace {
constexpr int overlay_top = 56;  // the overlays' outer layers start this far below the window's top
// The main row's fixed columns as the layout table has them, and the least each gives way to
// in a window too narrow for them beside the stage (their texts still cut with "…" there).
constexpr int sidebar_width = 232, sidebar_least = 150;
constexpr int side_column_width = 300, side_column_least = 190;
using views::inspector_width;
constexpr int row_padding = 8, row_gap = 8;
// The live panel reads whole (its facts beside their labels) from this width.
constexpr int live_panel_usable = 360;
}  // namespace

// The sections. Each make_*() is the only place its section is made.

Section* HomePage::make_task_strip(QWidget* parent) {
    return new WorkflowStripSection(parent, context_);
}
Section* HomePage::make_sidebar(QWidget* parent) {
    return new SidebarSection(parent, context_);
}
Section* HomePage::make_live_panel(QWidget* parent) {
    return new LivePanelSection(parent, context_);
}
Section* HomePage::make_live_events(QWidget* parent) {
    return new LiveEventsSection(parent, context_);
}
Section* HomePage::make_scene_panel_a(QWidget* parent) {
    return new ScenePanelSection(parent, context_, ArmSide::A);
}
Section* HomePage::make_scene_panel_b(QWidget* parent) {
    return new ScenePanelSection(parent, context_, ArmSide::B);
}
Section* HomePage::make_scene_differences(QWidget* parent) {
    return new SceneDifferencesSection(parent, context_);
}
Section* HomePage::make_scene_inspector(QWidget* parent) {
    return new SceneInspectorSection(parent, context_);
}
Section* HomePage::make_timeline(QWidget* parent) {
    return new TimelineSection(parent, context_);
}
Section* HomePage::make_task_dock(QWidget* parent) {
    return new TaskDockSection(parent, context_);
}
PaletteSection* HomePage::make_palette_overlay(QWidget* parent) {
    return new CommandPaletteSection(parent, context_);
}
RunsSheetSection* HomePage::make_runs_sheet(QWidget* parent) {
    return new RunsSheetSection(parent, context_);
}

HomePage::HomePage(QWidget* parent, PageContext& context)
    : SlotFill(parent, QStringLiteral("home-root"), Slot::WindowBackground), context_(context) {
    QVBoxLayout* root = kit::vbox(this);
    // Painted with the window's own repaint, not apart from it: an opaque page shown by the
    // page stack is painted once on its own and then again under the stack's update, in one frame.
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    header_ = new HomeHeaderBar(this, context_);
    task_strip_ = make_task_strip(this);
    task_strip_->setFixedHeight(38);

    auto* main_row = new QWidget(this);
    main_row->setObjectName(QStringLiteral("home-main-row"));
    QHBoxLayout* row = kit::hbox(main_row, 8, QMargins(8, 8, 8, 8));

    sidebar_ = make_sidebar(main_row);
    sidebar_scroll_ = vertical_scroll_area(main_row, sidebar_, QStringLiteral("home-sidebar-scroll"));
    sidebar_scroll_->setFixedWidth(sidebar_width);

    auto* centre = new QWidget(main_row);
    centre->setObjectName(QStringLiteral("home-centre"));
    centre->setMinimumWidth(0);
    QVBoxLayout* column = kit::vbox(centre, 8);

    auto* stage = new QWidget(centre);
    stage->setObjectName(QStringLiteral("home-stage"));
    // The stage row gives way first (basis 0, minimum height 0): the timeline block and the
    // dock keep their heights above the footer in a low window.
    stage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    QHBoxLayout* stage_row = kit::hbox(stage, 8);
    live_panel_ = make_live_panel(stage);
    live_events_ = make_live_events(stage);
    live_events_->setFixedWidth(side_column_width);
    scene_a_ = make_scene_panel_a(stage);
    scene_b_ = make_scene_panel_b(stage);
    differences_ = make_scene_differences(stage);
    differences_->setFixedWidth(side_column_width);
    inspector_ = make_scene_inspector(stage);
    inspector_->setFixedWidth(inspector_width);
    stage_row->addWidget(live_panel_, 1);
    stage_row->addWidget(live_events_);
    stage_row->addWidget(scene_a_, 1);
    stage_row->addWidget(scene_b_, 1);
    stage_row->addWidget(differences_);
    stage_row->addWidget(inspector_);

    timeline_ = make_timeline(centre);
    task_dock_ = make_task_dock(centre);
    task_dock_->setFixedHeight(212);
    column->addWidget(stage, 1);
    column->addWidget(timeline_);
    column->addWidget(task_dock_);

    row->addWidget(sidebar_scroll_);
    row->addWidget(centre, 1);

    footer_ = new HomeFooterBar(this, context_);

    root->addWidget(header_);
    root->addWidget(task_strip_);
    root->addWidget(main_row, 1);
    root->addWidget(footer_);

    // The overlays lie outside the layout, above every section, from 56 px down. One owner
    // holds them and the header's menu: a press outside the open one (the header included)
    // dismisses it as Escape does and goes no further.
    palette_ = make_palette_overlay(this);
    runs_sheet_ = make_runs_sheet(this);
    palette_->hide();
    runs_sheet_->hide();
    overlays_ = new kit::OverlayOwner(this);
    overlays_->setObjectName(QStringLiteral("home-overlay-owner"));
    // Each one's way out closes that overlay only: one opened in its place (Ctrl+K over the
    // sheet) is what the Workbench shows now, and stays.
    const auto closes = [this](HomeOverlay overlay) {
        return [this, overlay] {
            if (context_.workbench.panes.overlay == overlay) context_.close_overlay();
        };
    };
    palette_id_ = overlays_->add({palette_, {palette_->panel()}, closes(HomeOverlay::Palette), true});
    sheet_id_ = overlays_->add({runs_sheet_, {runs_sheet_->panel()}, closes(HomeOverlay::RunsSheet), false});
    header_->own_menu_by(overlays_);
    for (Section* s : {live_panel_, live_events_, scene_b_, differences_}) s->hide();
}

void HomePage::show_section(Section* section, bool shown, const Workbench& wb) {
    kit::set_visible(section, shown);
    if (shown) section->apply(wb, frame_);
}

void HomePage::apply(const Workbench& wb, Instant now) {
    frame_ = frame::home_frame(wb, now);
    const frame::HomeLayout& layout = frame_.layout;
    // Scene panel A is built before B, and both before the other sections.
    show_section(scene_a_, !layout.live, wb);
    show_section(scene_b_, layout.scene_b, wb);
    header_->apply(wb, frame_);
    show_section(task_strip_, true, wb);
    show_section(live_panel_, layout.live, wb);
    show_section(live_events_, layout.live, wb);
    show_section(sidebar_, true, wb);
    show_section(differences_, layout.side == frame::SidePanel::Differences, wb);
    show_section(inspector_, layout.side == frame::SidePanel::Inspector, wb);
    show_section(timeline_, true, wb);
    fit_columns();
    kit::set_fixed_height(task_dock_, layout.dock_height);
    show_section(task_dock_, true, wb);
    footer_->apply(wb, frame_);

    const bool palette_shown = layout.overlay == HomeOverlay::Palette;
    const bool sheet_shown = layout.overlay == HomeOverlay::RunsSheet;
    show_section(palette_, palette_shown, wb);
    show_section(runs_sheet_, sheet_shown, wb);
    // The owner learns what the Workbench shows: an overlay that opens dismisses the menu.
    for (const auto& [id, shown] : {std::pair{palette_id_, palette_shown}, std::pair{sheet_id_, sheet_shown}}) {
        if (shown) overlays_->shown(id);
        else overlays_->gone(id);
    }
}

// The stage keeps a usable width for each of its panels: where the fixed columns beside it would
// leave less, the sidebar and the column at the stage's right give way together, each in
// proportion to what it can give, down to its least width. Where there is room the columns
// keep their widths.
void HomePage::fit_columns() {
    const frame::HomeLayout& layout = frame_.layout;
    Section* side = layout.live                                      ? live_events_
                    : layout.side == frame::SidePanel::Differences ? differences_
                    : layout.side == frame::SidePanel::Inspector   ? inspector_
                                                                    : nullptr;
    const int side_natural = side == inspector_ ? inspector_width : side_column_width;
    const int panels = layout.live || !layout.scene_b ? 1 : 2;
    int usable = live_panel_usable;
    if (!layout.live) {
        usable = static_cast<ScenePanelSection*>(scene_a_)->usable_width();
        if (layout.scene_b) usable = std::max(usable, static_cast<ScenePanelSection*>(scene_b_)->usable_width());
    }
    const int stage = width() - 2 * row_padding - sidebar_width - row_gap - (side ? side_natural + row_gap : 0) -
                      row_gap * (panels - 1);
    const int sidebar_gives = sidebar_width - sidebar_least;
    const int side_gives = side ? side_natural - side_column_least : 0;
    const int given = std::clamp(panels * usable - stage, 0, sidebar_gives + side_gives);
    const int from_side = given * side_gives / (sidebar_gives + side_gives);
    kit::set_fixed_width(sidebar_scroll_, sidebar_width - (given - from_side));
    if (side) kit::set_fixed_width(side, side_natural - from_side);
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_columns();
    const QRect below_header = rect().adjusted(0, overlay_top, 0, 0);
    palette_->setGeometry(below_header);
    runs_sheet_->setGeometry(below_header);
}

}  // namespace lw
