// The WORKFLOW strip "home-task-strip" under the header: the workflow's steps and, at its right
// end, the recording of scene A or its status.
#pragma once

#include <optional>

#include <array>

#include "views/kit/kit.hpp"
#include "views/kit/theme_stamp.hpp"
#include "views/model/home/workflow_strip.hpp"
#include "views/section.hpp"

namespace lw {

class WorkflowStripSection : public Section {
    Q_OBJECT
public:
    WorkflowStripSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    void apply_model(const home::WorkflowStripModel& model);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    // The last model shown and its theme: an unchanged frame touches no widget.
    std::optional<home::WorkflowStripModel> last_;
    kit::ThemeStamp theme_;
    QHBoxLayout* row_;
    kit::TextLabel* title_;
    std::array<kit::TextLabel*, home::workflow_step_count> separators_{};
    std::array<kit::TextLabel*, home::workflow_step_count> steps_{};
    kit::TextLabel* recording_;
    kit::TextLabel* status_;
};

}  // namespace lw
