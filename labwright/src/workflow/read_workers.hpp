// The workers that only read: scenes, the run loaded into the scenes, the demo stream, attempt
// artifacts, artifact metadata and history pages. Each makes at most one service call and posts
// once (the demo stream up to four times); none holds a flag. Their failures travel as the
// ClientError's text (error_text), a failed client build included.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/apply.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {

// One due scene request of one side; posts ScenePrepared or SceneFrameLoaded untagged.
void scene_worker(const WorkerLink& link, const SideRequest& request);

// job.get of the run chosen for the scenes; posts RunLoaded untagged with scene A's generation.
void job_worker(const WorkerLink& link, const std::string& job_id, std::uint64_t scene_generation);

struct DemoInputs {
    std::shared_ptr<MessageQueue> queue;
    std::shared_ptr<const GenerationCounter> demo_generation;
    std::uint64_t captured = 0;  // demo_generation after the launcher's increment
    std::shared_ptr<GenerationCounter> demo_running;  // cleared (from `captured` to 0) as it ends
    std::chrono::milliseconds step_delay{650};
};

// Four DemoSteps one step_delay apart: (true, 1), (true, 2), (true, 1), (true, 6); stops before
// a step once demo_generation has moved. Needs no service.
void demo_stream_worker(DemoInputs in);

struct AttemptReadInputs {
    WorkerLink link;
    std::string job_id;
    std::string control;
    std::uint32_t seed = 0;
    ArtifactKind kind = ArtifactKind::Proof;
    std::uint64_t offset = 0;
    std::uint64_t request_generation = 0;  // attempt_generation as the launcher set it
};

// job.inspect of 8192 bytes; posts AttemptEvidence or AttemptEvidenceError.
void attempt_artifact_worker(AttemptReadInputs in);

struct ArtifactReadInputs {
    WorkerLink link;
    std::string artifact_ref;
    std::string job_id;
    std::uint64_t request_generation = 0;  // artifact_generation as the launcher set it
};

// evidence.open; posts ArtifactMetadata with the metadata line or "Artifact {} unavailable: {}".
void artifact_worker(ArtifactReadInputs in);

// job.list of 20 from the cursor; posts HistoryPage or HistoryError "History page unavailable: {}".
void history_page_worker(const WorkerLink& link, const std::optional<std::string>& cursor);

}  // namespace lw
