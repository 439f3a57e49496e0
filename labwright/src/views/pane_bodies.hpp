// The bodies of the thirteen overlay panes, each built once per window and updated from the
// Workbench by apply() on every render of its pane. Clicks go through the page context to
// the element id's listener; a body never changes the Workbench inside apply().
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include <memory>
#include <vector>

#include "core/workbench.hpp"
#include "views/kit.hpp"
#include "views/pane_inputs.hpp"
#include "views/section.hpp"
#include "views/virtual_list.hpp"

namespace lw {

class PaneBody : public QWidget {
    Q_OBJECT
public:
    PaneBody(QWidget* parent, PageContext& context);
    virtual void apply(const Workbench& wb) = 0;

protected:
    // A button that takes no focus and calls the listener of its element id.
    QPushButton* button(const QString& id);
    PageContext& context_;
};

// The body of `pane` (1 to 13); panes 2 and 6, 3 and 4, and the inspection panes 10, 12
// and 13 each share one body class.
PaneBody* make_pane_body(QWidget* parent, PageContext& context, Pane pane);

// Pane 1.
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

// Pane 11.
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

// Panes 3 and 4.
class DemoBody : public PaneBody {
    Q_OBJECT
public:
    DemoBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;
    VirtualList* list() const { return list_; }

private:
    VirtualList* list_;
};

// Pane 5.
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

// Panes 2 and 6.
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

// Pane 7.
class ServiceResultBody : public PaneBody {
    Q_OBJECT
public:
    ServiceResultBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    kit::TextLabel* headline_;
    kit::TextLabel* summary_;
    std::unique_ptr<kit::RowPool<kit::TextLabel>> rows_;
    kit::TextLabel* note_;
    VirtualList* list_;
};

// Pane 8.
class SimulationPlanBody : public PaneBody {
    Q_OBJECT
public:
    SimulationPlanBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    kit::TextLabel* text_;
    VirtualList* list_;
    LineInput* reviewer_;
    LineInput* rationale_;
};

// Panes 9, 10, 12 and 13: the inspection body; pane 9 adds its two control rows.
class InspectionBody : public PaneBody {
    Q_OBJECT
public:
    InspectionBody(QWidget* parent, PageContext& context, Pane pane);
    void apply(const Workbench& wb) override;

private:
    Pane pane_;
    QWidget* controls_ = nullptr;
    QPushButton* previous_ = nullptr;
    kit::TextLabel* position_ = nullptr;
    QPushButton* next_ = nullptr;
    std::vector<QPushButton*> artifacts_;
    VirtualList* list_;
};

}  // namespace lw
