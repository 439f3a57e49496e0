// The panes of the window, one row each: its title, the overlay tab that shows it and the
// body it is drawn in. The overlay's title, its tab bar and the tab clicks read this table,
// and a pane added without its row (or with a row out of order) fails to compile. The body
// widgets are Qt's, so the views keep their own row per pane beside this one, under the same
// check (views/overlay/pane_bodies.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/display_text.hpp"
#include "protocol/enum_rows.hpp"

namespace lw {

enum class Pane : std::uint8_t {
    Home,
    ServiceLogs,
    CandidateDiff,
    DemoLog,
    DemoDiff,
    Editor,
    Review,
    ServiceResult,
    SimulationPlan,
    PairedArmInspector,
    Recovery,
    ServiceArtifacts,
    EvidenceGaps,
    RetainedDiagnostic,
};

// The overlay tab of a pane: its element id, its label and its place in the tab bar (1 is
// the first tab; 0 means the pane has no tab).
struct PaneTab {
    std::string_view id;
    Words label = "";
    std::uint8_t position = 0;
};

struct PaneRow {
    Pane value;
    // At the top of the pane column; Home (the home screen) has none, every other pane one.
    Words title;
    PaneTab tab;
    // The pane whose body instance this pane shows: itself, or the pane it shares a body with
    // (the scroll and inputs of the two are then one).
    Pane body;
};

inline constexpr std::array pane_rows{
    PaneRow{Pane::Home, "", {}, Pane::Home},
    PaneRow{Pane::ServiceLogs, "Service logs · selected job events", {"logs", "Logs", 2}, Pane::ServiceLogs},
    PaneRow{Pane::CandidateDiff, "Candidate diff · current proposal", {}, Pane::Review},
    PaneRow{Pane::DemoLog, "Demo log · 100,000 cached fixture rows", {}, Pane::DemoLog},
    PaneRow{Pane::DemoDiff, "Demo diff · 2,000 cached fixture rows", {}, Pane::DemoLog},
    PaneRow{Pane::Editor, "EDITOR · one existing service file", {}, Pane::Editor},
    PaneRow{Pane::Review, "REVIEW · exact candidate proposal", {}, Pane::Review},
    PaneRow{Pane::ServiceResult, "SERVICE RESULT · retained JSON", {"service-result-view", "Result", 1}, Pane::ServiceResult},
    PaneRow{Pane::SimulationPlan, "SIMULATION PLAN · backend frozen bindings", {}, Pane::SimulationPlan},
    PaneRow{Pane::PairedArmInspector, "PAIRED ARM INSPECTOR · service attempts", {"arm-inspector", "Paired arms", 5},
            Pane::PairedArmInspector},
    PaneRow{Pane::Recovery, "RECOVERY · durable identities", {"recovery-inspector", "Recovery", 6}, Pane::Recovery},
    PaneRow{Pane::ServiceArtifacts, "SERVICE ARTIFACTS · page 1", {"service-artifacts", "Artifacts", 3}, Pane::ServiceArtifacts},
    PaneRow{Pane::EvidenceGaps, "EVIDENCE GAPS · selected service result", {"evidence-gaps", "Evidence", 4}, Pane::EvidenceGaps},
    PaneRow{Pane::RetainedDiagnostic, "RETAINED DIAGNOSTIC · read-only", {"retained-diagnostic", "Diagnostics", 7},
            Pane::RetainedDiagnostic},
};

namespace detail {

consteval bool panes_titled() {
    for (const PaneRow& row : pane_rows)
        if (row.title.view().empty() != (row.value == Pane::Home)) return false;
    return true;
}

// A shared body belongs to a pane that shows its own.
consteval bool bodies_owned() {
    for (const PaneRow& row : pane_rows)
        if (pane_rows[static_cast<std::size_t>(row.body)].body != row.body) return false;
    return pane_rows[0].body == Pane::Home;
}

consteval std::size_t tab_count() {
    std::size_t n = 0;
    for (const PaneRow& row : pane_rows) n += row.tab.position != 0;
    return n;
}

// The tabs hold the places 1 to their count, each once, and each has an id and a label.
consteval bool tabs_placed() {
    for (std::size_t place = 1; place <= tab_count(); ++place) {
        std::size_t n = 0;
        for (const PaneRow& row : pane_rows) n += row.tab.position == place && !row.tab.id.empty() && !row.tab.label.view().empty();
        if (n != 1) return false;
    }
    for (const PaneRow& row : pane_rows)
        if (row.tab.position > tab_count()) return false;
    return true;
}

}  // namespace detail

static_assert(rows_in_enum_order<Pane>(pane_rows), "pane_rows holds one row per pane, in pane order");
static_assert(detail::panes_titled(), "every pane but Home has a title");
static_assert(detail::bodies_owned(), "a pane shares the body of a pane that shows its own");
static_assert(detail::tabs_placed(), "the pane tabs hold the places 1, 2, ... each once");

inline constexpr std::size_t pane_count = pane_rows.size();

constexpr const PaneRow& pane_row(Pane pane) { return row_of(pane_rows, pane); }

// The panes of the demo fixture: Demo log, and each pane that shows its body (Demo diff). A
// fixture row chosen on either shows on Demo log.
inline constexpr Pane demo_pane = Pane::DemoLog;
constexpr bool is_demo_pane(Pane pane) { return pane_row(pane).body == demo_pane; }

// The title at the top of the pane column; empty for Home.
constexpr std::string_view pane_title(Pane pane) { return pane_row(pane).title.view(); }

// The overlay's tabs in the tab bar's order, each with its pane.
struct PaneTabRow {
    std::string_view id;
    Words label = "";
    Pane pane = Pane::Home;
};
inline constexpr std::array<PaneTabRow, detail::tab_count()> pane_tabs = [] {
    std::array<PaneTabRow, detail::tab_count()> tabs{};
    for (const PaneRow& row : pane_rows)
        if (row.tab.position != 0) tabs[row.tab.position - 1u] = {row.tab.id, row.tab.label, row.value};
    return tabs;
}();

// The panes a read-only start-up may open by name (QUORVELIN_INSPECT_PANE).
struct InspectPaneName {
    Pane value;
    std::string_view name;
};
inline constexpr std::array inspect_pane_names{
    InspectPaneName{Pane::ServiceResult, "result"},
    InspectPaneName{Pane::PairedArmInspector, "arms"},
    InspectPaneName{Pane::Recovery, "recovery"},
    InspectPaneName{Pane::ServiceArtifacts, "artifacts"},
    InspectPaneName{Pane::EvidenceGaps, "gaps"},
    InspectPaneName{Pane::RetainedDiagnostic, "diagnostic"},
};

// The pane of exactly that name (byte for byte); none for any other text.
constexpr std::optional<Pane> inspect_pane(std::string_view name) { return value_named<Pane>(inspect_pane_names, name); }

}  // namespace lw
