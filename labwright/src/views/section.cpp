#include "views/section.hpp"

#include "workflow/click_listeners.hpp"

namespace lw {

void PageContext::click(std::string_view id) const { dispatch_click(workbench, host, id); }

}  // namespace lw
