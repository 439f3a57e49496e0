// The demo panes (3 and 4): the generated "virtual-evidence" list alone.
#pragma once

#include "views/overlay/pane_body.hpp"
#include "views/kit/virtual_list.hpp"

namespace lw {

class DemoBody : public PaneBody {
    Q_OBJECT
public:
    DemoBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

    VirtualList* list() const { return list_; }

private:
    VirtualList* list_;
};

}  // namespace lw
