// The Service result pane: the explanation box above the result's "virtual-evidence" list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "views/overlay/pane_body.hpp"
#include "views/kit/virtual_list.hpp"

namespace lw {

class ExplanationBox;

class ServiceResultBody : public PaneBody {
    Q_OBJECT
public:
    ServiceResultBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    ExplanationBox* explanation_;
    std::vector<std::string> shown_;  // the explanation texts last applied
    kit::TextLabel* headline_;
    kit::TextLabel* summary_;
    std::unique_ptr<kit::RowPool<kit::TextLabel>> rows_;
    kit::TextLabel* note_;
    VirtualList* list_;
};

}  // namespace lw
