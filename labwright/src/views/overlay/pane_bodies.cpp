#include "views/overlay/pane_bodies.hpp"

#include <array>

#include "views/overlay/panes/artifacts_body.hpp"
#include "views/overlay/panes/demo_body.hpp"
#include "views/overlay/panes/editor_body.hpp"
#include "views/overlay/panes/inspection_body.hpp"
#include "views/overlay/panes/paired_arm_body.hpp"
#include "views/overlay/panes/review_body.hpp"
#include "views/overlay/panes/service_logs_body.hpp"
#include "views/overlay/panes/service_result_body.hpp"
#include "views/overlay/panes/simulation_plan_body.hpp"

namespace lw {

namespace {

using MakeBody = PaneBody* (*)(QWidget* parent, PageContext& context, Pane pane);

template <class Body>
PaneBody* make(QWidget* parent, PageContext& context, Pane) {
    return new Body(parent, context);
}

PaneBody* make_inspection(QWidget* parent, PageContext& context, Pane pane) {
    return new InspectionBody(parent, context, pane);
}

// Beside the pane table: the body class of each pane, in pane order.
struct PaneBodyRow {
    Pane value;
    MakeBody make;
};

constexpr std::array pane_body_rows{
    PaneBodyRow{Pane::Home, nullptr},
    PaneBodyRow{Pane::ServiceLogs, make<ServiceLogsBody>},
    PaneBodyRow{Pane::CandidateDiff, make<ReviewBody>},
    PaneBodyRow{Pane::DemoLog, make<DemoBody>},
    PaneBodyRow{Pane::DemoDiff, make<DemoBody>},
    PaneBodyRow{Pane::Editor, make<EditorBody>},
    PaneBodyRow{Pane::Review, make<ReviewBody>},
    PaneBodyRow{Pane::ServiceResult, make<ServiceResultBody>},
    PaneBodyRow{Pane::SimulationPlan, make<SimulationPlanBody>},
    PaneBodyRow{Pane::PairedArmInspector, make<PairedArmBody>},
    PaneBodyRow{Pane::Recovery, make_inspection},
    PaneBodyRow{Pane::ServiceArtifacts, make<ArtifactsBody>},
    PaneBodyRow{Pane::EvidenceGaps, make_inspection},
    PaneBodyRow{Pane::RetainedDiagnostic, make_inspection},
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
