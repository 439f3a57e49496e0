#include "views/kit/section_header.hpp"

#include "views/kit/look.hpp"

namespace lw::kit {

// In a narrowed column it is cut with "…".
SectionHeader::SectionHeader(QWidget* parent, const QString& id) : TextLabel(parent, id, true) {
    setContentsMargins(8, 12, 8, 4);
}

void SectionHeader::apply(const Shown& text, Slot colour) { TextLabel::apply(text, colour, small_px, 600); }

}  // namespace lw::kit
