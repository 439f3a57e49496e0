// The overlay view of a window: one detail pane (panes 1 to 13) with its title.
#pragma once

#include <QWidget>

#include "views/kit.hpp"
#include "views/section.hpp"

namespace lw {

class OverlayPage : public QWidget {
    Q_OBJECT
public:
    OverlayPage(QWidget* parent, PageContext& context);
    // The whole overlay view from the Workbench (its pane is 1 to 13).
    void apply(const Workbench& wb);

private:
    PageContext& context_;
    kit::TextLabel* title_;
};

}  // namespace lw
