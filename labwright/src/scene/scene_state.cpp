/*
 * Drives one side's scene from selection to displayed frame as a state machine without I/O. A
 * selection resets the state and makes a poll due; scene_tick then issues the prepare request, and
 * on_scene_prepared either schedules the next poll or stores the summary and a seek target. That
 * target leads scene_tick to issue a frame request, which on_scene_frame resolves. Every reset
 * raises the generation, and answers carrying an older one are ignored, so callers must return the
 * generation and frame time of a request unchanged.
 */
#include "scene/scene_state.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "protocol/display_text.hpp"
#include "scene/scene_geometry.hpp"

namespace lw {

namespace {

using namespace std::chrono_literals;

// Applies to prepare and frame requests alike.
constexpr Duration request_expiry = 10s;
constexpr Duration preparation_limit = 90s;
constexpr Duration frame_spacing = 500ms;
constexpr std::uint64_t retry_min_ms = 200;
constexpr std::uint64_t retry_max_ms = 5000;
constexpr std::uint64_t retry_default_ms = 500;

// The fields are open to other code, so the index is checked before scene_tick uses it.
bool shows_an_arm(const SceneState& scene) {
    return scene.run_job_id.has_value() && scene.arm_index < scene.arms.size();
}

std::uint64_t retry_interval_ms(const SceneSummary& summary) {
    if (!summary.retry_after_ms) return retry_default_ms;
    // Holds the service's hint to 200..5000 ms: 0 becomes 200, so a side never polls on every
    // tick, and 9000 becomes 5000.
    return std::min(std::max(*summary.retry_after_ms, retry_min_ms), retry_max_ms);
}

Shown queue_text(const SceneSummary& summary) {
    return "preparing · queue position " + shown_uint(summary.queue_position.value_or(0)) + " · " +
           shown_fixed(summary.elapsed_s.value_or(0.0), 1) + " s";
}

}  // namespace

bool scene_ready(const SceneState& scene) {
    return scene.prepared_summary && scene.prepared_summary->status.value() == SceneSummaryStatus::Ready;
}

std::optional<double> ready_duration(const SceneState& scene) {
    if (!scene_ready(scene)) return std::nullopt;
    return scene.prepared_summary->duration_s;
}

// With a duration of 12, a `t` of 15 gives 12 and -1 gives 0. During playback scene_tick
// recomputes the cursor from play_anchor, so a move lasts only if the caller also renews or clears
// the anchor.
bool place_cursor(SceneState& scene, double t) {
    const std::optional<double> duration = ready_duration(scene);
    // Written as a negation so that a NaN duration is refused too.
    if (!duration || !(*duration >= 0.0)) return false;
    scene.playback_cursor = std::min(std::max(t, 0.0), *duration);
    scene.seek_target = scene.playback_cursor;
    return true;
}

// The one hand that stores a zoom, for set_zoom.
struct ZoomWriter {
    static void write(SceneZoom& zoom, float value) { zoom.value_ = value; }
};

void set_zoom(SceneState& scene, float zoom) { ZoomWriter::write(scene.zoom, effective_zoom(zoom)); }

void reset_scene(SceneState& scene, Instant now) {
    // Voids the answers still under way, which is what allows request_in_flight to be cleared
    // below and a new request to go out at once.
    scene.scene_generation += 1;
    scene.prepared_summary.reset();
    scene.current_frame.reset();
    scene.pending_frame.reset();
    scene.seek_target.reset();
    scene.play_anchor.reset();
    scene.last_frame_request.reset();
    scene.preparing_since.reset();
    scene.playback_cursor = 0.0;
    scene.playing = false;
    scene.request_in_flight = false;
    if (scene.run_job_id && !scene.arms.empty()) {
        scene.status = {ScenePhase::Preparing, "preparing"};
        // Due immediately: the next scene_tick issues the prepare request.
        scene.next_poll = now;
    } else {
        scene.status = {};
        scene.next_poll.reset();
    }
}

void set_scene_selection(SceneState& scene, std::optional<std::string> job_id, Shown label, std::vector<SceneArm> arms,
                         Instant now) {
    set_scene_selection_at_arm(scene, std::move(job_id), std::move(label), std::move(arms), 0, now);
}

void set_scene_selection_at_arm(SceneState& scene, std::optional<std::string> job_id, Shown label,
                                std::vector<SceneArm> arms, std::size_t arm_index, Instant now) {
    scene.run_job_id = std::move(job_id);
    scene.run_label = std::move(label);
    scene.arms = std::move(arms);
    // Falls back to the first arm; with no arms the index is 0 and shows_an_arm stays false.
    scene.arm_index = arm_index < scene.arms.size() ? arm_index : 0;
    reset_scene(scene, now);
}

std::vector<SceneRequest> scene_tick(SceneState& scene, Instant now) {
    std::vector<SceneRequest> requests;

    // An answer that never came must not block the side for good.
    if (scene.request_in_flight && scene.request_sent_at &&
        saturating_elapsed(*scene.request_sent_at, now) >= request_expiry) {
        // The generation stays the same, so a late answer to the expired request is still
        // accepted.
        scene.request_in_flight = false;
        scene.next_poll = now;
    }
    if (scene.pending_frame && scene.last_frame_request &&
        saturating_elapsed(*scene.last_frame_request, now) >= request_expiry) {
        // The unanswered time goes back to being the seek target, unless the cursor has since
        // asked for a newer one. The frame spacing has long passed by then, so the same tick can
        // send it again.
        const double expired = *scene.pending_frame;
        scene.pending_frame.reset();
        if (!scene.seek_target) scene.seek_target = expired;
    }

    if (!shows_an_arm(scene)) return requests;
    const SceneArm& arm = scene.arms[scene.arm_index];

    if (scene.next_poll && now >= *scene.next_poll && !scene.request_in_flight) {
        // One poll per schedule: only an answer, an expiry or a reset sets the next one.
        scene.next_poll.reset();
        scene.request_in_flight = true;
        scene.request_sent_at = now;
        requests.emplace_back(PrepareRequest{*scene.run_job_id, arm.control.text(), scene.scene_generation, arm.seed});
    }

    if (const auto duration = ready_duration(scene); duration && scene.playing && scene.play_anchor) {
        // The clock keeps to the range the scrub does: a negative duration has only its start.
        const double end = std::max(*duration, 0.0);
        // Computed from the anchor rather than added up per tick, so uneven ticks cause no drift:
        // an anchor at 3 s and 2.5 s of play give 5.5 s.
        const double position = scene.anchor_position + duration_seconds(saturating_elapsed(*scene.play_anchor, now));
        scene.playback_cursor = std::clamp(position, 0.0, end);
        scene.seek_target = scene.playback_cursor;
        // The seek target already holds the end here, so the last frame is still requested after
        // playback stops.
        if (position >= end) {
            scene.playing = false;
            scene.play_anchor.reset();
        }
    }

    // At most one frame request is outstanding, and two are at least 500 ms apart. Meanwhile newer
    // cursor positions overwrite seek_target, so a fast scrub asks only for the latest position
    // and skips those between.
    if (scene.prepared_summary && scene.prepared_summary->scene_id && scene.seek_target && !scene.pending_frame &&
        (!scene.last_frame_request || saturating_elapsed(*scene.last_frame_request, now) >= frame_spacing)) {
        const double t = *scene.seek_target;
        scene.seek_target.reset();
        scene.pending_frame = t;
        scene.last_frame_request = now;
        requests.emplace_back(FrameRequest{*scene.run_job_id, arm.control.text(), *scene.prepared_summary->scene_id,
                                           scene.scene_generation, t, arm.seed});
    }
    return requests;
}

void on_scene_prepared(SceneState& scene, std::uint64_t generation, ScenePreparedAnswer answer, Instant now) {
    if (generation != scene.scene_generation) return;
    scene.request_in_flight = false;

    if (auto* error = std::get_if<Shown>(&answer)) {
        scene.status = {ScenePhase::Failed, "failed: " + *error};
        scene.next_poll.reset();
        return;
    }
    SceneSummary& summary = std::get<SceneSummary>(answer);
    const std::optional<SceneSummaryStatus> status = summary.status.value();

    if (status == SceneSummaryStatus::Preparing) {
        // The limit runs from the first "preparing" answer, not from the request, and is checked
        // only when another such answer arrives.
        if (!scene.preparing_since) scene.preparing_since = now;
        if (saturating_elapsed(*scene.preparing_since, now) > preparation_limit) {
            scene.status = {ScenePhase::Failed, "failed: scene preparation timed out"};
            // Without a scheduled poll the side stays failed until something resets or reselects
            // it.
            scene.next_poll.reset();
            return;
        }
        scene.status = {ScenePhase::Preparing, queue_text(summary)};
        scene.next_poll = saturating_add(now, std::chrono::milliseconds(retry_interval_ms(summary)));
        return;
    }

    if (status == SceneSummaryStatus::Ready) {
        // A new scene opens at its middle: a duration of 12 s puts the cursor at 6. A missing,
        // negative or NaN duration puts it at 0, as the test below is false for those.
        const double half = summary.duration_s ? *summary.duration_s * 0.5 : 0.0;
        const double cursor = half > 0.0 ? half : 0.0;
        scene.status = {ScenePhase::Ready, "ready"};
        scene.prepared_summary = std::move(summary);
        scene.playback_cursor = cursor;
        // Makes the next scene_tick fetch the first frame without any action by the user.
        scene.seek_target = cursor;
        scene.next_poll.reset();
        return;
    }

    // Every other status ends here, including a word that maps to no known status.
    scene.status = {ScenePhase::Failed,
                    "failed: " + (summary.reason ? display_value(*summary.reason) : Shown("unreported"))};
    scene.next_poll.reset();
}

void on_scene_frame(SceneState& scene, std::uint64_t generation, const std::string& scene_id,
                    SceneFrameAnswer answer, double t, Instant now) {
    // The time is compared exactly, as it identifies the request: an answer for a time that has
    // expired or been replaced is dropped without touching the pending one.
    if (generation != scene.scene_generation || !scene.pending_frame || *scene.pending_frame != t) return;
    scene.pending_frame.reset();

    if (auto* error = std::get_if<Shown>(&answer)) {
        // The error arrives only as text, so this word in it is the sole sign of a changed
        // recording.
        if (error->str().find("changed_artifact") != std::string::npos) {
            // The recording changed under the scene: prepare it again at the next tick.
            scene.prepared_summary.reset();
            scene.current_frame.reset();
            scene.status = {ScenePhase::Preparing, "preparing"};
            scene.next_poll = now;
        } else {
            // The prepared summary and the last frame stay, so a later seek can still request a
            // frame.
            scene.status = {ScenePhase::FrameUnavailable, "frame unavailable: " + *error};
        }
        return;
    }
    SceneFrame& frame = std::get<SceneFrame>(answer);
    // The ids must agree three ways: stored summary, request and the frame itself. Otherwise the
    // frame is dropped and the one on display stays.
    if (scene.prepared_summary && scene.prepared_summary->scene_id == scene_id && frame.scene_id == scene_id) {
        scene.current_frame = std::move(frame);
    }
}

}  // namespace lw
