// The runs sheet: every job of the runs list with its state, short id, kind, recording, where
// it opens and its age. Rows carry their job as a run choice; a click looks the job up again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/workbench.hpp"
#include "protocol/display_text.hpp"
#include "protocol/enum_rows.hpp"
#include "views/model/home/home_rows.hpp"
#include "views/model/home/palette_items.hpp"

namespace lw::home {

// The sheet's columns, left to right.
enum class RunsColumn : std::uint8_t { State, Job, Kind, Scene, OpensIn, Age };

struct RunsColumnRow {
    RunsColumn value;
    Words header;
    int width_px;
};

inline constexpr std::array runs_columns{
    RunsColumnRow{RunsColumn::State, "State", 120},  RunsColumnRow{RunsColumn::Job, "Job", 110},
    RunsColumnRow{RunsColumn::Kind, "Kind", 190},    RunsColumnRow{RunsColumn::Scene, "Scene", 170},
    RunsColumnRow{RunsColumn::OpensIn, "Opens in", 140}, RunsColumnRow{RunsColumn::Age, "Age", 70},
};
static_assert(rows_in_enum_order<RunsColumn>(runs_columns), "runs_columns holds one row per column, in column order");
inline constexpr std::size_t runs_column_count = runs_columns.size();

struct RunsCell {
    Shown text;
    Slot slot = Slot::Text;
    bool operator==(const RunsCell&) const = default;
};

struct RunsRow {
    RunChoice run;           // what a click on the row picks: its job, as the palette's run item does
    bool current = false;    // the run that scene A shows (background ActiveChipBackground)
    std::array<RunsCell, runs_column_count> cells;  // by RunsColumn
    RunsCell& cell(RunsColumn column) { return cells[static_cast<std::size_t>(column)]; }
    bool operator==(const RunsRow&) const = default;
};

struct RunsSheetModel {
    std::vector<RunsRow> rows;  // empty: runs_sheet_empty
    bool operator==(const RunsSheetModel&) const = default;
};

inline constexpr Words runs_sheet_title = "Runs";
inline constexpr Words runs_sheet_subtitle = "Every job the service kept, newest first · Esc closes";
inline constexpr Words runs_sheet_empty = "No runs loaded. Connect to the local service.";

// "unknown" before 2001-09-09; else minutes under an hour, hours under 48 h, then days.
Shown run_age_text(double created_at, double unix_now);

// Seconds since the Unix epoch (whole seconds plus nanoseconds), 0 before the epoch.
double unix_now_seconds();

RunsSheetModel runs_sheet_model(const SceneStates& scenes, const RunsHistory& runs, double unix_now);

}  // namespace lw::home
