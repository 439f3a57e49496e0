// Compiled by the display_step.* tests, once as written and once with each fault: service
// text becomes shown text through the display step alone and once; a shown text given to the
// step again, or a record's string made shown without it, must stop the compile at the check
// that says so.
#include <string>

#include "protocol/display_text.hpp"

namespace {

using lw::Shown;

struct Record {
    std::string frame;
};

[[maybe_unused]] Shown robot_fact(const Record& r) { return lw::display_value(r.frame) + " (1.00, 0.50)"; }
[[maybe_unused]] Shown heading() { return "At cursor"; }
[[maybe_unused]] Shown note(const Record& r) { return lw::display_text(r.frame, lw::TextShape::Paragraph); }
[[maybe_unused]] Shown diff_row(const Record& r) { return lw::display_file_line(r.frame); }

#if defined(BREAK_DISPLAYED_TWICE)
[[maybe_unused]] Shown twice(const Record& r) { return lw::display_value(lw::display_value(r.frame)); }
#elif defined(BREAK_DISPLAYED_TEXT_AGAIN)
[[maybe_unused]] Shown again(const Shown& shown) { return lw::display_text(shown); }
#elif defined(BREAK_FILE_LINE_AGAIN)
[[maybe_unused]] Shown file_line_again(const Shown& shown) { return lw::display_file_line(shown); }
#elif defined(BREAK_RECORD_SHOWN_RAW)
[[maybe_unused]] Shown raw(const Record& r) { return Shown(r.frame); }
#endif

}  // namespace
