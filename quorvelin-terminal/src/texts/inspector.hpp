#pragma once
// The inspector pane's text for the current view and selection.
#include <string>
#include <string_view>

#include "model/app_state.hpp"

namespace qv {

std::string inspector_text(const TerminalApp& app);
// The same text as a view: of a text kept with the model when it comes from the document
// alone (the Capture view, the raw session), which a frame then need not write again;
// else of `scratch`, which holds it.
std::string_view inspector_text(const TerminalApp& app, std::string& scratch);

}  // namespace qv
