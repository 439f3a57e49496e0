// The overlay view's frame around one detail pane, made of its regions: header, tab bar,
// status block, history column, pane column (title, action rows, body) and footer. Built
// once per window and updated from the Workbench on every render while an overlay pane is
// shown; the frame computes the frame model once and hands it to every region.
#pragma once

#include <QWidget>

#include <string_view>

#include "core/workbench.hpp"
#include "views/overlay/pane_body.hpp"
#include "views/section.hpp"
#include "views/kit/slot_fill.hpp"

namespace lw {

class OverlayHeader;
class OverlayTabBar;
class OverlayStatusBlock;
class OverlayHistoryColumn;
class OverlayPaneColumn;
class OverlayFooter;

class OverlayFrameView : public SlotFill {
    Q_OBJECT
public:
    OverlayFrameView(QWidget* parent, PageContext& context);
    // `title`: the pane table's title of wb.panes.pane.
    void apply(const Workbench& wb, const Shown& title);
    // The body shown for `pane` (built on first use).
    PaneBody* body(Pane pane);

private:
    OverlayHeader* header_;
    OverlayTabBar* tabs_;
    OverlayStatusBlock* status_;
    OverlayHistoryColumn* history_;
    OverlayPaneColumn* pane_column_;
    OverlayFooter* footer_;
};

}  // namespace lw
