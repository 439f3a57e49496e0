/*
 * Stands up a scripted service for the reviewed-change workflow and checks, while requests arrive,
 * that each idempotency key was on disk first. The constructor points the process environment at a
 * private cache folder and the service's socket, then installs the answers and the audit; the
 * destructor stops the service before putting the environment back. Request handlers share the job
 * table, the key log and the failure list with the test's own calls, so one mutex guards them.
 * Further helpers build the cache a given step would find, and run the step program as a child
 * that inherits the same environment.
 */
#include "review_world.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "step/describe.hpp"
#include "step/steps.hpp"

namespace lw::test {
inline namespace review_world {

namespace fx = fixtures;

Json focused_pass_result() {
    return Json{{"check", "focused_check"}, {"outcome", "pass"}, {"mutation", "applied"}, {"cleanup_verified", true}};
}

// The default plan_ref is the "plan1" that saved_through stores, so a result made for another plan
// needs its own argument.
Json canonical_pass_result(const std::string& plan_ref) {
    return Json{{"check", "canonical_gate"}, {"outcome", "pass"}, {"cleanup_verified", true}, {"plan_ref", plan_ref}};
}

namespace {

// Copies the value, because a later setenv may invalidate the pointer getenv returned. Unset gives
// nullopt, which keeps it distinct from a variable set to the empty string.
std::optional<std::string> getenv_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// A variable that was unset before is removed again, not left behind as an empty string.
void restore_env(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

// A file that cannot be opened reads as an empty string, so a search for a key in it finds
// nothing.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Falls back to an empty object, so callers can read fields with defaults even from a request that
// has no payload.
Json payload_of(const ReceivedRequest& r) {
    if (r.value.is_object() && r.value.contains("payload")) return r.value["payload"];
    return Json::object();
}

}  // namespace

ReviewWorld::ReviewWorld() {
    // Both old values have to be read before the setenv calls below overwrite them.
    old_cache_home_ = getenv_text("XDG_CACHE_HOME");
    old_socket_ = getenv_text("QUORVELIN_SOCKET");
    ::setenv("XDG_CACHE_HOME", cache_home_.path().c_str(), 1);
    ::setenv("QUORVELIN_SOCKET", svc.socket_path().c_str(), 1);

    fx::answer_everything(svc);
    svc.answer("job.subscribe", Reply::ok(Json{{"events", Json::array()}, {"next_sequence", 0}, {"replay_available", true}}));
    // Computed per request, so a set_job made midway through a test shows in the next job.get. An
    // id missing from the table is answered as succeeded.
    svc.answer("job.get", Reply::respond_with([this](const ReceivedRequest& r) {
        const Json payload = payload_of(r);
        const std::string id = payload.value("job_id", std::string());
        Json job;
        {
            // The job is copied out under the lock, and the reply is built after it is released.
            std::lock_guard lock(mutex_);
            auto it = jobs_.find(id);
            job = it != jobs_.end() ? it->second : fx::job(id, "succeeded");
        }
        return Json{{"protocol_version", 1}, {"request_id", r.request_id}, {"ok", true}, {"result", job}};
    }));
    svc.answer("job.submit/focused_check", Reply::ok(fx::submitted(focused_job)));
    svc.answer("job.submit/simulation_prepare", Reply::ok(fx::submitted(prepare_job)));
    svc.answer("job.submit/canonical_gate", Reply::ok(fx::submitted(canonical_job)));
    svc.answer("job.submit/paired_simulation", Reply::ok(fx::submitted(paired_job)));
    svc.answer("job.submit/slice_preflight", Reply::ok(fx::submitted(preflight_job)));
    // A grant echoes what it was asked for, as the real service does.
    svc.answer("simulation.approve", Reply::respond_with([](const ReceivedRequest& r) {
        const Json p = payload_of(r);
        Json grant = fx::simulation_approval(p.value("action", std::string()));
        grant["candidate_id"] = p.value("candidate_id", std::string());
        grant["plan_ref"] = p.value("plan_ref", std::string());
        // A request without a canonical job, as for a first gate approval, gets an explicit null
        // here.
        grant["canonical_job_id"] = p.contains("canonical_job_id") ? p["canonical_job_id"] : Json(nullptr);
        // Action "canonical_gate" gives "grant-canonical_gate", the same reference saved_through
        // writes for that step.
        grant["approval_ref"] = "grant-" + p.value("action", std::string());
        return Json{{"protocol_version", 1}, {"request_id", r.request_id}, {"ok", true}, {"result", grant}};
    }));
    set_job(focused_job, "succeeded", focused_pass_result());
    set_job(canonical_job, "succeeded", canonical_pass_result());

    svc.on_request([this](const ReceivedRequest& r) {
        const auto key = r.value.is_object() ? r.value.find("idempotency_key") : r.value.end();
        // The object test comes first, so the iterator is only examined for real objects. Requests
        // without a string key skip the audit but still reach the observer.
        if (!r.value.is_object() || key == r.value.end() || !key->is_string()) return call_observer(r);
        const std::string k = key->get<std::string>();
        // The preflight submission keeps its key in the pending file; other keyed requests are
        // checked against the workflow file.
        const std::string path = r.script_key == "job.submit/slice_preflight" ? pending_path() : workflow_path();
        std::string failure;
        struct stat file {}, dir {};
        // The checks run in order and the first that fails is the one noted. Masking with 0777
        // drops the file type bits, and lstat looks at the entry itself, not at a link's target.
        // The key is searched for with its quotes, so "k1" does not match inside "k12".
        if (::lstat(path.c_str(), &file) != 0) failure = r.script_key + ": no cache file";
        else if ((file.st_mode & 0777) != 0600) failure = r.script_key + ": cache file not 0600";
        else if (::lstat(cache_dir().c_str(), &dir) != 0 || (dir.st_mode & 0777) != 0700)
            failure = r.script_key + ": cache folder not 0700";
        else if (read_file(path).find("\"" + k + "\"") == std::string::npos)
            failure = r.script_key + ": key " + k + " not saved before the request";
        {
            // This lock must end before call_observer, which takes the same non-recursive mutex.
            std::lock_guard lock(mutex_);
            keyed_.push_back(KeyedRequest{r.script_key, k});
            if (!failure.empty()) failures_.push_back(failure);
        }
        call_observer(r);
    });
}

// The service's handlers use this object's mutex and tables. svc is declared first and so
// destroyed last, after those members, which is why it is stopped explicitly here.
ReviewWorld::~ReviewWorld() {
    svc.stop();
    restore_env("XDG_CACHE_HOME", old_cache_home_);
    restore_env("QUORVELIN_SOCKET", old_socket_);
}

// Replaces any earlier entry for the id, result included. The record is built before the lock is
// taken, so handlers wait only for the assignment.
void ReviewWorld::set_job(const std::string& id, const std::string& state, Json result) {
    Json job = fx::job(id, state);
    job["result"] = std::move(result);
    std::lock_guard lock(mutex_);
    jobs_[id] = std::move(job);
}

// A load error throws, so a test cannot mistake an unreadable cache for an empty optional, which
// is passed on as it is.
std::optional<WorkflowCache> ReviewWorld::workflow() const {
    auto loaded = load_workflow_cache(workflow_path());
    if (!loaded) throw std::runtime_error("workflow cache unreadable: " + loaded.error().text);
    return *loaded;
}

void ReviewWorld::save_workflow(const WorkflowCache& cache) const {
    if (auto saved = save_workflow_cache(workflow_path(), cache); !saved)
        throw std::runtime_error("workflow cache unsaved: " + saved.error().text);
}

std::optional<Pending> ReviewWorld::pending() const {
    auto loaded = load_pending(pending_path());
    if (!loaded) throw std::runtime_error("pending cache unreadable: " + loaded.error().text);
    return *loaded;
}

std::vector<KeyedRequest> ReviewWorld::keyed() const {
    std::lock_guard lock(mutex_);
    return keyed_;
}

std::vector<std::string> ReviewWorld::keys_of(const std::string& script_key) const {
    std::vector<std::string> out;
    for (const auto& k : keyed())
        if (k.script_key == script_key) out.push_back(k.key);
    return out;
}

std::vector<std::string> ReviewWorld::audit_failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

std::vector<std::string> ReviewWorld::operations() const {
    std::vector<std::string> out;
    for (const auto& r : svc.requests()) out.push_back(r.script_key);
    return out;
}

// Copies the observer and counts the call under one lock, so also_on_request either swaps before
// the copy or sees the call in its count. The observer then runs unlocked and may itself use
// set_job or keyed.
void ReviewWorld::call_observer(const ReceivedRequest& r) {
    std::function<void(const ReceivedRequest&)> extra;
    {
        std::lock_guard lock(mutex_);
        if (!extra_) return;
        extra = extra_;
        ++observer_calls_;
    }
    extra(r);
    // The copy, and what it captured, goes before the count says the call has ended.
    extra = nullptr;
    std::lock_guard lock(mutex_);
    if (--observer_calls_ == 0) observer_done_.notify_all();
}

// Must not be called from inside an observer: that call is itself counted, so the wait would never
// end.
void ReviewWorld::also_on_request(std::function<void(const ReceivedRequest&)> observer) {
    // Declared before the lock, so the old observer's captures are destroyed after the mutex is
    // released.
    std::function<void(const ReceivedRequest&)> replaced;
    std::unique_lock lock(mutex_);
    replaced = std::exchange(extra_, std::move(observer));
    observer_done_.wait(lock, [this] { return observer_calls_ == 0; });
}

pid_t start_step_process(const std::vector<std::string>& args, const std::string& out_path) {
    std::vector<std::string> all{LW_REVIEW_STEP_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into the strings of `all`, which must not change or go away before the
    // spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly and does not report through -1. On success the
    // caller owns the pid and has to wait for it.
    if (rc != 0) throw std::runtime_error("cannot start the step program");
    return pid;
}

int wait_step_process(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait before the child ends, so EINTR just tries again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> run_step_process(const std::vector<std::string>& args, const std::string& out_path) {
    const int status = wait_step_process(start_step_process(args, out_path));
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; a child
    // killed by a signal also throws.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("step program failed");
    return read_lines(out_path);
}

ClientSource ReviewWorld::client_source() const {
    // The lambda holds its own copy of the path and makes a new client per call, so it keeps no
    // reference to this object.
    const std::string socket = svc.socket_path();
    return [socket]() -> Result<ServiceClient> { return ServiceClient(socket, "slice"); };
}

std::vector<std::string> Handles::lines() const {
    std::vector<std::string> out;
    // taken() empties the queue, so a second call returns only what was posted in between.
    for (const auto& e : taken()) out.push_back(describe(e.message));
    return out;
}

// Replays the steps in order and stops on reaching `step`: "propose" gets the cache with just the
// candidate's fields. A name not in the list, such as "preflight", runs through to the end and
// gets the complete cache.
std::optional<WorkflowCache> saved_through(const std::string& step) {
    std::optional<WorkflowCache> c;
    for (const std::string& done : workflow_steps) {
        if (done == step) return c;
        // The first replayed step creates the cache, and later ones add to that same record.
        WorkflowCache& w = c ? *c : c.emplace(new_workflow_cache("slice", "s1", "e1", "candidate-saved"));
        if (done == "candidate") {
            w.candidate_id = "c1";
        } else if (done == "propose") {
            w.propose_key = "proposal-saved";
            w.proposed_text = "speed: 2\n";
            w.proposal_id = "p1";
            w.patch_sha256 = "patch1";
        } else if (done == "approve") {
            w.approve_key = "approval-saved";
            w.reviewer = "alice";
            w.rationale = "bounded change";
            w.approval_ref = "a1";
        } else if (done == "focused") {
            w.submit_key = "focused-saved";
            w.job_id = focused_job;
        } else if (done == "commit") {
            w.commit_key = "commit-saved";
            w.candidate_commit = "cc1";
        } else if (done == "prepare") {
            w.prepare_key = "simulation-prepare-saved";
            w.prepare_job_id = prepare_job;
        } else if (done == "approve-canonical") {
            // The plan reference enters the cache with the gate's approval, not with the prepare
            // step.
            w.plan_ref = "plan1";
            w.canonical.approve_key = "simulation-approval-saved-gate";
            w.canonical.reviewer = "carol";
            w.canonical.rationale = "gate on plan1";
            w.canonical.approval_ref = "grant-canonical_gate";
        } else if (done == "run-canonical") {
            w.canonical.submit_key = "simulation-job-saved-gate";
            w.canonical.job_id = canonical_job;
        } else if (done == "approve-paired") {
            w.paired.approve_key = "simulation-approval-saved-pair";
            w.paired.reviewer = "carol";
            w.paired.rationale = "pair on plan1";
            // The paired approval also records the gate job it rests on, which the canonical
            // approval has no counterpart for.
            w.paired.canonical_job_id = canonical_job;
            w.paired.approval_ref = "grant-paired_simulation";
        } else if (done == "run-paired") {
            w.paired.submit_key = "simulation-job-saved-pair";
            w.paired.job_id = paired_job;
        }
    }
    return c;
}

Workspace fixture_workspace() { return fixture_record<Workspace>(workspace_from_json, fx::workspace()); }
Candidate fixture_candidate() { return fixture_record<Candidate>(candidate_from_json, fx::candidate()); }
Proposal fixture_proposal() { return fixture_record<Proposal>(proposal_from_json, fx::proposal()); }
Approval fixture_approval() { return fixture_record<Approval>(approval_from_json, fx::approval()); }

}  // namespace review_world
}  // namespace lw::test
