// One line per posted message, for assertions and for the step program's output.
#pragma once

#include <string>
#include <type_traits>
#include <variant>

#include "core/message_queue.hpp"

namespace lw::test {

// Turns a message into its type name, followed for many types by the fields a test compares: a
// refused read of job 0a1b with the text "gone" gives "JobReadRefused: 0a1b gone". Types whose
// branch returns the bare name cannot be told apart by content, and a type without a branch gives
// "Other", so a new message needs its own branch before a test can recognise it.
inline std::string describe(const UiMessage& message) {
    return std::visit(
        [](const auto& m) -> std::string {
            using M = std::decay_t<decltype(m)>;
            // The choice is made at compile time, once for each message type, and the other
            // branches are discarded. A plain `if` would not compile, because every branch would
            // then need fields such as `m.plan` on every type. The lambda's stated return type
            // matters too: some branches give a string literal and others a `std::string`, while
            // `std::visit` needs one result type for all alternatives. A plan without a reference
            // prints "none", so the line keeps its two parts.
            if constexpr (std::is_same_v<M, msg::WorkflowStatus>) return "WorkflowStatus: " + m.text.str();
            else if constexpr (std::is_same_v<M, msg::RetirementAsked>) return "RetirementAsked: " + m.text.str();
            else if constexpr (std::is_same_v<M, msg::WorkflowRetired>) return "WorkflowRetired: " + m.text.str();
            else if constexpr (std::is_same_v<M, msg::StatusLine>) return "StatusLine: " + m.text.str();
            else if constexpr (std::is_same_v<M, msg::JobReadRefused>) return "JobReadRefused: " + m.job_id + " " + m.text.str();
            else if constexpr (std::is_same_v<M, msg::JobPhase>) return "JobPhase: " + std::string(job_phase_text(m.phase));
            else if constexpr (std::is_same_v<M, msg::JobView>) return "JobView: " + m.job_id + " " + std::string(job_phase_text(m.phase)) + " " + std::string(m.ownership.text());
            else if constexpr (std::is_same_v<M, msg::CandidateReady>) return "CandidateReady: " + m.candidate.candidate_id;
            else if constexpr (std::is_same_v<M, msg::EditorTextRecovered>) return "EditorTextRecovered: " + m.text;
            else if constexpr (std::is_same_v<M, msg::ProposalReady>) return "ProposalReady: " + m.proposal.proposal_id;
            else if constexpr (std::is_same_v<M, msg::ApprovalGranted>) return "ApprovalGranted: " + m.approval.approval_ref;
            else if constexpr (std::is_same_v<M, msg::CandidateCommitted>) return "CandidateCommitted: " + m.commit.candidate_commit;
            else if constexpr (std::is_same_v<M, msg::SimulationPlanLoaded>) return "SimulationPlanLoaded: " + m.plan.status.text() + " " + m.plan.plan_ref.value_or("none");
            else if constexpr (std::is_same_v<M, msg::SimulationApproved>) return "SimulationApproved: " + m.approval.action.text() + " " + m.approval.approval_ref;
            else if constexpr (std::is_same_v<M, msg::CanonicalGatePassed>) return std::string("CanonicalGatePassed: ") + (m.passed ? "true" : "false");
            else if constexpr (std::is_same_v<M, msg::ConnectionLabel>) return "ConnectionLabel: " + m.text.str();
            else if constexpr (std::is_same_v<M, msg::JobResult>) return "JobResult: " + m.job_id;
            else if constexpr (std::is_same_v<M, msg::WorkspaceOpened>) return "WorkspaceOpened";
            else if constexpr (std::is_same_v<M, msg::JobIdentityLine>) return "JobIdentityLine";
            else if constexpr (std::is_same_v<M, msg::JobWorkspace>) return "JobWorkspace";
            else if constexpr (std::is_same_v<M, msg::HistoryRefreshed>) return "HistoryRefreshed";
            else if constexpr (std::is_same_v<M, msg::LiveEvent>) return "LiveEvent";
            else if constexpr (std::is_same_v<M, msg::ServiceEventLine>) return "ServiceEventLine";
            else return "Other";
        },
        message);
}

}  // namespace lw::test
