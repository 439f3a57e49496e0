// The read launchers: they claim no flag and may run beside anything. Each answer is matched
// by a request counter (or history_loading) so that only the latest read of a kind applies,
// and each gated read leaves a ReadInFlight so that its progress text is taken back if the
// generation moves before its answer arrives.
#include <utility>

#include "protocol/number_text.hpp"
#include "protocol/display_text.hpp"
#include "protocol/utf8.hpp"
#include "workflow/diagnostic_worker.hpp"
#include "workflow/launchers.hpp"
#include "workflow/read_workers.hpp"

namespace lw {

// Raising demo_generation retires an older stream: its worker finds the counter changed after its
// current sleep and posts no further step.
void start_demo_stream(ThreadHandles& handles, PaneState& panes, Host& host) {
    // Refused only while the stream's worker still runs toward stage 6: a stream whose last
    // step never arrived (purged by a connect, trimmed by the bound) can be started again.
    if (panes.demo_started && panes.demo_stage != 6 && handles.demo_running->load() != 0) return;
    panes.demo_stage = 0;
    panes.demo_streaming = true;
    panes.demo_started = true;
    host.request_render();
    // fetch_add returns the value before the addition, so the 1 is added again here: a counter at
    // 4 becomes 5, captured is 5, and the worker goes on only while the counter still reads 5.
    const std::uint64_t captured = handles.demo_generation->fetch_add(1) + 1;
    // Stored before the worker starts, because the worker clears demo_running only if it finds its
    // own number there; a store made after the worker had ended would leave the number standing
    // with no stream running.
    handles.demo_running->store(captured);
    host.start_worker([in = DemoInputs{handles.message_queue, handles.demo_generation, captured, handles.demo_running}]() mutable {
        demo_stream_worker(std::move(in));
    });
}

// Every check comes before the first change to the panes, so a result without a usable attempt,
// control or seed leaves the evidence on show as it was.
void read_attempt_artifact(PaneState& panes, const ThreadHandles& handles, const ConnectionState& connection, const JobWatch& job,
                           ArtifactKind kind, std::uint64_t offset, Host& host) {
    if (!job.current_job_id || !job.selected_result) return;
    const Json* attempts = json_member(*job.selected_result, "attempts");
    // The selected index is tested against this result's size before it is used: with 3 attempts,
    // index 3 returns here.
    if (!attempts || !attempts->is_array() || panes.selected_attempt >= attempts->size()) return;
    const Json& attempt = (*attempts)[panes.selected_attempt];
    const Json* control = json_member(attempt, "control");
    const Json* seed_value = json_member(attempt, "seed");
    if (!control || !control->is_string() || !seed_value) return;
    const std::optional<std::uint32_t> seed = json_u32(*seed_value);
    if (!seed) return;

    // The closing 0 is a placeholder for request_generation, which is filled in below once the
    // pane's counter has been raised.
    AttemptReadInputs in{worker_link(handles, connection), *job.current_job_id, control->get<std::string>(), *seed, kind, offset, 0};
    if (offset == 0) {
        panes.arm_evidence_lines = {"Reading " + Shown(artifact_kind_word(kind)) + " for " + display_value(in.control) + "/" +
                                    shown_uint(*seed) + "…"};
        panes.arm_evidence_offset.reset();
        // Uses the generation the worker's link captured, so the progress text and the answer are
        // judged against the same value.
        panes.attempt_read = ReadInFlight{in.link.captured, panes.arm_evidence_lines};
    } else {
        // A continuation shows no progress of its own: the current lines stay.
        panes.attempt_read.reset();
    }
    panes.arm_artifact_kind = kind;
    // Raised for continuations as well, so asking for the next chunk outdates any earlier attempt
    // read still under way.
    in.request_generation = ++panes.attempt_generation;
    host.start_worker([in = std::move(in)]() mutable { attempt_artifact_worker(std::move(in)); });
    host.request_render();
}

void verify_retained_diagnostic(PaneState& panes, const ThreadHandles& handles, const ConnectionState& connection, Host& host) {
    // Moves even when no workspace is connected: an answer still on its way from an earlier read
    // then carries an old number and cannot replace the advice to connect.
    ++panes.diagnostic_generation;
    if (!connection.workspace) {
        panes.diagnostic_lines = {"Connect to a configured workspace before reading its pinned diagnostic"};
        panes.diagnostic_read.reset();
        host.request_render();
        return;
    }
    panes.diagnostic_lines = {"Verifying pinned retained diagnostic…"};
    DiagnosticInputs in{worker_link(handles, connection), *connection.workspace, panes.diagnostic_generation};
    panes.diagnostic_read = ReadInFlight{in.link.captured, panes.diagnostic_lines};
    host.start_worker([in = std::move(in)]() mutable { diagnostic_worker(std::move(in)); });
    host.request_render();
}

// Only a reference listed in the selected job's artifact_refs is read, since the worker's text
// calls the artifact referenced by that job.
void read_artifact_metadata(PaneState& panes, const ThreadHandles& handles, const ConnectionState& connection, const JobWatch& job,
                            const std::string& artifact_ref, Host& host) {
    if (!job.current_job_id || !job.selected_result) return;
    const Json* refs = json_member(*job.selected_result, "artifact_refs");
    if (!refs || !refs->is_array()) return;
    bool listed = false;
    // The string test comes first, so get_ref is never asked for a string from an entry of another
    // type; such entries simply do not match.
    for (const Json& r : *refs) listed = listed || (r.is_string() && r.get_ref<const std::string&>() == artifact_ref);
    if (!listed) return;

    panes.artifact_metadata_text = "Reading metadata for " + display_value(artifact_ref) + "…";
    panes.selected_artifact_ref = artifact_ref;
    ask(panes.mover, PageAnswer::Artifact);
    ArtifactReadInputs in{worker_link(handles, connection), artifact_ref, *job.current_job_id, ++panes.artifact_generation};
    panes.artifact_read = ReadInFlight{in.link.captured, {panes.artifact_metadata_text}};
    host.start_worker([in = std::move(in)]() mutable { artifact_worker(std::move(in)); });
    host.request_render();
}

void load_history_page(RunsHistory& runs, const ThreadHandles& handles, const ConnectionState& connection, Host& host) {
    // History answers carry no request number, so one page at a time is what keeps them apart; an
    // absent next_cursor leaves nothing to ask for.
    if (runs.history_loading || !runs.next_cursor) return;
    runs.history_loading = true;
    const WorkerLink link = worker_link(handles, connection);
    // The empty list says that this read put up no progress text to be taken back.
    runs.history_read = ReadInFlight{link.captured, {}};
    host.start_worker([link, cursor = runs.next_cursor] { history_page_worker(link, cursor); });
    host.request_render();
}

void start_scene_workers(const ThreadHandles& handles, const ConnectionState& connection, const std::vector<SideRequest>& requests,
                         Host& host) {
    // Each request gets its own worker, and the lambda holds its own copy of link and request
    // because the caller's vector may be gone before the worker runs.
    for (const SideRequest& request : requests)
        host.start_worker([link = worker_link(handles, connection), request] { scene_worker(link, request); });
}

}  // namespace lw
