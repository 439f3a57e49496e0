// The Paired arm inspector pane: the attempt controls, the artifact buttons and the
// inspection list.
#pragma once

#include <vector>

#include "views/overlay/pane_body.hpp"
#include "views/kit/virtual_list.hpp"

class QScrollArea;

namespace lw {

class PairedArmBody : public PaneBody {
    Q_OBJECT
public:
    PairedArmBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    QPushButton* previous_;
    kit::TextLabel* position_;
    QPushButton* next_;
    std::vector<QPushButton*> artifacts_;
    QScrollArea* controls_;
    VirtualList* list_;
};

}  // namespace lw
