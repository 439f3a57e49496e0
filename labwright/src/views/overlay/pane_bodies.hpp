// The one place that makes the bodies of the overlay panes (one class per file, under panes/).
#pragma once

#include "views/overlay/pane_body.hpp"

namespace lw {

// A new body for `pane`, none for Home. Panes that share a body share one instance, so call
// it with pane_row(pane).body.
PaneBody* make_pane_body(QWidget* parent, PageContext& context, Pane pane);

}  // namespace lw
