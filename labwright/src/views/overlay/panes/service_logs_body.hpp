// The Service logs pane: a description line above the job's event lines, one row each
// in the "service-log-scroll" virtual list; a line wider than the list scrolls horizontally.
#pragma once

#include "views/overlay/pane_body.hpp"
#include "views/kit/virtual_list.hpp"

namespace lw {

class ServiceLogsBody : public PaneBody {
    Q_OBJECT
public:
    ServiceLogsBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;
    VirtualList* list() const { return list_; }

private:
    kit::TextLabel* description_;
    kit::TextLabel* empty_;
    VirtualList* list_;
};

}  // namespace lw
