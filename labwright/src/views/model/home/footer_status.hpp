// The footer's status text, on the home screen and the overlay alike: the page mover's notes
// (the held keys, an answer that came after the user moved on and where it shows) before the
// connection's status line.
#pragma once

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"

namespace lw {

// "The proposal's answer arrived · Review diff (v) shows it": how the user sees a late answer.
Shown late_answer_line(const LateAnswer& late);
// The footer's status: the hold, the keys not used, a late answer while its note is true, the
// connection's status line.
Shown footer_status_line(const Workbench& wb);

}  // namespace lw
