// The runs sheet "runs-sheet" over the home screen: one row per job of the runs list. The rows
// are one list model painted at a uniform height (no widget per row); the column headers are
// painted at the same offsets, so cells and headers line up. A row click loads or opens its job
// (found again by id) and closes the sheet; the click only requests a render, so the list is
// never reset under its own event.
#pragma once

#include <QAbstractListModel>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "views/kit/kit.hpp"
#include "views/kit/theme_stamp.hpp"
#include "views/model/home/runs_sheet.hpp"
#include "views/section.hpp"

class QListView;

namespace lw {

// The rows of the sheet. Roles: current_role, and cell_text_role + column / cell_slot_role +
// column for the cells, one per home::RunsColumn; a row's run is `run_at`.
class RunsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int current_role = Qt::UserRole + 2;
    static constexpr int cell_text_role = Qt::UserRole + 16;
    static constexpr int cell_slot_role = Qt::UserRole + 32;
    static_assert(home::runs_column_count <= cell_slot_role - cell_text_role, "the text roles of the cells stop short of the slot roles");

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void set_rows(const std::vector<home::RunsRow>& rows);
    // A cell's shown text, for the painted row (a row of rowCount, a home::RunsColumn).
    const Shown& cell_text(int row, std::size_t column) const;
    // The run a row picks, none for an index that is no row.
    const home::RunChoice* run_at(const QModelIndex& index) const;
    // The row of this job, invalid when none.
    QModelIndex find(std::string_view job_id) const;

private:
    std::vector<home::RunsRow> rows_;
};

// The columns' widths as laid out now, by home::RunsColumn.
using RunsColumnWidths = std::array<int, home::runs_column_count>;

class RunsSheetSection : public Section {
    Q_OBJECT
public:
    RunsSheetSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    void apply_model(const home::RunsSheetModel& model);

    QListView* list() const { return list_; }
    // The panel inside the sheet's layer: a press outside it closes the sheet.
    QWidget* panel() const { return panel_; }
    const RunsListModel* model() const { return model_; }
    const RunsColumnWidths& column_widths() const { return widths_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit_list();
    void measure_columns();
    void fit_columns();
    int rows_width() const;
    // The last model shown and its theme: an unchanged frame touches no widget.
    std::optional<home::RunsSheetModel> last_;
    kit::ThemeStamp theme_;
    QWidget* panel_;
    QWidget* header_;
    QWidget* columns_;
    QListView* list_;
    RunsListModel* model_;
    kit::TextLabel* title_;
    kit::TextLabel* subtitle_;
    kit::Chip* close_;
    QWidget* empty_box_;
    kit::TextLabel* empty_;
    // Each column's width, and the least it gives way to: its header's and widest cell's text.
    RunsColumnWidths widths_{};
    RunsColumnWidths least_{};
};

}  // namespace lw
