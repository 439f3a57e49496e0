// Compiled by the display_step.* tests, once as written and once with each fault: service
// text becomes shown text through the display step alone and once; a shown text given to the
// step again, a record's string made shown without it, a shown text made a plain string again,
// and a plain string joined to a shown one on either side must stop the compile at the check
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
[[maybe_unused]] Shown status(const Record& r) {
    Shown line = "loaded " + lw::display_value(r.frame);
    line += " · " + lw::shown_uint(r.frame.size()) + lw::Shown(lw::Words("B"));
    return line;
}
[[maybe_unused]] bool same(const Record& r, const Shown& shown) { return shown == r.frame && shown.str() == r.frame; }

#if defined(BREAK_DISPLAYED_TWICE)
[[maybe_unused]] Shown twice(const Record& r) { return lw::display_value(lw::display_value(r.frame)); }
#elif defined(BREAK_DISPLAYED_TEXT_AGAIN)
[[maybe_unused]] Shown again(const Shown& shown) { return lw::display_text(shown); }
#elif defined(BREAK_FILE_LINE_AGAIN)
[[maybe_unused]] Shown file_line_again(const Shown& shown) { return lw::display_file_line(shown); }
#elif defined(BREAK_RECORD_SHOWN_RAW)
[[maybe_unused]] Shown raw(const Record& r) { return Shown(r.frame); }
#elif defined(BREAK_SHOWN_TO_STRING)
[[maybe_unused]] std::string plain(const Record& r) { return lw::display_value(r.frame); }
#elif defined(BREAK_SHOWN_STEPPED_AGAIN_AS_STRING)
[[maybe_unused]] Shown again_as_string(const Record& r) { return lw::display_value(std::string(lw::display_value(r.frame))); }
#elif defined(BREAK_JOINED_WITH_PLAIN)
[[maybe_unused]] Shown joined(const Record& r) { return lw::display_value(r.frame) + r.frame; }
#elif defined(BREAK_PLAIN_JOINED_BEFORE)
[[maybe_unused]] Shown joined_before(const Record& r) { return r.frame + lw::display_value(r.frame); }
#elif defined(BREAK_PLAIN_APPENDED)
[[maybe_unused]] Shown appended(const Record& r) {
    Shown line = lw::display_value(r.frame);
    line += r.frame;
    return line;
}
#endif

}  // namespace
