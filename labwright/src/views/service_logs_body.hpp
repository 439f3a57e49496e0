// The Service logs pane (1): a description line above the job's event lines.
#pragma once

#include <memory>

#include "views/pane_body.hpp"

namespace lw {

class ServiceLogsBody : public PaneBody {
    Q_OBJECT
public:
    ServiceLogsBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    kit::TextLabel* description_;
    QWidget* column_;
    kit::TextLabel* empty_;
    std::unique_ptr<kit::RowPool<kit::TextLabel>> rows_;
};

}  // namespace lw
