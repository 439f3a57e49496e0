#include "workflow/actions.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>

#include "core/theme.hpp"
#include "scene/live_watch.hpp"
#include "workflow/launchers.hpp"
#include "records/check_names.hpp"

namespace lw {

namespace {

constexpr std::array<std::string_view, action_count> names{
    "ModeReplay", "ModeLive", "ModeCompare", "SelectNext", "SelectPrevious", "ShowEditor", "ShowReview",
    "ShowLog", "ShowDiff", "OpenPalette", "CloseOverlay", "ShowRuns", "ToggleTheme", "PlayPause",
    "StepForward", "StepBack", "StepForwardLong", "StepBackLong", "FitScene", "PreviousArm", "NextArm",
    "ConnectService", "SubmitPreflight", "CancelJob", "NewReviewedAttempt", "ResolvePrior", "StartCandidate",
    "ProposeEdit", "ApproveEdit", "RunFocused", "CommitReviewed", "RefreshSimulationPlan", "PrepareSimulation",
    "ApproveCanonical", "ApprovePaired", "RunCanonical", "RunPaired", "RecoverWorkflow",
};

struct KeyBinding {
    std::string_view keystroke;
    Action action;
};

// The 28 bindings in their order of registration.
const std::array<KeyBinding, 28> bindings{{
    {"down", Action::SelectNext},
    {"up", Action::SelectPrevious},
    {"j", Action::SelectNext},
    {"k", Action::SelectPrevious},
    {"l", Action::ShowLog},
    {"d", Action::ShowDiff},
    {"r", Action::ConnectService},
    {"p", Action::SubmitPreflight},
    {"c", Action::CancelJob},
    {"n", Action::NewReviewedAttempt},
    {"u", Action::ResolvePrior},
    {"e", Action::ShowEditor},
    {"v", Action::ShowReview},
    {"t", Action::ToggleTheme},
    {"space", Action::PlayPause},
    {"left", Action::StepBack},
    {"right", Action::StepForward},
    {"shift-left", Action::StepBackLong},
    {"shift-right", Action::StepForwardLong},
    {"1", Action::ModeReplay},
    {"2", Action::ModeLive},
    {"3", Action::ModeCompare},
    {"f", Action::FitScene},
    {"[", Action::PreviousArm},
    {"]", Action::NextArm},
    {"ctrl-k", Action::OpenPalette},
    {"g", Action::ShowRuns},
    {"escape", Action::CloseOverlay},
}};

// The 24 actions that the home screen registers, in its order.
constexpr std::array<Action, 24> home_actions{
    Action::ConnectService, Action::SubmitPreflight, Action::CancelJob, Action::NewReviewedAttempt,
    Action::ResolvePrior, Action::ShowEditor, Action::ShowReview, Action::ShowLog, Action::ShowDiff,
    Action::ToggleTheme, Action::PlayPause, Action::StepBack, Action::StepForward, Action::StepBackLong,
    Action::StepForwardLong, Action::ModeReplay, Action::ModeLive, Action::ModeCompare, Action::FitScene,
    Action::PreviousArm, Action::NextArm, Action::OpenPalette, Action::ShowRuns, Action::CloseOverlay,
};

// The 24 actions that the overlay view registers, in its order.
constexpr std::array<Action, 24> overlay_actions{
    Action::SelectNext, Action::SelectPrevious, Action::ShowLog, Action::ShowDiff, Action::ConnectService,
    Action::SubmitPreflight, Action::CancelJob, Action::NewReviewedAttempt, Action::ResolvePrior,
    Action::StartCandidate, Action::ProposeEdit, Action::ApproveEdit, Action::RunFocused, Action::CommitReviewed,
    Action::ShowEditor, Action::ShowReview, Action::RecoverWorkflow, Action::RefreshSimulationPlan,
    Action::PrepareSimulation, Action::ApproveCanonical, Action::RunCanonical, Action::ApprovePaired,
    Action::RunPaired, Action::ToggleTheme,
};

void show_pane(Workbench& wb, Host& host, Pane pane) {
    wb.pane = pane;
    host.request_render();
}

}  // namespace

std::string_view action_name(Action action) { return names[static_cast<std::size_t>(action)]; }

std::optional<Action> bound_action(std::string_view keystroke) {
    for (const KeyBinding& b : bindings)
        if (b.keystroke == keystroke) return b.action;
    return std::nullopt;
}

ActionPage page_of(const Workbench& wb) { return wb.pane == Pane::Home ? ActionPage::Home : ActionPage::Overlay; }

bool page_handles(ActionPage page, Action action) {
    const auto& set = page == ActionPage::Home ? home_actions : overlay_actions;
    return std::find(set.begin(), set.end(), action) != set.end();
}

void step_cursor(Workbench& wb, Host& host, double seconds) {
    SceneState& a = wb.scene_a;
    a.playing = false;
    a.play_anchor.reset();
    // A negative or non-numeric duration leaves the cursor where it is.
    if (const std::optional<double> d = ready_duration(a); d && *d >= 0.0) {
        a.playback_cursor = std::min(std::max(a.playback_cursor + seconds, 0.0), *d);
        a.seek_target = a.playback_cursor;
    }
    host.request_render();
}

void play_pause(Workbench& wb, Host& host, Instant now) {
    SceneState& a = wb.scene_a;
    if (const std::optional<double> d = ready_duration(a)) {
        const bool was_playing = a.playing;
        a.playing = !was_playing;
        if (was_playing) {
            a.play_anchor.reset();
        } else {
            if (*d <= a.playback_cursor) a.playback_cursor = 0.0;
            a.play_anchor = now;
            a.anchor_position = a.playback_cursor;
        }
    }
    host.request_render();
}

void demo_row_step(Workbench& wb, Host& host, int delta) {
    if (wb.pane != Pane::DemoLog && wb.pane != Pane::DemoDiff) return;
    if (delta > 0) {
        if (wb.list_index < 3) ++wb.list_index;
    } else if (wb.list_index > 0) {
        --wb.list_index;
    }
    wb.list_index = std::min<std::size_t>(wb.list_index, 3);
    show_pane(wb, host, Pane::DemoLog);
}

void run_action_body(Action action, Workbench& wb, Host& host, Instant now) {
    switch (action) {
    case Action::ModeReplay:
        if (ready_duration(wb.scene_a)) {
            wb.view_mode = Mode::Replay;
            host.request_render();
        }
        return;
    case Action::ModeLive:
        if (is_live_fresh(wb.live_watch, now)) {
            wb.view_mode = Mode::Live;
            host.request_render();
        }
        return;
    case Action::ModeCompare: return set_mode(wb, Mode::Compare, host);
    case Action::SelectNext: return demo_row_step(wb, host, +1);
    case Action::SelectPrevious: return demo_row_step(wb, host, -1);
    case Action::ShowEditor:
        if (!wb.read_only) show_pane(wb, host, Pane::Editor);
        return;
    case Action::ShowReview:
        if (!wb.read_only) show_pane(wb, host, Pane::Review);
        return;
    case Action::ShowLog: return show_pane(wb, host, Pane::ServiceLogs);
    case Action::ShowDiff: return show_pane(wb, host, Pane::CandidateDiff);
    case Action::OpenPalette: return open_palette(wb, host);
    case Action::CloseOverlay: return close_overlay(wb, host);
    case Action::ShowRuns:
        // The palette goes as in close overlays, but the focus stays where it is.
        close_palette(wb, host);
        wb.runs_sheet_open = true;
        host.request_render();
        return;
    case Action::ToggleTheme: return toggle_theme();
    case Action::PlayPause: return play_pause(wb, host, now);
    case Action::StepForward: return step_cursor(wb, host, 1.0);
    case Action::StepBack: return step_cursor(wb, host, -1.0);
    case Action::StepForwardLong: return step_cursor(wb, host, 5.0);
    case Action::StepBackLong: return step_cursor(wb, host, -5.0);
    case Action::FitScene:
        wb.scene_a.zoom = 1.0f;
        host.request_render();
        return;
    case Action::PreviousArm:
        cycle_arm(wb, false);
        host.request_render();
        return;
    case Action::NextArm:
        cycle_arm(wb, true);
        host.request_render();
        return;
    case Action::ConnectService: return connect_service(wb, host);
    case Action::SubmitPreflight: return on_submit_preflight(wb, host);
    case Action::CancelJob: return cancel_job(wb, host);
    case Action::NewReviewedAttempt: return new_reviewed_attempt(wb, host);
    case Action::ResolvePrior: return resolve_prior(wb, host);
    case Action::StartCandidate: return start_candidate(wb, host);
    case Action::ProposeEdit: return on_propose_edit(wb, host);
    case Action::ApproveEdit: return approve_edit(wb, host);
    case Action::RunFocused: return run_focused_check(wb, host);
    case Action::CommitReviewed: return commit_reviewed(wb, host);
    case Action::RefreshSimulationPlan: return refresh_simulation_plan(wb, host);
    case Action::PrepareSimulation: return on_prepare_simulation(wb, host);
    case Action::ApproveCanonical: return on_approve_simulation(wb, check_names::canonical_gate, host);
    case Action::ApprovePaired: return on_approve_simulation(wb, check_names::paired_simulation, host);
    case Action::RunCanonical: return run_simulation(wb, check_names::canonical_gate, host);
    case Action::RunPaired: return run_simulation(wb, check_names::paired_simulation, host);
    case Action::RecoverWorkflow: return recover_workflow(wb, host);
    }
}

bool dispatch_action(Action action, ActionPage page, Workbench& wb, Host& host, Instant now) {
    if (!page_handles(page, action)) return false;
    if (action == Action::ShowDiff && page == ActionPage::Overlay) {
        // Best effort, like every timing line: a failed write is not reported.
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, diff_marker_line.data(), diff_marker_line.size());
    }
    run_action_body(action, wb, host, now);
    return true;
}

bool dispatch_action(Action action, ActionPage page, Workbench& wb, Host& host) {
    return dispatch_action(action, page, wb, host, SteadyClock::now());
}

}  // namespace lw
