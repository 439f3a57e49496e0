// The inspection panes without controls of their own: Recovery, Evidence gaps and
// Retained diagnostic, each an "inspection-detail" list over the pane's lines.
#pragma once

#include "views/overlay/pane_body.hpp"
#include "views/kit/virtual_list.hpp"

namespace lw {

class InspectionBody : public PaneBody {
    Q_OBJECT
public:
    InspectionBody(QWidget* parent, PageContext& context, Pane pane);
    void apply(const Workbench& wb) override;

private:
    Pane pane_;
    VirtualList* list_;
};

}  // namespace lw
