// The small heading above a section's rows.
#pragma once

#include "views/kit/text_label.hpp"

namespace lw::kit {

// A section header: 0.75 rem, weight 600, in the given colour.
class SectionHeader : public TextLabel {
    Q_OBJECT
public:
    SectionHeader(QWidget* parent, const QString& id);
    void apply(const Shown& text, Slot colour);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    template <RawText T>
    LW_RAW_TEXT void apply(const T& text, Slot colour) { apply(unchecked_shown(text), colour); }
#pragma GCC diagnostic pop

};

}  // namespace lw::kit
