// The home sidebar "home-sidebar": SCENE LAYERS, ARMS, RUNS, NOT RECORDED and WORKSPACE. Arms
// and runs are keyed row pools (the row with the same element id is reused).
#pragma once

#include <optional>

#include <memory>

#include "views/kit/kit.hpp"
#include "views/kit/theme_stamp.hpp"
#include "views/model/home/sidebar.hpp"
#include "views/section.hpp"

namespace lw {

class LayerRowWidget;

class SidebarSection : public Section {
    Q_OBJECT
public:
    SidebarSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    void apply_model(const home::SidebarModel& model);

private:
    // The last model shown and its theme: an unchanged frame touches no widget.
    std::optional<home::SidebarModel> last_;
    kit::ThemeStamp theme_;
    kit::Chip* make_chip(QWidget* parent, const std::string& id);
    // A RUNS row, an ARMS chip: its click picks the run or the arm at its place in the last model.
    kit::Chip* make_run_chip(const std::string& name);
    kit::Chip* make_arm_chip(const std::string& name);

    kit::SectionHeader* layers_header_;
    QWidget* layers_box_;
    std::unique_ptr<kit::RowPool<LayerRowWidget>> layers_;
    kit::TextLabel* no_scene_;
    kit::Chip* rays_;
    kit::SectionHeader* arms_header_;
    QWidget* arms_box_;
    std::unique_ptr<kit::RowPool<kit::Chip>> arms_;
    kit::TextLabel* no_arms_;
    kit::SectionHeader* runs_header_;
    kit::Chip* readonly_;
    QWidget* history_box_;
    std::unique_ptr<kit::RowPool<kit::Chip>> history_;
    kit::Chip* more_;
    kit::SectionHeader* not_recorded_header_;
    kit::TextLabel* not_recorded_;
    kit::SectionHeader* workspace_header_;
    kit::TextLabel* workspace_context_;
    kit::TextLabel* workspace_scope_;
};

}  // namespace lw
