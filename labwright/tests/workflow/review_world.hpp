// The scripted local service as the reviewed-change tests need it: well-formed answers for the
// whole workflow (one job id per kind of submission, jobs answered from a table, simulation
// grants that echo their request), a private cache folder of the test's own (XDG_CACHE_HOME),
// and an audit that reads the cache file on every keyed request and notes each request whose
// key was not saved there first, or whose file or folder was not private.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/service_client.hpp"
#include "client/workflow_cache.hpp"
#include "client/pending.hpp"
#include "fixtures.hpp"
#include "core/message_queue.hpp"
#include "recording_host.hpp"
#include "scripted_service.hpp"
#include "temp_dir.hpp"
#include "workflow/worker_frame.hpp"

namespace lw::test {
// Test folders share one program: each helper header keeps its names apart, so that
// two hosts or folders of the same name never meet at link time.
inline namespace review_world {

struct KeyedRequest {
    std::string script_key;  // "candidate.create", "job.submit/focused_check", ...
    std::string key;
};

// Job ids the service hands out, per kind of submission.
inline constexpr const char* focused_job = "0f01";
inline constexpr const char* prepare_job = "0f02";
inline constexpr const char* canonical_job = "0f03";
inline constexpr const char* paired_job = "0f04";
inline constexpr const char* preflight_job = "0f05";

Json focused_pass_result();
Json canonical_pass_result(const std::string& plan_ref = "plan1");

class ReviewWorld {
public:
    // Sets XDG_CACHE_HOME to a new private folder and QUORVELIN_SOCKET to the service.
    ReviewWorld();
    ~ReviewWorld();

    ScriptedService svc;

    // The job that job.get answers for this id (default: succeeded, no result).
    void set_job(const std::string& id, const std::string& state, Json result = nullptr);

    std::string cache_home() const { return cache_home_.path(); }
    std::string cache_dir() const { return cache_home_.path() + "/quorvelin"; }
    std::string workflow_path() const { return cache_dir() + "/labwright-workflow.json"; }
    std::string pending_path() const { return cache_dir() + "/labwright-pending.json"; }

    std::optional<WorkflowCache> workflow() const;
    void save_workflow(const WorkflowCache& cache) const;
    std::optional<Pending> pending() const;

    // Every keyed request so far, in arrival order.
    std::vector<KeyedRequest> keyed() const;
    // The keys sent under one script key, in order.
    std::vector<std::string> keys_of(const std::string& script_key) const;
    // What the audit found wrong; empty when every key was saved before its request.
    std::vector<std::string> audit_failures() const;
    // Operations of all complete requests, in order.
    std::vector<std::string> operations() const;

    ClientSource client_source() const;

    // Called for every request after the audit, before the answer (on the connection's thread).
    // Returns once no call of the observer it replaces is still running, so an observer that
    // refers to the caller's stack frame may be replaced (by nullptr) before that frame ends.
    void also_on_request(std::function<void(const ReceivedRequest&)> observer);

private:
    void call_observer(const ReceivedRequest& r);

    std::function<void(const ReceivedRequest&)> extra_;
    int observer_calls_ = 0;  // calls of extra_ running now; guarded by mutex_
    std::condition_variable observer_done_;
    TempDir cache_home_;
    mutable std::mutex mutex_;
    std::map<std::string, Json> jobs_;
    std::vector<KeyedRequest> keyed_;
    std::vector<std::string> failures_;
    std::optional<std::string> old_cache_home_;
    std::optional<std::string> old_socket_;
};

// A worker's handles over a queue and generation of the test's own.
struct Handles {
    std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    std::shared_ptr<GenerationCounter> generation = std::make_shared<GenerationCounter>(5);
    std::shared_ptr<std::atomic<bool>> busy = std::make_shared<std::atomic<bool>>(false);

    WorkerLink link(ClientSource source) const { return WorkerLink{queue, generation, generation->load(), std::move(source)}; }
    TakeoverLink takeover(ClientSource source) const { return TakeoverLink{link(std::move(source)), generation}; }
    FlagClaim claim() const {
        busy->store(true);
        return FlagClaim::adopt(busy);
    }
    std::vector<QueuedMessage> taken() const { return std::move(*take_all(*queue)); }
    // The taken messages as describe() lines.
    std::vector<std::string> lines() const;
};

// The steps of the whole workflow, in order.
inline const std::vector<std::string> workflow_steps{"candidate",      "propose",       "approve",
                                                     "focused",        "commit",        "prepare",
                                                     "approve-canonical", "run-canonical", "approve-paired",
                                                     "run-paired",     "done"};

// The workflow cache as it stands when `step` is about to run: every earlier step's key, the
// inputs saved with it and its answer (keys "{prefix}-saved"); nothing for "candidate".
std::optional<WorkflowCache> saved_through(const std::string& step);

// The step program (lw-review-step) as a child process with this environment; its standard
// output goes to `out_path`.
pid_t start_step_process(const std::vector<std::string>& args, const std::string& out_path);
// Waits for it; the wait status.
int wait_step_process(pid_t pid);
// Starts, waits, and returns the output lines (the status must be a clean exit 0).
std::vector<std::string> run_step_process(const std::vector<std::string>& args, const std::string& out_path);
std::vector<std::string> read_lines(const std::string& path);

// Records from the fixtures.
Workspace fixture_workspace();
Candidate fixture_candidate();
Proposal fixture_proposal();
Approval fixture_approval();

}  // namespace review_world
}  // namespace lw::test
