#include "views/overlay/pane_bodies.hpp"

#include <array>

namespace lw {

// Each body class lives in its own file under panes/, which defines its make function; a body
// left out fails to link.
PaneBody* make_artifacts_body(QWidget* parent, PageContext& context, Pane pane);
PaneBody* make_demo_body(QWidget* parent, PageContext& context, Pane pane);
PaneBody* make_editor_body(QWidget* parent, PageContext& context, Pane pane);
PaneBody* make_recovery_body(QWidget* parent, PageContext& context, Pane pane);
PaneBody* make_evidence_gaps_body(QWidget* parent, PageContext& context, Pane pane);
PaneBody* make_retained_diagnostic_body(QWidget* parent, PageContext& context, Pane pane);
PaneBody* make_paired_arm_body(QWidget* parent, PageContext& context, Pane pane);
PaneBody* make_review_body(QWidget* parent, PageContext& context, Pane pane);
PaneBody* make_service_logs_body(QWidget* parent, PageContext& context, Pane pane);
PaneBody* make_service_result_body(QWidget* parent, PageContext& context, Pane pane);
PaneBody* make_simulation_plan_body(QWidget* parent, PageContext& context, Pane pane);

namespace {

using MakeBody = PaneBody* (*)(QWidget* parent, PageContext& context, Pane pane);

// Beside the pane table: the body class of each pane, in pane order.
struct PaneBodyRow {
    Pane value;
    MakeBody make;
};

constexpr std::array pane_body_rows{
    PaneBodyRow{Pane::Home, nullptr},
    PaneBodyRow{Pane::ServiceLogs, make_service_logs_body},
    PaneBodyRow{Pane::CandidateDiff, make_review_body},
    PaneBodyRow{Pane::DemoLog, make_demo_body},
    PaneBodyRow{Pane::DemoDiff, make_demo_body},
    PaneBodyRow{Pane::Editor, make_editor_body},
    PaneBodyRow{Pane::Review, make_review_body},
    PaneBodyRow{Pane::ServiceResult, make_service_result_body},
    PaneBodyRow{Pane::SimulationPlan, make_simulation_plan_body},
    PaneBodyRow{Pane::PairedArmInspector, make_paired_arm_body},
    PaneBodyRow{Pane::Recovery, make_recovery_body},
    PaneBodyRow{Pane::ServiceArtifacts, make_artifacts_body},
    PaneBodyRow{Pane::EvidenceGaps, make_evidence_gaps_body},
    PaneBodyRow{Pane::RetainedDiagnostic, make_retained_diagnostic_body},
};

// Every pane but Home has a body, of the same class as the body it shares.
consteval bool bodies_made() {
    for (const PaneBodyRow& row : pane_body_rows) {
        if ((row.make == nullptr) != (row.value == Pane::Home)) return false;
        if (row.make != pane_body_rows[static_cast<std::size_t>(pane_row(row.value).body)].make) return false;
    }
    return true;
}

static_assert(rows_in_enum_order<Pane>(pane_body_rows), "pane_body_rows holds one row per pane, in pane order");
static_assert(bodies_made(), "every pane but Home has a body of its sharer's class");

}  // namespace

PaneBody* make_pane_body(QWidget* parent, PageContext& context, Pane pane) {
    const MakeBody make = pane_body_rows[static_cast<std::size_t>(pane)].make;
    return make ? make(parent, context, pane) : nullptr;
}

}  // namespace lw
