// The Service logs pane.
#pragma once

#include "protocol/display_text.hpp"

#include "core/workbench.hpp"

namespace lw {

// The description line above the job's event lines ("service-event-{i}"; none: the
// "service-log-empty" row), which the pane reads from the Workbench without a copy.
Shown service_log_description(const JobWatch& job);

}  // namespace lw
