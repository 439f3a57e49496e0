#pragma once
// The requests the backend understands, each described once: its action name, the member of
// the session's "capabilities" that must be literally true for it, and the check the
// selection must pass first. Callers name a kind; the name is written only here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "term/enum_rows.hpp"

namespace qv {

enum class RequestKind : std::uint8_t {
    Play,
    Stop,
    Pause,
    Resume,
    Seek,
    Export,
    Refresh,
    Inspect,
    MessageTf,
    ConfigDiff,
    RunCheck,
    CancelCheck,
    RefreshTask,
    RefreshProject,
    PlanExperiment,
    FinishExperiment,
    SelectExperiment,
    ExperimentResults,
    AttachExperiment,
    RecoverExperiments,
    AiSend,
    AiApprove,
    AiDeny,
    AiConnection,
    AiContext,
    AiEnable,
    AiDisable,
    AiCancel,
    AiModels,
    AiResume,
    AiProbe,
    AiLogin,
    AiAccount,
    AiCheckpoint,
    AiWorkerAcquire,
    AiSetupSubscription,
    SaveView,
    SelectResult,
    LaunchLog,
};

// What the selection must be before a request may go.
enum class SelectionRule : std::uint8_t {
    Any,
    Entity,        // a typed id ("kind:name") is selected
    LiveTopic,     // a topic row in Topics, present in the latest graph
    LiveSelection, // not the "[unavailable]" row of an entity gone from the latest graph
};

struct RequestKindInfo {
    RequestKind value;
    std::string_view name;
    // Empty for the silent requests (save_view, select_result, launch_log): they carry no
    // selection and leave the notice alone when they succeed.
    std::string_view capability;
    SelectionRule rule = SelectionRule::Any;
    constexpr bool silent() const { return capability.empty(); }
};

namespace request_kinds_detail {
using K = RequestKind;
using R = SelectionRule;
inline constexpr std::array kTable = {
    RequestKindInfo{K::Play, "play", "playback"},
    RequestKindInfo{K::Stop, "stop", "playback"},
    RequestKindInfo{K::Pause, "pause", "playback"},
    RequestKindInfo{K::Resume, "resume", "playback"},
    RequestKindInfo{K::Seek, "seek", "playback"},
    RequestKindInfo{K::Export, "export", "export", R::Entity},
    RequestKindInfo{K::Refresh, "refresh", "refresh"},
    RequestKindInfo{K::Inspect, "inspect", "inspect", R::LiveTopic},
    RequestKindInfo{K::MessageTf, "message_tf", "inspect", R::LiveSelection},
    RequestKindInfo{K::ConfigDiff, "config_diff", "inspect", R::LiveSelection},
    RequestKindInfo{K::RunCheck, "run_check", "checks"},
    RequestKindInfo{K::CancelCheck, "cancel_check", "checks"},
    RequestKindInfo{K::RefreshTask, "refresh_task", "task"},
    RequestKindInfo{K::RefreshProject, "refresh_project", "project"},
    RequestKindInfo{K::PlanExperiment, "plan_experiment", "task"},
    RequestKindInfo{K::FinishExperiment, "finish_experiment", "task"},
    RequestKindInfo{K::SelectExperiment, "select_experiment", "task"},
    RequestKindInfo{K::ExperimentResults, "experiment_results", "task"},
    RequestKindInfo{K::AttachExperiment, "attach_experiment", "task"},
    RequestKindInfo{K::RecoverExperiments, "recover_experiments", "task"},
    RequestKindInfo{K::AiSend, "ai_send", "assistant"},
    RequestKindInfo{K::AiApprove, "ai_approve", "assistant"},
    RequestKindInfo{K::AiDeny, "ai_deny", "assistant"},
    RequestKindInfo{K::AiConnection, "ai_connection", "assistant"},
    RequestKindInfo{K::AiContext, "ai_context", "assistant"},
    RequestKindInfo{K::AiEnable, "ai_enable", "assistant"},
    RequestKindInfo{K::AiDisable, "ai_disable", "assistant"},
    RequestKindInfo{K::AiCancel, "ai_cancel", "assistant"},
    RequestKindInfo{K::AiModels, "ai_models", "assistant"},
    RequestKindInfo{K::AiResume, "ai_resume", "assistant"},
    RequestKindInfo{K::AiProbe, "ai_probe", "assistant"},
    RequestKindInfo{K::AiLogin, "ai_login", "assistant"},
    RequestKindInfo{K::AiAccount, "ai_account", "assistant"},
    RequestKindInfo{K::AiCheckpoint, "ai_checkpoint", "assistant"},
    RequestKindInfo{K::AiWorkerAcquire, "ai_worker_acquire", "assistant"},
    RequestKindInfo{K::AiSetupSubscription, "ai_setup_subscription", "assistant"},
    RequestKindInfo{K::SaveView, "save_view", ""},
    RequestKindInfo{K::SelectResult, "select_result", ""},
    RequestKindInfo{K::LaunchLog, "launch_log", ""},
};
static_assert(term::rows_in_enum_order<RequestKind>(kTable), "one row per request kind, in the order of the enum");
}  // namespace request_kinds_detail

constexpr const RequestKindInfo& request_kind(RequestKind kind) {
    return term::row_of(request_kinds_detail::kTable, kind);
}

}  // namespace qv
