#include "views/overlay/pane_bodies.hpp"

namespace lw {

PaneBody* make_pane_body(QWidget* parent, PageContext& context, Pane pane) {
    switch (pane) {
    case Pane::Home: return nullptr;
    case Pane::ServiceLogs: return new ServiceLogsBody(parent, context);
    case Pane::CandidateDiff:
    case Pane::Review: return new ReviewBody(parent, context);
    case Pane::DemoLog:
    case Pane::DemoDiff: return new DemoBody(parent, context);
    case Pane::Editor: return new EditorBody(parent, context);
    case Pane::ServiceResult: return new ServiceResultBody(parent, context);
    case Pane::SimulationPlan: return new SimulationPlanBody(parent, context);
    case Pane::PairedArmInspector: return new PairedArmBody(parent, context);
    case Pane::ServiceArtifacts: return new ArtifactsBody(parent, context);
    case Pane::Recovery:
    case Pane::EvidenceGaps:
    case Pane::RetainedDiagnostic: return new InspectionBody(parent, context, pane);
    }
    return nullptr;
}

}  // namespace lw
