// The runs sheet "runs-sheet" over the home screen: one row per job of the runs list. A row
// click loads or opens its job (found again by id) and closes the sheet; the click runs from
// the row's own event but only requests a render, so the row is never deleted under itself.
#pragma once

#include <optional>

#include <functional>
#include <memory>

#include "views/kit.hpp"
#include "views/model/runs_sheet.hpp"
#include "views/section.hpp"

class QScrollArea;

namespace lw {

class RunsRowWidget;

class RunsSheetSection : public Section {
    Q_OBJECT
public:
    RunsSheetSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    void apply_model(const home::RunsSheetModel& model);
    // The wall clock of the ages (seconds since the Unix epoch); tests set their own.
    void set_wall_clock(std::function<double()> clock) { wall_clock_ = std::move(clock); }

private:
    // The last model shown and its theme: an unchanged frame touches no widget.
    std::optional<home::RunsSheetModel> last_;
    bool last_light_ = false;
    QWidget* panel_;
    QWidget* header_;
    QWidget* columns_;
    QScrollArea* scroll_;
    QWidget* rows_box_;
    kit::TextLabel* title_;
    kit::TextLabel* subtitle_;
    kit::Chip* close_;
    std::vector<kit::TextLabel*> column_labels_;
    kit::TextLabel* empty_;
    std::unique_ptr<kit::RowPool<RunsRowWidget>> rows_;
    std::function<double()> wall_clock_ = home::unix_now_seconds;
};

}  // namespace lw
