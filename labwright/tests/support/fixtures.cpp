#include "fixtures.hpp"

namespace lw::test::fixtures {

namespace {
Json parse(const char* text) { return Json::parse(text); }
}  // namespace

Json workspace() {
    return parse(R"({"context_id":"slice","source_hash":"s1","environment_hash":"e1","source_scope":"tracked","assurance":"local"})");
}

Json job(const std::string& id, const std::string& state) {
    Json j = parse(R"({"id":"","context_id":"slice","operation":"slice_preflight","source_hash":"s1","environment_hash":"e1",
        "state":"","result":null,"execution_backend":"local","ownership_state":"owned","can_cancel":true})");
    j["id"] = id;
    j["state"] = state;
    return j;
}

Json job_page() {
    return parse(R"({"jobs":[{"id":"0a1b","context_id":"slice","operation":"slice_preflight","source_hash":"s1",
        "environment_hash":"e1","state":"succeeded","created_at":1.5,"updated_at":2.5,"has_result":true,
        "execution_backend":"local","ownership_state":"owned","can_cancel":false}],"next_cursor":"c2"})");
}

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

Json simulation_approval(const std::string& action) {
    Json a = parse(R"({"approval_ref":"sa1","candidate_id":"c1","plan_ref":"plan1","action":"","canonical_job_id":null,
        "expires_at":null,"grant_available":true,"state":"approved"})");
    a["action"] = action;
    if (action == "paired_simulation") a["canonical_job_id"] = "0d0d";
    return a;
}

Json scene_summary_ready() {
    return parse(R"({"status":"ready","scene_id":"sc1","duration_s":12.5,"bin_s":0.5,
        "topics":[{"topic":"/scan","count":25,"first_s":0.0}]})");
}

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

void answer_everything(ScriptedService& service) {
    service.answer("workspace.open", Reply::ok(workspace()));
    service.answer("job.get", Reply::ok(job()));
    service.answer("job.list", Reply::ok(job_page()));
    service.answer("job.cancel", Reply::ok(Json::object()));
    service.answer("job.subscribe", Reply::ok(event_page()));
    service.answer("evidence.list", Reply::ok(evidence_page()));
    service.answer("evidence.open", Reply::ok(opened_evidence()));
    service.answer("job.inspect", Reply::ok(attempt_inspection()));
    service.answer("diagnostic.summary", Reply::ok(diagnostic_summary()));
    service.answer("job.scene/summary", Reply::ok(scene_summary_ready()));
    service.answer("job.scene/frame", Reply::ok(scene_frame()));
    service.answer("simulation.plan", Reply::ok(simulation_plan()));
    service.answer("candidate.create", Reply::ok(candidate()));
    service.answer("candidate.propose", Reply::ok(proposal()));
    service.answer("candidate.approve", Reply::ok(approval()));
    service.answer("candidate.commit", Reply::ok(candidate_commit()));
    service.answer("simulation.approve", Reply::ok(simulation_approval()));
    service.answer("job.submit", Reply::ok(submitted()));
}

}  // namespace lw::test::fixtures
