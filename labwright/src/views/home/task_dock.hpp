// The task dock "home-task-dock": its tab bar, and in Replay the lane card with the task
// buttons and the results block.
#pragma once

#include <optional>

#include <array>
#include <memory>

#include "views/kit/kit.hpp"
#include "views/kit/theme_stamp.hpp"
#include "views/model/home/task_dock.hpp"
#include "views/section.hpp"

namespace lw {

class ResultsBlock;

class TaskDockSection : public Section {
    Q_OBJECT
public:
    TaskDockSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    void apply_model(const home::TaskDockModel& model);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit_body();
    // The last model shown and its theme: an unchanged frame touches no widget.
    std::optional<home::TaskDockModel> last_;
    kit::ThemeStamp theme_;
    kit::Chip* make_chip(QWidget* parent, const std::string& id);

    QWidget* tab_bar_;
    std::array<kit::Chip*, home::dock_tab_rows.size()> tabs_{};
    std::array<kit::Chip*, enum_count<DockLane>()> lanes_{};
    QWidget* body_;
    kit::TextLabel* lane_title_;
    kit::TextLabel* lane_description_;
    kit::TextLabel* lane_line_;
    QWidget* buttons_row_;
    std::unique_ptr<kit::RowPool<kit::Chip>> buttons_;
    QWidget* divider_;
    ResultsBlock* results_;
};

}  // namespace lw
