// The Review and Candidate diff panes (6 and 2): heading, patch line, bindings, the diff list
// and the reviewer's inputs.
#pragma once

#include <QScrollArea>

#include <vector>

#include "views/overlay/pane_body.hpp"
#include "views/overlay/pane_inputs.hpp"
#include "views/kit/virtual_list.hpp"

namespace lw {

class ReviewBody : public PaneBody {
    Q_OBJECT
public:
    ReviewBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    SegmentLabel* heading_;
    kit::TextLabel* explanation_;
    SegmentLabel* patch_;
    kit::Chip* bindings_chip_;
    QScrollArea* bindings_scroll_;
    std::vector<SegmentLabel*> binding_rows_;
    VirtualList* diff_;
    QWidget* inputs_;
    LineInput* reviewer_;
    LineInput* rationale_;
    kit::TextLabel* note_;
};

}  // namespace lw
