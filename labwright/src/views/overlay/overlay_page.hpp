// The overlay view of a window: one detail pane (any pane but Home) inside the overlay frame.
#pragma once

#include <QWidget>

#include "views/kit/kit.hpp"
#include "views/overlay/overlay_frame_view.hpp"
#include "views/section.hpp"
#include "views/kit/slot_fill.hpp"

namespace lw {

class OverlayPage : public SlotFill {
    Q_OBJECT
public:
    OverlayPage(QWidget* parent, PageContext& context);
    // The whole overlay view from the Workbench (its pane is 1 to 13).
    void apply(const Workbench& wb);
    // Absent until a pane was first shown.
    OverlayFrameView* frame() const { return frame_; }

private:
    PageContext& context_;
    OverlayFrameView* frame_ = nullptr;
};

}  // namespace lw
