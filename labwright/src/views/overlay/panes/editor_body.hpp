// The Editor pane: the file line, the source editor and its notes.
#pragma once

#include "views/overlay/pane_body.hpp"
#include "views/overlay/pane_inputs.hpp"

namespace lw {

class EditorBody : public PaneBody {
    Q_OBJECT
public:
    EditorBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    SegmentLabel* file_line_;
    SourceEditor* editor_;
    kit::TextLabel* hidden_notice_;
    kit::TextLabel* note_;
};

}  // namespace lw
