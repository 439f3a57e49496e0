// The apply step that the pump runs every 80 ms on the UI thread: both scenes advance, side B
// follows side A's cursor in Compare, and the taken messages are applied in their order.
// It starts nothing itself: the scene requests that fell due are returned for the caller to
// hand to scene workers, and the few launcher steps that a message triggers go through
// ApplyHooks, which the window's layer provides.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/message_queue.hpp"
#include "core/workbench.hpp"
#include "scene/clock.hpp"

namespace lw {

// The launcher steps that applying a message may start. Each takes the groups its step changes;
// the const Workbench is what it reads (the handles a worker is started with among them).
class ApplyHooks {
public:
    virtual ~ApplyHooks() = default;
    // The pending mode, once scene A is ready.
    virtual void set_mode(SceneStates& scenes, const JobWatch& job, Mode mode) = 0;
    // A Live run ended: its recording is loaded for Replay.
    virtual void load_run_scene(SceneStates& scenes, const Workbench& wb, const std::string& job_id) = 0;
    // A runs page arrived (replace: the refreshed first page); followed by auto_load_run.
    virtual void merge_runs_page(RunsHistory& runs, const ConnectionState& connection, JobPage page, bool replace) = 0;
    virtual void auto_load_run(SceneStates& scenes, RunsHistory& runs, const Workbench& wb) = 0;
    // Read-only inspection of the retained diagnostic, on every opened workspace.
    virtual void verify_retained_diagnostic(PaneState& panes, const Workbench& wb) = 0;
    // Read-only inspection: the start-up settings, after a result of the current job.
    virtual void apply_startup_inspection(ConnectionState& connection, PaneState& panes, const Workbench& wb,
                                          const std::string& job_id, const Json& result) = 0;
};

// The two clocks of one apply step: the monotonic instant for every scene rule, and the wall
// clock in Unix seconds (0.0 before the epoch) for the live events.
struct TickTime {
    Instant now;
    double unix_seconds = 0.0;
};
TickTime tick_time_now();

struct SideRequest {
    SceneRequest request;
    ArmSide side = ArmSide::A;
};

struct TickOutcome {
    std::vector<SideRequest> scene_requests;  // A's first; each one starts one scene worker
    bool render = false;                      // the window should re-render
    bool page_moved = false;                  // the answers applied changed the pane or the overlay
};

TickOutcome tick(Workbench& wb, std::vector<QueuedMessage> batch, TickTime time, ApplyHooks& hooks);

// The gated reads whose generation has moved (a submission, a recovery, a reconnect): their
// answers are dropped, so their loading state is taken back here, before the batch is applied:
// history_loading is cleared, and a progress text that no answer has replaced since goes back
// to the pane's resting text. Runs at the start of every tick.
void settle_dropped_reads(RunsHistory& runs, PaneState& panes, const ThreadHandles& handles);

// The lines on the status line and the workflow status that report a moment (MomentLine) whose
// moment is over: a line that still reads the moment reads what it read before it; a line that
// something else has written since keeps that. Runs at the end of every tick, after the batch;
// true when a line changed.
bool settle_moment_lines(ConnectionState& connection, ReviewWorkflow& workflow, const JobWatch& job,
                         const ThreadHandles& handles);
// Whether the moment a line reports is over.
bool moment_over(const MomentLine& moment, const JobWatch& job, const ThreadHandles& handles);

// One cycle of the pump after its 80 ms wait: takes the whole queue and, while the Workbench
// still exists, runs the apply step on it. Nothing means the pump ends: the queue lock is
// poisoned, or the Workbench is gone (the batch is then dropped unapplied).
std::optional<TickOutcome> pump_cycle(MessageQueue& queue, const std::weak_ptr<Workbench>& workbench,
                                      ApplyHooks& hooks, TickTime time);

// One message as the apply step applies it (its generation already checked).
void apply_message(Workbench& wb, UiMessage message, TickTime time, ApplyHooks& hooks);

// Whether an attempt of a result is the arm (control, seed).
bool attempt_matches(const std::string& control, std::uint32_t seed, const Json& attempt);

// The arm inspector's rows for one chunk of an attempt artifact.
std::vector<Shown> evidence_header_lines(const AttemptInspection& inspection);

// The arms of a run's "attempts": the valid ones among the first 16.
std::vector<SceneArm> collect_arms(const Json& attempts);

// The lines of a text, split at line feeds, a carriage return before a line feed removed.
std::vector<std::string> collect_owned_texts(const std::string& text);

// The same lines of a JSON document through its display step (display_json), each a row of
// its own (the JSON panes' rows).
std::vector<Shown> displayed_rows(const std::string& text);

}  // namespace lw
