// The bodies of the thirteen overlay panes, one class per file, and the one place that
// makes them.
#pragma once

#include "views/artifacts_body.hpp"
#include "views/demo_body.hpp"
#include "views/editor_body.hpp"
#include "views/inspection_body.hpp"
#include "views/paired_arm_body.hpp"
#include "views/pane_body.hpp"
#include "views/review_body.hpp"
#include "views/service_logs_body.hpp"
#include "views/service_result_body.hpp"
#include "views/simulation_plan_body.hpp"

namespace lw {

// The body of `pane` (1 to 13); call it with pane_body_owner(pane), since shared panes
// share one instance.
PaneBody* make_pane_body(QWidget* parent, PageContext& context, Pane pane);

}  // namespace lw
