// The two rules of an action that has a control: when the control looks enabled (a muted one
// takes no click), and when the launcher refuses the press with which text, before its busy
// claim and once it holds the claim. The action rows (actions.cpp) name one function of each
// per action, side by side, so the buttons and the launchers read the same row; where the two
// disagree the control looks enabled and the press is refused, which the table test lists.
#pragma once

#include <optional>
#include <string>

#include "core/workbench.hpp"

namespace lw {

// The groups the rules read.
struct RuleView {
    const ConnectionState& connection;
    const JobWatch& job;
    const ReviewWorkflow& workflow;
    const PaneState& panes;
};

// A launcher's refusal: its text (empty for a press refused without a word), and for a refusal
// of a passing moment the moment it waits for.
struct Refusal {
    Shown text;
    std::optional<MomentLine::Until> until;
};

// The gate conditions of the simulation buttons.
bool frozen_plan(const ReviewWorkflow& workflow);
bool plan_to_prepare(const ReviewWorkflow& workflow);

// The workflow's approval of one simulation action.
const std::optional<SimulationApproval>& approval_of(const ReviewWorkflow& workflow, SimulationAction action);

// QUORVELIN_APPROVAL_REF from the connection's environment.
std::optional<std::string> approval_ref_setting(const ConnectionState& connection);

namespace rules {

bool always(const RuleView&);
std::optional<Refusal> never(const RuleView&);

bool has_candidate(const RuleView& view);
bool has_proposal(const RuleView& view);
bool focused_grant(const RuleView& view);
bool focused_passed(const RuleView& view);
bool owned_active_job(const RuleView& view);
bool preparable(const RuleView& view);
bool canonical_approvable(const RuleView& view);
bool canonical_runnable(const RuleView& view);
bool paired_approvable(const RuleView& view);
bool paired_runnable(const RuleView& view);

std::optional<Refusal> cancel_refusal(const RuleView& view);
std::optional<Refusal> preflight_refusal(const RuleView& view);
std::optional<Refusal> preflight_claimed_refusal(const RuleView& view);
std::optional<Refusal> new_attempt_claimed_refusal(const RuleView& view);
std::optional<Refusal> candidate_refusal(const RuleView& view);
std::optional<Refusal> propose_refusal(const RuleView& view);
std::optional<Refusal> approve_refusal(const RuleView& view);
std::optional<Refusal> focused_refusal(const RuleView& view);
std::optional<Refusal> commit_refusal(const RuleView& view);
std::optional<Refusal> plan_refusal(const RuleView& view);
std::optional<Refusal> prepare_refusal(const RuleView& view);
std::optional<Refusal> approve_canonical_refusal(const RuleView& view);
std::optional<Refusal> approve_paired_refusal(const RuleView& view);
std::optional<Refusal> run_canonical_refusal(const RuleView& view);
std::optional<Refusal> run_paired_refusal(const RuleView& view);
std::optional<Refusal> recover_refusal(const RuleView& view);
std::optional<Refusal> retire_refusal(const RuleView& view);

}  // namespace rules

}  // namespace lw
