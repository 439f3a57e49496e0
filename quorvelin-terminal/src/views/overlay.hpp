#pragma once
// The overlays drawn over the main screen: help, launch-log viewer, experiment form,
// assistant panel and command palette, the one that is open.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.hpp"
#include "term/buffer.hpp"
#include "term/text.hpp"
#include "views/layout.hpp"
#include "views/palette.hpp"

namespace qv {

// The frame's overlay painter: dims the screen below the header when an overlay is open,
// then draws it.
void draw_overlays(term::Buffer& buf, const TerminalApp& app, const ScreenLayout& layout);

// The launch-log viewer's lines: summary, page (or its loading / failure line) and the
// declared readiness checks.
std::vector<term::Line> launch_log_lines(const TerminalApp& app);

// The experiment form's prompt label for the answer being typed.
std::string_view experiment_prompt_label(const TerminalApp& app);
std::string experiment_form_text(const TerminalApp& app);

// The assistant panel's conversation text (readable form) and its prompt box lines.
std::string assistant_text(const TerminalApp& app);
std::string assistant_prompt_text(const TerminalApp& app);

// The palette's width on a screen `screen_width` columns wide.
std::uint16_t palette_width(std::uint16_t screen_width);
// One palette entry line at inner width `width`.
term::Line palette_entry_line(const PaletteEntry& entry, bool selected, std::size_t width);

// Whether runtime.launch_log_page answers the viewer's current query.
bool launch_log_page_current(const TerminalApp& app);

}  // namespace qv
