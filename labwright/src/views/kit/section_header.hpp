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
    template <RawText T>
    void apply(const T&, Slot) { refuse_raw_text<T>(); }

};

}  // namespace lw::kit
