// The scene controller of one side (A or B) of the scene view: which run and arm is shown, the
// service's preparation of that arm's scene, frame requests while the cursor moves, and
// playback. UI thread only; no I/O: `scene_tick` returns the requests that are due and the
// caller hands them to scene workers, whose answers come back through `on_scene_prepared` and
// `on_scene_frame`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/arm_role.hpp"
#include "protocol/display_text.hpp"
#include "protocol/one_writer.hpp"
#include "records/records.hpp"
#include "scene/clock.hpp"

namespace lw {

// One recorded arm of a run: its role word (such as "healthy_known_good") and seed.
struct SceneArm {
    ArmWord control;
    std::uint32_t seed = 0;
    bool operator==(const SceneArm&) const = default;
};

// Where the timeline strip was last laid out (window coordinates); `present` is 0 until then.
struct TimelineBounds {
    std::uint32_t present = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// job.scene part "summary" for the shown arm.
struct PrepareRequest {
    std::string job_id;
    std::string control;
    std::uint64_t generation = 0;
    std::uint32_t seed = 0;
    bool operator==(const PrepareRequest&) const = default;
};

// job.scene part "frame" at time `t` of the prepared scene.
struct FrameRequest {
    std::string job_id;
    std::string control;
    std::string scene_id;
    std::uint64_t generation = 0;
    double t = 0.0;
    std::uint32_t seed = 0;
    bool operator==(const FrameRequest&) const = default;
};

using SceneRequest = std::variant<PrepareRequest, FrameRequest>;

// A worker's answer: the record, or the text of the error that replaced it.
// A refusal comes as the shown text of the service's error: shown as it is, never displayed again.
using ScenePreparedAnswer = std::variant<SceneSummary, Shown>;
using SceneFrameAnswer = std::variant<SceneFrame, Shown>;

// How far a side has come with its scene: what the panels decide on. The status text beside it
// says the same in words, with the service's error where one came, and is shown as it is.
enum class ScenePhase : std::uint8_t {
    Idle,              // no run, or a run without arms: no text
    LoadingRun,        // the run's result is being read
    NoRecording,       // the run kept no simulation attempt
    Preparing,         // the service prepares the arm's scene
    Ready,             // the scene can be played
    Failed,            // the run or its scene could not be read or prepared
    FrameUnavailable,  // a frame could not be read; the prepared scene stays
};

struct SceneStatus {
    ScenePhase phase = ScenePhase::Idle;
    Shown text;
    bool operator==(const SceneStatus&) const = default;
};

// The scene's zoom, 1.0 to 8.0, read as a float; it starts at 1.0 (`Unzoomed`). Only `set_zoom`
// writes one (through ZoomWriter, scene_state.cpp): no number assigns it, so a zoom outside its
// bounds is never kept.
struct ZoomWriter;
struct Unzoomed {
    static constexpr float value = 1.0f;
};
using SceneZoom = OneWriter<float, ZoomWriter, Unzoomed>;

struct SceneState {
    std::optional<double> pending_frame;       // time of the frame request in flight
    std::optional<double> seek_target;         // time the next frame request asks for
    std::optional<SceneSummary> prepared_summary;  // only after a "ready" answer
    Shown run_label;
    std::vector<SceneArm> arms;
    SceneStatus status;
    std::optional<std::string> run_job_id;
    std::optional<SceneFrame> current_frame;
    std::optional<Instant> next_poll;          // none: no poll scheduled
    std::optional<Instant> request_sent_at;    // when the outstanding prepare was issued
    std::optional<Instant> preparing_since;    // first "preparing" answer since the last reset
    std::optional<Instant> last_frame_request;
    std::optional<Instant> play_anchor;        // none while paused
    double anchor_position = 0.0;              // cursor at play_anchor
    // Shared with the timeline canvas and the scrub listener; copies of the state share it.
    std::shared_ptr<TimelineBounds> timeline_bounds = std::make_shared<TimelineBounds>();
    std::size_t arm_index = 0;
    double playback_cursor = 0.0;
    std::uint64_t scene_generation = 0;
    SceneZoom zoom;
    bool playing = false;
    bool show_rays = true;
    bool request_in_flight = false;            // a prepare request is outstanding
};

// Forgets the current preparation, frame and playback and voids every outstanding answer
// (new generation); the selection, zoom, rays and timeline bounds stay.
void reset_scene(SceneState& scene, Instant now);

// Selects a run and its arms, shows arm 0 and resets. No job id, an empty label and no arms
// clear the side.
void set_scene_selection(SceneState& scene, std::optional<std::string> job_id, Shown label, std::vector<SceneArm> arms,
                         Instant now);

// As set_scene_selection, showing `arm_index` when the new run has such an arm, else arm 0.
void set_scene_selection_at_arm(SceneState& scene, std::optional<std::string> job_id, Shown label,
                                std::vector<SceneArm> arms, std::size_t arm_index, Instant now);

// One clock step: expiries, the due prepare poll, playback and the due frame request. Returns
// at most one prepare and one frame request, prepare first.
std::vector<SceneRequest> scene_tick(SceneState& scene, Instant now);

// The answer of a prepare request issued under `generation`.
void on_scene_prepared(SceneState& scene, std::uint64_t generation, ScenePreparedAnswer answer, Instant now);

// The answer of a frame request issued under `generation` for `scene_id` at time `t`. `now`
// schedules the re-preparation when the recording changed under the scene.
void on_scene_frame(SceneState& scene, std::uint64_t generation, const std::string& scene_id,
                    SceneFrameAnswer answer, double t, Instant now);

// Whether the scene's prepared summary is "ready": its recording can be played.
bool scene_ready(const SceneState& scene);
// The duration of the prepared scene when it is ready and reports one.
std::optional<double> ready_duration(const SceneState& scene);
// Puts the cursor of a ready scene, and its seek target, at `t` held to 0..duration. False,
// with nothing moved, when the scene is not ready or its duration is negative or not a number.
bool place_cursor(SceneState& scene, double t);

// The one writer of the scene's zoom: `zoom` held to 1.0..8.0 (1.0 for one that is not a number).
void set_zoom(SceneState& scene, float zoom);

}  // namespace lw
