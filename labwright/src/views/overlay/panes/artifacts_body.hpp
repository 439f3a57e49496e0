// The Service artifacts pane: one button per declared artifact reference, the metadata
// text of the last one asked for, and the evidence catalogue list.
#pragma once

#include <memory>

#include "views/overlay/pane_body.hpp"
#include "views/kit/virtual_list.hpp"

namespace lw {

class ArtifactsBody : public PaneBody {
    Q_OBJECT
public:
    ArtifactsBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    kit::TextLabel* heading_;
    std::unique_ptr<kit::RowPool<QPushButton>> buttons_;
    kit::TextLabel* metadata_;
    kit::TextLabel* catalog_heading_;
    VirtualList* list_;
};

}  // namespace lw
