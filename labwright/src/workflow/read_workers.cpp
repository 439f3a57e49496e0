/*
 * Runs the blocking service reads off the launching thread and turns each outcome, good or bad,
 * into one message. A worker takes its inputs by value or from its lambda, makes its call through
 * with_client, and posts a payload or a failure text. Scene and run answers go out ungated and
 * carry the generation their request came with, while attempt, artifact and history answers use
 * the link's gated post. The demo stream stands apart: it needs no client and paces itself by
 * sleeping, watching a shared counter to learn that a newer stream has replaced it.
 */
#include "workflow/read_workers.hpp"

#include <thread>

#include "protocol/display_text.hpp"
#include "client/evidence_operations.hpp"
#include "client/job_operations.hpp"
#include "client/scene_operations.hpp"
#include "protocol/number_text.hpp"
#include "protocol/overload.hpp"
#include "protocol/utf8.hpp"

namespace lw {

namespace {

// The worker's one service call with its client built first: a build failure is the call's failure.
template <class Call>
auto with_client(const WorkerLink& link, Call call) -> decltype(call(std::declval<const ServiceClient&>())) {
    // The client lives only for this one call. Its error converts to the call's own Result type,
    // so callers handle a single kind of failure.
    Result<ServiceClient> client = link.client();
    if (!client) return std::move(client).error();
    return call(client.value());
}

}  // namespace

void scene_worker(const WorkerLink& link, const SideRequest& request) {
    std::visit(Overload{
                   [&](const PrepareRequest& r) {
                       Result<SceneSummary> summary = with_client(link, [&](const ServiceClient& c) {
                           return scene_summary(c, r.job_id, r.control, r.seed);
                       });
                       // Both branches name the answer type because the conditional needs one
                       // common type for a summary and a failure text.
                       ScenePreparedAnswer answer = summary ? ScenePreparedAnswer(std::move(summary.value()))
                                                            : ScenePreparedAnswer(error_text(summary.error()));
                       link.post_ungated(msg::ScenePrepared{std::move(answer), r.generation, request.side});
                   },
                   [&](const FrameRequest& r) {
                       Result<SceneFrame> frame = with_client(link, [&](const ServiceClient& c) {
                           return scene_frame(c, r.job_id, r.control, r.seed, r.t, r.scene_id);
                       });
                       SceneFrameAnswer answer = frame ? SceneFrameAnswer(std::move(frame.value()))
                                                       : SceneFrameAnswer(error_text(frame.error()));
                       // Scene id, time, generation and side are echoed from the request, so a
                       // failed read still says which frame it was for.
                       link.post_ungated(
                           msg::SceneFrameLoaded{r.scene_id, std::move(answer), r.generation, r.t, request.side});
                   },
               },
               request.request);
}

void job_worker(const WorkerLink& link, const std::string& job_id, std::uint64_t scene_generation) {
    Result<Job> job = with_client(link, [&](const ServiceClient& c) { return get_job(c, job_id); });
    // The empty text is only a starting value; both branches below replace it.
    msg::RunLoaded loaded{scene_generation, Shown()};
    if (job) loaded.run = msg::LoadedRun{job->id, job->operation, std::move(job->result)};
    else loaded.run = error_text(job.error());
    link.post_ungated(std::move(loaded));
}

void demo_stream_worker(DemoInputs in) {
    // However the worker ends, the launcher learns that this stream runs no more (a newer
    // stream has put its own value there and keeps it).
    struct Ended {
        // A reference is enough here: ended is a local of the function, so it is destroyed before
        // the parameter it refers to.
        DemoInputs& in;
        ~Ended() {
            // A local copy, since a failed exchange overwrites its expected value. If stream 3
            // ends after stream 4 stored its number, 3 does not match 4 and the 4 stays.
            std::uint64_t mine = in.captured;
            in.demo_running->compare_exchange_strong(mine, 0);
        }
    } ended{in};
    static constexpr std::uint8_t stages[] = {1, 2, 1, 6};
    for (const std::uint8_t stage : stages) {
        // The sleep precedes each step, the first included: with the default 650 ms the steps fall
        // at about 650, 1300, 1950 and 2600 ms.
        std::this_thread::sleep_for(in.step_delay);
        // Checked after the sleep, so a stream replaced while it slept ends without posting that
        // step.
        if (in.demo_generation->load() != in.captured) return;
        post_message_ungated(*in.queue, msg::DemoStep{1, stage});
    }
}

void attempt_artifact_worker(AttemptReadInputs in) {
    Result<AttemptInspection> read = with_client(in.link, [&](const ServiceClient& c) {
        return inspect_attempt(c, in.job_id, in.control, in.seed, std::string(artifact_kind_name(in.kind)), in.offset,
                               max_attempt_chunk);
    });
    // Either message returns request_generation; the error also names job, control, kind and seed,
    // as it has no inspection to carry them.
    if (read)
        in.link.post(msg::AttemptEvidence{std::move(read.value()), in.request_generation});
    else
        in.link.post(msg::AttemptEvidenceError{in.job_id, in.control, in.kind, error_text(read.error()), in.seed,
                                               in.request_generation});
}

void artifact_worker(ArtifactReadInputs in) {
    Result<OpenedEvidence> opened =
        with_client(in.link, [&](const ServiceClient& c) { return open_evidence(c, in.artifact_ref); });
    Shown text;
    if (opened) {
        const OpenedEvidence& e = opened.value();
        text = display_value(e.artifact_id) + " · referenced by selected job " + display_value(in.job_id) +
               " · state " + display_value(e.state) + " · SHA " + display_value(e.sha256) + " · " +
               shown_uint(e.size_bytes) + " bytes · assurance " + display_value(e.assurance) + " · path " +
               display_value(e.path);
    } else {
        text = "Artifact " + display_value(in.artifact_ref) + " unavailable: " + error_text(opened.error());
    }
    // Success and failure share this message type, so the receiver sees the difference only in the
    // text.
    in.link.post(msg::ArtifactMetadata{in.job_id, in.artifact_ref, std::move(text), in.request_generation});
}

void history_page_worker(const WorkerLink& link, const std::optional<std::string>& cursor) {
    // An absent cursor is passed on as it is, though load_history_page starts this worker only
    // with one set.
    Result<JobPage> page = with_client(link, [&](const ServiceClient& c) { return list_jobs(c, cursor, 20); });
    if (page) link.post(msg::HistoryPage{std::move(page.value())});
    else link.post(msg::HistoryError{"History page unavailable: " + error_text(page.error())});
}

}  // namespace lw
