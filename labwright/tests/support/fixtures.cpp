/*
 * Supplies the canned JSON that tests feed to a ScriptedService. The first half builds fixed
 * payloads whose ids and hashes repeat, so that they describe one connected story. The second half
 * computes replies from a constant table of jobs plus a Standing object that remembers
 * cancellations, scene requests and first-seen times. answer_everything registers both kinds; its
 * handlers read the request payload defensively, look up the job and arm in the table and wrap the
 * result in an ok envelope. Jobs outside the table get a fixed payload or count as running until
 * canceled.
 */
#include "fixtures.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace lw::test::fixtures {

namespace {
// The literals are checked only when a fixture is called, so a typo in one shows up at run time
// and not at compile time.
Json parse(const char* text) { return Json::parse(text); }
}  // namespace

// The values slice, s1 and e1 come back in the job, diagnostic and candidate fixtures; change them
// together or the payloads stop describing the same workspace.
Json workspace() {
    return parse(R"({"context_id":"slice","source_hash":"s1","environment_hash":"e1","source_scope":"tracked","assurance":"local"})");
}

// Fills id and state into a template that is otherwise an owned, cancelable local preflight job
// without a result. The state does not alter the other members, so standing_job overwrites
// operation, result and can_cancel afterwards.
Json job(const std::string& id, const std::string& state) {
    Json j = parse(R"({"id":"","context_id":"slice","operation":"slice_preflight","source_hash":"s1","environment_hash":"e1",
        "state":"","result":null,"execution_backend":"local","ownership_state":"owned","can_cancel":true})");
    j["id"] = id;
    j["state"] = state;
    return j;
}

// A single row plus a next_cursor of c2, the same cursor that runs_page accepts for its second
// page.
Json job_page() {
    return parse(R"({"jobs":[{"id":"0a1b","context_id":"slice","operation":"slice_preflight","source_hash":"s1",
        "environment_hash":"e1","state":"succeeded","created_at":1.5,"updated_at":2.5,"has_result":true,
        "execution_backend":"local","ownership_state":"owned","can_cancel":false}],"next_cursor":"c2"})");
}

// next_sequence is one past the last event sent: the only event has sequence 0, so a reader
// resumes at 1.
Json event_page() {
    return parse(R"({"events":[{"sequence":0,"job_id":"0a1b","kind":"state","payload":{"state":"running"},"wall_time":3.25}],
        "next_sequence":1,"replay_available":true})");
}

Json evidence_page() {
    return parse(R"({"items":[{"id":"ev1","source_key":"proof/run1","sha256":"aa","size_bytes":10,"state":"verified"}],"next_offset":null})");
}

Json opened_evidence() {
    return parse(R"({"artifact_id":"ev1","path":"/evidence/ev1","sha256":"aa","size_bytes":10,"state":"verified","assurance":"local"})");
}

// The raw string passes the backslash and n on to the JSON parser, which turns them into one
// newline. The content is therefore 5 bytes, matching total_bytes, and the null next_offset says
// that nothing follows.
Json attempt_inspection() {
    return parse(R"({"job_id":"0a1b","control":"baseline","seed":7,"artifact":"log","content":"line\n","offset":0,
        "next_offset":null,"total_bytes":5,"sha256":"bb","recorded_sha256":"bb","integrity":"verified","summary":null})");
}

Json diagnostic_summary() {
    return parse(R"({"kind":"offline_diagnostic","context_id":"slice","source":"trusted_profile","source_hash":"s1",
        "environment_hash":"e1","manifest_sha256":"m1","summary_sha256":"d1","manifest_file_count":3,
        "manifest_total_bytes":300,"diagnostic_ref":"diag1","observation":"seen","expected":"wanted","actual":"got",
        "missing_evidence":[],"capped_evidence":[],"unverified_evidence":["x"],"next_safe_action":"rerun",
        "release_acceptance":false,"assurance":"read_only_incomplete"})");
}

Json candidate() {
    return parse(R"({"candidate_id":"c1","base_commit":"b1","base_source_hash":"s0","source_hash":"s1","environment_hash":"e1",
        "editable_file":"src/planner.yaml","base_text":"speed: 1\n","old_sha256":"o1","judge_hash":"j1","plan_hash":"h1",
        "state":"open","assurance":"local"})");
}

// Shares c1, o1, s1, e1, j1 and h1 with candidate(), while p1 and patch1 are picked up again by
// approval(). The links hold only as long as these literals are edited together.
Json proposal() {
    return parse(R"({"proposal_id":"p1","candidate_id":"c1","patch_sha256":"patch1","diff":"-speed: 1\n+speed: 2\n",
        "old_sha256":"o1","new_sha256":"n1","source_hash":"s1","environment_hash":"e1","judge_hash":"j1","plan_hash":"h1",
        "state":"proposed"})");
}

Json approval() {
    return parse(R"({"approval_ref":"a1","proposal_id":"p1","patch_sha256":"patch1","expires_at":null,"grant_available":true,
        "state":"approved"})");
}

Json candidate_commit() {
    return parse(R"({"candidate_id":"c1","proposal_id":"p1","candidate_commit":"cc1","base_commit":"b1","plan_hash":"h1",
        "judge_hash":"j1","state":"committed","assurance":"local"})");
}

Json simulation_plan() {
    return parse(R"({"candidate_id":"c1","status":"frozen","blockers":[],"prepare_job_id":"0c0c","plan_ref":"plan1",
        "bindings":{"world":"warehouse"},"assurance":"local"})");
}

// Only a paired simulation refers to an earlier canonical job, so canonical_job_id stays null for
// other actions.
Json simulation_approval(const std::string& action) {
    Json a = parse(R"({"approval_ref":"sa1","candidate_id":"c1","plan_ref":"plan1","action":"","canonical_job_id":null,
        "expires_at":null,"grant_available":true,"state":"approved"})");
    a["action"] = action;
    // The template already holds the key with null, so this replaces the value and the member is
    // present in both cases.
    if (action == "paired_simulation") a["canonical_job_id"] = "0d0d";
    return a;
}

Json scene_summary_ready() {
    return parse(R"({"status":"ready","scene_id":"sc1","duration_s":12.5,"bin_s":0.5,
        "topics":[{"topic":"/scan","count":25,"first_s":0.0}]})");
}

// The times agree with each other: a frame at 2.5 s with a scan received at 2.4 s gives the age of
// 0.1 s. Only the scene id follows the caller.
Json scene_frame(const std::string& scene_id) {
    Json f = parse(R"({"scene_id":"","t_s":2.5,"robot_pose":{"frame":"map","base_frame":"base_link","x":1.0,"y":2.0,"yaw":0.5,
        "age_s":0.1},"scan":{"receive_t_s":2.4,"age_s":0.1,"stale":false,"downsampled":false,"sensor_frame":"laser",
        "frame":"map","placement":"tf","projection_warning":false,"points":[[1.0,0.5],[1.5,0.25]],"points_dropped":0,
        "points_omitted":0},"reasons":[]})");
    f["scene_id"] = scene_id;
    return f;
}

Json submitted(const std::string& job_id) {
    Json r = Json::object();
    r["job_id"] = job_id;
    return r;
}

namespace {

// ---- the standing world of answer_everything ----------------------------------------------

constexpr double kPi = 3.14159265358979323846;

// One run within a job. The pair of control and seed identifies it, and find_arm needs both to
// match.
struct Arm {
    const char* control;
    std::uint32_t seed;
};

// One row of the constant job table. Jobs without simulated runs leave arms empty, so inspection
// and scene requests for them fall back to the fixed fixtures.
struct StandingJob {
    const char* id;
    const char* operation;
    const char* state;
    double age_s;  // how long before the service started the job was created
    std::vector<Arm> arms;
};

// The table is built once and never changed, so pointers into it from find_standing and find_arm
// stay valid for the handlers. Rows run from newest to oldest, and runs_page cuts after the
// fourth, so inserting a row near the top moves another one onto the second page.
const std::vector<StandingJob>& standing_jobs() {
    static const std::vector<StandingJob> jobs{
        {running_job_id, "slice_preflight", "running", 40.0, {}},
        {paired_job_id, "paired_simulation", "succeeded", 12 * 60.0,
         {{"healthy_known_good", 7}, {"frozen_failing_baseline", 7}, {"healthy_known_good", 11}, {"frozen_failing_baseline", 11}}},
        {canonical_job_id, "canonical_gate", "succeeded", 31 * 60.0, {{"healthy_known_good", 7}}},
        {preflight_job_id, "slice_preflight", "succeeded", 55 * 60.0, {}},
        {older_canonical_job_id, "canonical_gate", "succeeded", 26 * 3600.0, {{"healthy_known_good", 3}}},
        {failed_job_id, "slice_preflight", "failed", 27 * 3600.0, {}},
    };
    return jobs;
}

// Returns null for an id outside the table. Callers rely on that to tell scripted jobs from ones a
// test made up.
const StandingJob* find_standing(const std::string& id) {
    for (const StandingJob& j : standing_jobs())
        if (id == j.id) return &j;
    return nullptr;
}

// Any other control name counts as the failing baseline, here and in everything that branches on
// this.
bool is_healthy(const std::string& control) { return control == "healthy_known_good"; }

// A recording's length: the failing baseline's run was cut short by its watchdog.
double arm_duration(const std::string& control) { return is_healthy(control) ? 24.0 : 20.0; }
// The failing baseline's lidar driver stalls here; no scan arrives after it.
constexpr double kScanStall = 9.0;

// Builds one entry of a result's attempts. Every path shares the base /runs/job/control-seed, and
// scene_summary_of spells out the same recording path, so the two must change together.
Json attempt_of(const StandingJob& job, const Arm& arm) {
    const bool healthy = is_healthy(arm.control);
    const std::string base = std::string("/runs/") + job.id + "/" + arm.control + "-" + std::to_string(arm.seed);
    Json canonical = Json::object();
    // Stays true for the failing baseline too; the verdict is carried by outcome, reason and
    // gate_exit_code.
    canonical["valid"] = true;
    canonical["reason"] = healthy ? "goal reached, no collision" : "map -> odom never published; scan stalled at 9 s";
    Json attempt = Json::object();
    attempt["source_commit"] = healthy ? "cc1a5e93" : "b1f0c2d4";
    attempt["gate_exit_code"] = healthy ? 0 : 3;
    attempt["proof_path"] = base + "/proof.json";
    attempt["proof_sha256"] = healthy ? "9f2c4d81" : "51ab07e3";
    attempt["canonical"] = canonical;
    Json e = Json::object();
    e["control"] = arm.control;
    e["seed"] = arm.seed;
    e["outcome"] = healthy ? "pass" : "fail";
    e["cleanup_verified"] = true;
    e["log_path"] = base + "/attempt.log";
    e["ownership_path"] = base + "/ownership.json";
    e["mcap_path"] = base + "/recording.mcap";
    e["attempt"] = attempt;
    return e;
}

// Derives a job's result from its operation and table state. It knows nothing of cancellation,
// which standing_job applies afterwards.
Json result_of(const StandingJob& job) {
    const std::string op = job.operation;
    Json r = Json::object();
    if (op == "slice_preflight") {
        // A null result marks work in progress, and summary_row turns it into has_result false.
        if (std::string(job.state) == "running") return Json();
        const bool ok = std::string(job.state) == "succeeded";
        r["check"] = "slice_preflight";
        r["outcome"] = ok ? "pass" : "fail";
        r["behavioral_result"] = ok ? "sensor slice present" : "sensor slice missing";
        r["missing_files"] = ok ? Json::array() : Json::array({"config/lidar.yaml"});
        r["sensor_slice"] = Json::object({{"status", ok ? "present" : "missing"}});
        r["scope"] = "slice";
        r["cleanup_verified"] = true;
        r["artifact_refs"] = Json::array({"ev1"});
        r["assurance"] = "local";
        return r;
    }
    r["check"] = op;
    // The paired job passes although its baseline arms fail, because the comparison below records
    // exactly that: baseline fails, candidate passes.
    r["outcome"] = "pass";
    r["plan_ref"] = "plan1";
    r["scope"] = op == "paired_simulation" ? "paired" : "canonical";
    r["cleanup_verified"] = true;
    Json attempts = Json::array();
    for (const Arm& arm : job.arms) attempts.push_back(attempt_of(job, arm));
    r["attempts"] = attempts;
    if (op == "paired_simulation") {
        r["frozen_comparison"] = Json::object({{"baseline", "fails"}, {"candidate", "passes"}, {"criterion", "goal_reached"}});
        Json observations = Json::array();
        // Goes through the arms in the same order as the attempts above, so entry n of both arrays
        // describes the same control and seed.
        for (const Arm& arm : job.arms) {
            Json o = Json::object();
            o["control"] = arm.control;
            o["seed"] = arm.seed;
            o["expected_behavior"] = is_healthy(arm.control) ? "reaches the goal" : "loses the map pose";
            o["established"] = true;
            observations.push_back(o);
        }
        r["observations"] = observations;
        r["artifact_refs"] = Json::array({"ev1", "ev2", "ev3"});
    } else {
        r["artifact_refs"] = Json::array({"ev2"});
    }
    r["assurance"] = "local";
    return r;
}

double unix_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Everything of the standing world that changes while the service runs.
struct Standing {
    // Written once before the handlers are registered and only read afterwards, which is why it is
    // used without the mutex. The three containers below are read and changed only under it.
    double started_at = 0.0;  // Unix seconds when the service was scripted
    std::mutex mutex;
    std::set<std::string> canceled;
    std::set<std::string> asked_scenes;  // job/control/seed whose scene was asked for once
    std::map<std::string, double> first_seen;  // when a job that is not standing was first asked about

    // When the job was accepted, in Unix seconds.
    double accepted_at(const std::string& id, const StandingJob* j) {
        // Standing jobs take their time from the table, so the answer is the same on every call. A
        // job 40 seconds old was accepted 40 seconds before started_at.
        if (j) return started_at - j->age_s;
        std::lock_guard lock(mutex);
        // try_emplace keeps an existing entry, so the first question about an unknown job fixes
        // its start and later calls return that same time. Without this its event times would
        // shift with every poll.
        return first_seen.try_emplace(id, unix_now()).first->second;
    }

    // A recorded cancellation wins over the state passed in. The method takes the mutex itself,
    // and std::mutex is not recursive, so a caller must not already hold it.
    std::string state_of(const std::string& id, const char* standing_state) {
        std::lock_guard lock(mutex);
        return canceled.count(id) ? "canceled" : standing_state;
    }
};

// Returns a reference either into the request or to one shared empty object, so callers can look
// up members without checking for a missing or malformed payload. The result must not outlive the
// request.
const Json& payload_of(const ReceivedRequest& r) {
    static const Json empty = Json::object();
    if (!r.value.is_object()) return empty;
    auto it = r.value.find("payload");
    return it != r.value.end() && it->is_object() ? *it : empty;
}

// A missing member and one of another type both come back as an empty string.
std::string text_member(const Json& payload, const char* key) {
    auto it = payload.find(key);
    return it != payload.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Negative, fractional, missing and non-numeric values all become 0, so a caller cannot tell them
// from a real 0.
std::uint64_t uint_member(const Json& payload, const char* key) {
    auto it = payload.find(key);
    return it != payload.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

// Echoes the request id so that the reply can be matched to its request.
Json ok_envelope(const ReceivedRequest& r, Json result) {
    Json out = Json::object();
    out["protocol_version"] = 1;
    out["request_id"] = r.request_id;
    out["ok"] = true;
    out["result"] = std::move(result);
    return out;
}

Json standing_job(Standing& world, const StandingJob& j) {
    Json out = job(j.id, world.state_of(j.id, j.state));
    out["operation"] = j.operation;
    const bool running = out["state"] == "running";
    out["result"] = result_of(j);
    // A canceled job reports no result, whatever the table would have given, and this must follow
    // the assignment above to take effect.
    if (out["state"] == "canceled") out["result"] = Json();
    out["can_cancel"] = running;
    return out;
}

Json summary_row(Standing& world, const StandingJob& j) {
    // Rows are cut from the full job, so the list and job.get agree on state, result and
    // can_cancel.
    const Json full = standing_job(world, j);
    Json row = Json::object();
    for (const char* key : {"id", "context_id", "operation", "source_hash", "environment_hash", "state"}) row[key] = full[key];
    row["created_at"] = world.started_at - j.age_s;
    // A finished job ends 95 seconds after its creation, the same offset events_after gives its
    // last event. With an age of 720 seconds it was created at started_at - 720 and updated at
    // started_at - 625.
    row["updated_at"] = world.started_at - (full["state"] == "running" ? 0.0 : j.age_s - 95.0);
    row["has_result"] = !full["result"].is_null();
    for (const char* key : {"execution_backend", "ownership_state", "can_cancel"}) row[key] = full[key];
    return row;
}

Json runs_page(Standing& world, const std::string& cursor) {
    Json rows = Json::array();
    const auto& jobs = standing_jobs();
    // The first page holds rows 0 to 3 and the c2 page the rest. An unknown or empty cursor gives
    // the first page. The table must keep at least four rows, since the first range is not checked
    // against its size.
    const std::size_t from = cursor == "c2" ? 4 : 0, to = cursor == "c2" ? jobs.size() : 4;
    for (std::size_t i = from; i < to; ++i) rows.push_back(summary_row(world, jobs[i]));
    Json page = Json::object();
    page["jobs"] = rows;
    // The last page leaves next_cursor out altogether, which ends the paging.
    if (cursor != "c2") page["next_cursor"] = "c2";
    return page;
}

Json event(const std::string& job_id, std::uint64_t sequence, const std::string& kind, Json payload, double wall) {
    Json e = Json::object();
    e["sequence"] = sequence;
    e["job_id"] = job_id;
    e["kind"] = kind;
    e["payload"] = std::move(payload);
    e["wall_time"] = wall;
    return e;
}

// A job's events: its states up to "running" half a second apart, then, while it runs, one
// event a second (progress, a log line, a heartbeat); a finished job ends with its state.
Json events_after(Standing& world, const std::string& job_id, std::uint64_t after) {
    // An id outside the table counts as running from the moment it was first asked about, unless
    // it has been canceled.
    const StandingJob* j = find_standing(job_id);
    const std::string state = world.state_of(job_id, j ? j->state : "running");
    const double t0 = world.accepted_at(job_id, j);
    const bool running = state == "running";
    const char* const states[] = {"accepted", "preparing", "running"};
    const char* const live_kinds[] = {"progress", "log", "heartbeat"};
    // The count follows the clock, so no event list is stored. At 40 seconds after acceptance a
    // running job has 3 + 39 = 42 events, numbered 0 to 41. The max keeps the difference from
    // going negative before the first second is over. A finished job has 4.
    const std::uint64_t total =
        running ? 3 + static_cast<std::uint64_t>(std::max(0.0, unix_now() - t0 - 1.0)) : 4;
    Json events = Json::array();
    std::uint64_t next = after;
    // The requested sequence is itself the first one sent, so passing next_sequence back neither
    // repeats nor skips an event. A page stops at 40 events: asking from 0 with 42 available
    // returns 0 to 39 and a next_sequence of 40.
    for (; next < total && events.size() < 40; ++next) {
        Json payload = Json::object();
        if (next < 3) {
            payload["state"] = states[next];
            events.push_back(event(job_id, next, states[next], payload, t0 + 0.5 * static_cast<double>(next)));
        } else if (!running) {
            payload["state"] = state;
            events.push_back(event(job_id, next, state, payload, t0 + 95.0));
        } else {
            // Sequences from 3 on rotate through the three kinds: 3 is progress, 4 a log line, 5 a
            // heartbeat, 6 progress again.
            const char* kind = live_kinds[(next - 3) % 3];
            if (std::string(kind) == "log") payload["line"] = "sensor slice: checked " + std::to_string(next * 3) + " files";
            else if (std::string(kind) == "progress") payload["phase"] = "collecting";
            // Event n is stamped n - 1 seconds after acceptance, which is when the total first
            // includes it. Event 41 appears at 40 seconds, so no event carries a time in the
            // future.
            events.push_back(event(job_id, next, kind, payload, t0 + 1.0 + static_cast<double>(next - 2)));
        }
    }
    Json page = Json::object();
    page["events"] = events;
    // Asking from beyond the last event gives an empty page and the same position back.
    page["next_sequence"] = std::max(next, after);
    page["replay_available"] = true;
    return page;
}

// Returns null when the job has no run with this control and seed. The pointer leads into the
// constant table.
const Arm* find_arm(const StandingJob& j, const std::string& control, std::uint64_t seed) {
    for (const Arm& a : j.arms)
        if (a.control == control && a.seed == seed) return &a;
    return nullptr;
}

// Joins job, control and seed, so each arm gets its own scene id: an arm with seed 7 ends in h7
// when healthy and f7 otherwise.
std::string scene_id_of(const StandingJob& j, const Arm& a) {
    return std::string("sc-") + j.id + "-" + (is_healthy(a.control) ? "h" : "f") + std::to_string(a.seed);
}

Json scene_summary_of(const StandingJob& j, const Arm& a) {
    const bool healthy = is_healthy(a.control);
    const double duration = arm_duration(a.control);
    // Bins are one second wide and the durations are whole seconds, so the cast loses nothing: 24
    // bins for a healthy run, 20 for the baseline.
    const auto bins_n = static_cast<std::size_t>(duration);
    Json scan_bins = Json::array(), clock_bins = Json::array();
    std::uint64_t scans = 0;
    for (std::size_t i = 0; i < bins_n; ++i) {
        // Ten scans per second until the stall. The baseline fills bins 0 to 8 and leaves the rest
        // at zero, giving 90 scans, while a healthy run has 240. The total is summed from the bins
        // so that count and bins agree.
        const std::uint64_t n = healthy || static_cast<double>(i) < kScanStall ? 10 : 0;
        scan_bins.push_back(n);
        scans += n;
        clock_bins.push_back(100);
    }
    Json s = Json::object();
    s["status"] = "ready";
    s["scene_id"] = scene_id_of(j, a);
    s["recording"] = Json::object({{"path", std::string("/runs/") + j.id + "/" + a.control + "-" + std::to_string(a.seed) + "/recording.mcap"},
                                   {"sha256", healthy ? "4be1c0de" : "7acf3e10"},
                                   {"size_bytes", healthy ? 18'874'368 : 14'680'064},
                                   {"integrity", "verified"}});
    s["duration_s"] = duration;
    s["bin_s"] = 1.0;
    s["topics"] = Json::array({Json::object({{"topic", "/scan"}, {"count", scans}, {"first_s", 0.05}, {"bins", scan_bins}}),
                               Json::object({{"topic", "/clock"}, {"count", bins_n * 100}, {"first_s", 0.0}, {"bins", clock_bins}})});
    Json tf = Json::object();
    // The key is left out for the baseline instead of being sent with a count of 0, matching the
    // map_odom_missing reason in its frames.
    if (healthy) tf["map_odom"] = Json::object({{"count", bins_n * 10}, {"first_s", 0.4}});
    tf["odom_base"] = Json::object({{"count", bins_n * 50}, {"first_s", 0.0}});
    tf["multi_parent"] = Json::array();
    s["tf"] = tf;
    s["scan_index"] = Json::object({{"topic", "/scan"}, {"total", scans}, {"retained", scans}, {"stride", 1}});
    s["clock"] = Json::object({{"present", true}, {"regressions", 0}, {"unreliable", false}});
    return s;
}

// The room: walls at x 0 and 10, y 0 and 7, and a box from (4, 2.75) to (6, 4.25) in its middle.
struct Segment {
    // The two end points of a wall. cast treats both ends as part of it, so neighboring walls
    // leave no gap at a corner.
    double x0, y0, x1, y1;
};
const Segment room[] = {{0, 0, 10, 0},       {10, 0, 10, 7},    {10, 7, 0, 7},       {0, 7, 0, 0},
                        {4, 2.75, 6, 2.75}, {6, 2.75, 6, 4.25}, {6, 4.25, 4, 4.25}, {4, 4.25, 4, 2.75}};

struct Pose {
    double x, y, yaw;
};

// The robot drives a loop around the box, one lap per recording; the seed turns the start.
Pose pose_at(double t, const Arm& a) {
    // A lap takes 24 seconds, so the 20 second baseline recording ends five sixths of the way
    // round. Seed 7 gives 7 % 5 = 2 and starts 0.6 radians along; seed 11 starts at 0.3. Seeds
    // that differ by a multiple of 5 drive the same path.
    const double phase = 2.0 * kPi * t / 24.0 + 0.3 * static_cast<double>(a.seed % 5);
    // An ellipse around the box center, reaching x from 1.6 to 8.4 and y from 1.2 to 5.8. It stays
    // inside the walls and clear of the box; larger radii could push the robot through a wall.
    const double x = 5.0 + 3.4 * std::cos(phase), y = 3.5 + 2.3 * std::sin(phase);
    // The heading is the direction of the ellipse's derivative, so the robot faces the way it
    // drives.
    return {x, y, std::atan2(2.3 * std::cos(phase), -3.4 * std::sin(phase))};
}

// The nearest wall along one ray from (x, y), or none within the lidar's 15 m.
std::optional<std::pair<double, double>> cast(double x, double y, double angle) {
    const double dx = std::cos(angle), dy = std::sin(angle);
    double best = 15.0;
    for (const Segment& s : room) {
        const double ex = s.x1 - s.x0, ey = s.y1 - s.y0;
        // Solves ray point = wall point for t along the ray and u along the wall. From (8.4, 3.5)
        // at angle 0 against the wall at x 10, det is -7, t is 1.6 and u is 0.5, so the hit is
        // (10, 3.5). The direction has unit length, which makes t a distance in meters.
        const double det = ex * dy - dx * ey;
        // A ray parallel to the wall has a determinant near zero and would divide by it below.
        if (std::abs(det) < 1e-9) continue;
        const double rx = s.x0 - x, ry = s.y0 - y;
        const double t = (rx * (-ey) + ex * ry) / det;
        const double u = (dx * ry - dy * rx) / det;
        // Rejects walls behind the robot or closer than 5 cm, hits beyond either end of the wall,
        // and those farther than the best so far.
        if (t > 0.05 && t < best && u >= 0.0 && u <= 1.0) best = t;
    }
    if (best >= 15.0) return std::nullopt;
    return std::make_pair(x + best * dx, y + best * dy);
}

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

Json scene_frame_of(const Arm& a, const std::string& scene_id, double t) {
    const bool healthy = is_healthy(a.control);
    // Must come before the pose, drift and scan time are derived, so that a request outside the
    // recording shows its first or last moment.
    t = std::clamp(t, 0.0, arm_duration(a.control));
    const Pose p = pose_at(t, a);
    // Without map -> odom the failing baseline only knows its odometry, which has drifted.
    const double drift = healthy ? 0.0 : 0.12 + 0.01 * t;
    // Scans arrive every tenth of a second, so 2.57 shows the scan from 2.5. For the baseline the
    // value stops at the stall: a frame at 12 still shows the scan from 9.
    const double scan_t = healthy ? std::floor(t * 10.0) / 10.0 : std::min(std::floor(t * 10.0) / 10.0, kScanStall);
    // The points are cast from where the robot was when the scan was taken, not from its pose at
    // t. After the stall they therefore stay put while the robot drives on.
    const Pose at_scan = pose_at(scan_t, a);
    Json points = Json::array();
    // 180 rays two degrees apart, starting at the robot's heading. Rays without a hit add no
    // point, so the array may be shorter.
    for (int i = 0; i < 180; ++i) {
        const double angle = at_scan.yaw + 2.0 * kPi * i / 180.0;
        if (auto hit = cast(at_scan.x, at_scan.y, angle)) points.push_back(Json::array({round3(hit->first), round3(hit->second)}));
    }
    Json f = Json::object();
    f["scene_id"] = scene_id;
    f["t_s"] = t;
    f["robot_pose"] = Json::object({{"frame", healthy ? "map" : "odom"}, {"base_frame", "base_link"},
                                    {"x", round3(p.x + drift)}, {"y", round3(p.y - drift)},
                                    {"yaw", round3(p.yaw + drift / 4.0)}, {"age_s", 0.02}});
    // Rounding removes floating-point residue before the comparison with 1.0 below. A baseline
    // frame at 10 has an age of 1 and is not yet stale; at 12 the age is 3 and it is. Healthy
    // scans are at most a tenth of a second old.
    const double age = round3(t - scan_t);
    f["scan"] = Json::object({{"receive_t_s", scan_t}, {"age_s", age}, {"stale", age > 1.0}, {"downsampled", false},
                              {"sensor_frame", "laser"}, {"frame", healthy ? "map" : "odom"}, {"placement", "header_stamp"},
                              {"projection_warning", false}, {"points", points}, {"points_dropped", 0}, {"points_omitted", 0}});
    f["reasons"] = healthy ? Json::array() : Json::array({"map_odom_missing"});
    return f;
}

Json scene_answer(Standing& world, const ReceivedRequest& r) {
    const Json& payload = payload_of(r);
    const std::string job_id = text_member(payload, "job_id"), control = text_member(payload, "control");
    const std::uint64_t seed = uint_member(payload, "seed");
    const bool frame = text_member(payload, "part") == "frame";
    const StandingJob* j = find_standing(job_id);
    const Arm* a = j ? find_arm(*j, control, seed) : nullptr;
    // Without a known arm the fixed fixtures answer, ready at once and without the preparing step.
    if (!a) {
        if (!frame) return ok_envelope(r, scene_summary_ready());
        return ok_envelope(r, scene_frame(text_member(payload, "scene_id")));
    }
    // Frames are answered whether or not the summary was asked for, and do not count as a first
    // request. The scene id is echoed from the request without a check.
    if (frame) {
        auto t = payload.find("t_s");
        const double at = t != payload.end() && t->is_number() ? t->get<double>() : 0.0;
        return ok_envelope(r, scene_frame_of(*a, text_member(payload, "scene_id"), at));
    }
    bool first;
    {
        std::lock_guard lock(world.mutex);
        // insert reports whether the key was new, so testing and marking happen in one step under
        // the lock and only one request per arm sees the preparing reply.
        first = world.asked_scenes.insert(job_id + "/" + control + "/" + std::to_string(seed)).second;
    }
    // The first summary request for an arm gets a preparing reply with a retry hint, and later
    // ones get the finished summary. This makes a client go through its waiting path once per arm.
    if (first) {
        Json preparing = Json::object();
        preparing["status"] = "preparing";
        preparing["queue_position"] = 0;
        preparing["elapsed_s"] = 0.1;
        preparing["retry_after_ms"] = 200;
        return ok_envelope(r, preparing);
    }
    return ok_envelope(r, scene_summary_of(*j, *a));
}

// The text depends only on the arguments, so successive pages of an artifact fit together. Any
// kind other than proof or verdict yields the log.
std::string artifact_text(const std::string& job_id, const std::string& control, std::uint64_t seed, const std::string& kind) {
    const bool healthy = is_healthy(control);
    const std::string arm = control + " / seed " + std::to_string(seed);
    if (kind == "proof")
        return "{\"job\":\"" + job_id + "\",\"control\":\"" + control + "\",\"seed\":" + std::to_string(seed) +
               ",\"gate_exit_code\":" + (healthy ? "0" : "3") + ",\"recording\":\"recording.mcap\"}\n";
    if (kind == "verdict")
        return healthy ? "scenario warehouse_loop: PASS\n  goal reached after 23.6 s\n  no collision\n"
                       : "scenario warehouse_loop: FAIL\n  map -> odom never published\n  /scan stalled at 9.0 s\n";
    std::string log = "[0.00] attempt " + arm + " starting\n[0.05] lidar: first scan\n";
    if (healthy) log += "[0.40] localization: map -> odom published\n[23.60] navigator: goal reached\n";
    else log += "[9.00] lidar: driver stalled\n[20.00] watchdog: attempt ended\n";
    return log;
}

Json inspection_answer(const ReceivedRequest& r) {
    const Json& payload = payload_of(r);
    const std::string job_id = text_member(payload, "job_id"), control = text_member(payload, "control"),
                      kind = text_member(payload, "artifact");
    const std::uint64_t seed = uint_member(payload, "seed"), offset = uint_member(payload, "offset");
    const StandingJob* j = find_standing(job_id);
    if (!j || !find_arm(*j, control, seed)) return ok_envelope(r, attempt_inspection());
    std::uint64_t limit = uint_member(payload, "limit");
    // A missing or invalid limit reads as 0, which would return empty pages that never advance.
    if (limit == 0) limit = 8192;
    const std::string text = artifact_text(job_id, control, seed, kind);
    // An offset past the end is pulled back to the end, which keeps substr from throwing and
    // yields empty content with a null next_offset.
    const std::uint64_t from = std::min<std::uint64_t>(offset, text.size());
    const std::uint64_t to = std::min<std::uint64_t>(text.size(), from + limit);
    Json in = Json::object();
    in["job_id"] = job_id;
    in["control"] = control;
    in["seed"] = seed;
    in["artifact"] = kind;
    in["content"] = text.substr(from, to - from);
    in["offset"] = from;
    // Set only while text remains. The healthy verdict is 73 bytes long: with a limit of 50 the
    // first page returns 50 here, and the second covers 50 to 73 and returns null.
    in["next_offset"] = to < text.size() ? Json(to) : Json();
    in["total_bytes"] = text.size();
    in["sha256"] = kind == "proof" ? "9f2c4d81" : "e3b0c442";
    in["recorded_sha256"] = kind == "proof" ? Json("9f2c4d81") : Json();
    in["integrity"] = kind == "proof" ? "verified" : "unverified";
    in["summary"] = Json();
    return ok_envelope(r, in);
}

}  // namespace

// Gives the service a fresh world, so cancellations and scene requests do not carry over between
// calls. Each handler that needs the world holds a shared_ptr to it, which keeps it alive after
// this function returns.
void answer_everything(ScriptedService& service) {
    auto world = std::make_shared<Standing>();
    // Rounded down, so the start is a whole second and not later than the current time.
    world->started_at = std::floor(unix_now());
    service.answer("workspace.open", Reply::ok(workspace()));
    service.answer("job.get", Reply::respond_with([world](const ReceivedRequest& r) {
        const std::string id = text_member(payload_of(r), "job_id");
        if (const StandingJob* j = find_standing(id)) return ok_envelope(r, standing_job(*world, *j));
        return ok_envelope(r, job(id, world->state_of(id, "running")));
    }));
    service.answer("job.list", Reply::respond_with([world](const ReceivedRequest& r) {
        return ok_envelope(r, runs_page(*world, text_member(payload_of(r), "cursor")));
    }));
    service.answer("job.cancel", Reply::respond_with([world](const ReceivedRequest& r) {
        const std::string id = text_member(payload_of(r), "job_id");
        const StandingJob* j = find_standing(id);
        // Only a running job can be canceled; for a finished or already canceled one the request
        // changes nothing and is still answered with ok. state_of locks the mutex itself, so the
        // lock below may be taken only after it has returned.
        if (world->state_of(id, j ? j->state : "running") == "running") {
            std::lock_guard lock(world->mutex);
            world->canceled.insert(id);
        }
        return ok_envelope(r, Json::object());
    }));
    service.answer("job.subscribe", Reply::respond_with([world](const ReceivedRequest& r) {
        const Json& payload = payload_of(r);
        return ok_envelope(r, events_after(*world, text_member(payload, "job_id"), uint_member(payload, "after_sequence")));
    }));
    service.answer("evidence.list", Reply::ok(evidence_page()));
    service.answer("evidence.open", Reply::ok(opened_evidence()));
    // Needs no world, because artifacts depend only on the request and the constant table.
    service.answer("job.inspect", Reply::respond_with(inspection_answer));
    service.answer("diagnostic.summary", Reply::ok(diagnostic_summary()));
    service.answer("job.scene", Reply::respond_with([world](const ReceivedRequest& r) { return scene_answer(*world, r); }));
    service.answer("simulation.plan", Reply::ok(simulation_plan()));
    service.answer("candidate.create", Reply::ok(candidate()));
    service.answer("candidate.propose", Reply::ok(proposal()));
    service.answer("candidate.approve", Reply::ok(approval()));
    service.answer("candidate.commit", Reply::ok(candidate_commit()));
    service.answer("simulation.approve", Reply::ok(simulation_approval()));
    service.answer("job.submit", Reply::ok(submitted()));
}

}  // namespace lw::test::fixtures
