// The bodies of the thirteen overlay panes, one class per file, and the one place that
// makes them.
#pragma once

#include "views/overlay/panes/artifacts_body.hpp"
#include "views/overlay/panes/demo_body.hpp"
#include "views/overlay/panes/editor_body.hpp"
#include "views/overlay/panes/inspection_body.hpp"
#include "views/overlay/panes/paired_arm_body.hpp"
#include "views/overlay/pane_body.hpp"
#include "views/overlay/panes/review_body.hpp"
#include "views/overlay/panes/service_logs_body.hpp"
#include "views/overlay/panes/service_result_body.hpp"
#include "views/overlay/panes/simulation_plan_body.hpp"

namespace lw {

// The body of `pane` (1 to 13); call it with pane_body_owner(pane), since shared panes
// share one instance.
PaneBody* make_pane_body(QWidget* parent, PageContext& context, Pane pane);

}  // namespace lw
