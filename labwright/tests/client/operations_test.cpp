// Every client operation against the scripted service: the exact request bytes, the local
// checks that send nothing, and the checks of the answers.
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "client/evidence_operations.hpp"
#include "client/job_operations.hpp"
#include "client/review_operations.hpp"
#include "client/scene_operations.hpp"
#include "client_test_util.hpp"
#include "fixtures.hpp"

namespace lw::test {
namespace {

// The tail shared by the idempotency keys in these tests. A fixed value makes the expected bytes
// predictable, since the operations send the key they are given.
const std::string H = "00112233445566778899aabbccddeeff";

// The typed values come from the same fixtures that the scripted service answers with, so their
// ids and hashes (c1, p1, s1, e1) agree with the expected requests. Each call builds a fresh value
// that a test may change freely.
Candidate a_candidate() { return candidate_from_json(fixtures::candidate()).value(); }
Proposal a_proposal() { return proposal_from_json(fixtures::proposal()).value(); }
Approval an_approval() { return approval_from_json(fixtures::approval()).value(); }
// The action is a parameter because the tests need approvals that differ in it, including one that
// names a check which is no simulation action.
SimulationApproval a_simulation_approval(const std::string& action = "canonical_gate") {
    return simulation_approval_from_json(fixtures::simulation_approval(action)).value();
}
Workspace a_workspace() { return workspace_from_json(fixtures::workspace()).value(); }

using Call = std::function<std::string(const ServiceClient&)>;

// Operations return Result of many different types. Reducing each to its outcome text gives them
// one signature, so a single table can hold them all. The callable f is copied into the wrapper,
// but whatever f captured by reference must outlive the table.
template <class F>
Call call(F f) {
    return [f](const ServiceClient& c) { return outcome(f(c)); };
}

// The empty subclass only gives these tests their own suite name; the service and client come from
// ServiceTest, and each test gets a new pair.
class Operations : public ServiceTest {};

// Bodies are compared as whole strings, so member order, number format and escaping count as well
// as the values. A change to any of them in an operation shows up here, even if the JSON would
// still mean the same.
TEST_F(Operations, ExactRequestBytes) {
    const std::string read_head = R"({"protocol_version":1,"request_id":")";
    // Builds the expected body of a request that carries no key and no hashes. The id is passed in
    // full because it is not always the operation name with a dash: job.scene uses
    // ui-scene-summary and ui-scene-frame.
    auto read = [&](const std::string& id, const std::string& op, const std::string& payload) {
        return read_head + id + R"(","operation":")" + op + R"(","context_id":"slice","payload":)" + payload + "}";
    };
    // Builds the expected body of a request that changes something. An empty approval_ref leaves
    // the member out. The hashes argument must end with a comma, since the next member is appended
    // straight after it.
    auto mutation = [&](const std::string& op, const std::string& prefix, const std::string& hashes,
                        const std::string& approval_ref, const std::string& payload) {
        // The key appears twice in the body: as idempotency_key and as the tail of the request id.
        // With op "candidate.create" and prefix "candidate" the id is
        // "ui-candidate.create-candidate-" followed by H, keeping the dot of the operation name.
        const std::string key = prefix + "-" + H;
        return read_head + "ui-" + op + "-" + key + R"(","idempotency_key":")" + key + R"(","operation":")" + op +
               R"(","context_id":"slice",)" + hashes + (approval_ref.empty() ? "" : R"("approval_ref":")" + approval_ref + R"(",)") +
               R"("payload":)" + payload + "}";
    };
    const std::string s1e1 = R"("expected_source_hash":"s1","expected_environment_hash":"e1",)";
    // Has to build the key exactly as mutation does, because one is handed to the operation and
    // the other is expected in the body.
    const auto k = [](const std::string& prefix) { return prefix + "-" + H; };

    // Only the commit case uses this candidate. Its hashes differ from the proposal's s1 and e1,
    // and the expected body holds s1 and e1, so a commit that took the candidate's hashes would
    // fail.
    Candidate other_hashes = a_candidate();
    other_hashes.source_hash = "sX";
    other_hashes.environment_hash = "eX";

    struct Case {
        const char* name;
        // Names the request for the scripted service. A part after the slash tells apart requests
        // that share an operation, such as job.scene/summary and job.scene/frame, or the different
        // checks of job.submit.
        const char* script_key;
        Json result;
        Call run;
        std::string body;
    };
    const Case cases[] = {
        {"open_workspace", "workspace.open", fixtures::workspace(), call([](auto& c) { return open_workspace(c); }),
         read("ui-workspace-open", "workspace.open", "{}")},
        {"get_job", "job.get", fixtures::job(), call([](auto& c) { return get_job(c, "j7"); }),
         read("ui-job-get", "job.get", R"({"job_id":"j7"})")},
        {"list_jobs without cursor", "job.list", fixtures::job_page(),
         call([](auto& c) { return list_jobs(c, std::nullopt, 20); }), read("ui-job-list", "job.list", R"({"limit":20})")},
        {"list_jobs with cursor", "job.list", fixtures::job_page(), call([](auto& c) { return list_jobs(c, "c2", 50); }),
         read("ui-job-list", "job.list", R"({"limit":50,"cursor":"c2"})")},
        {"list_jobs with empty cursor", "job.list", fixtures::job_page(), call([](auto& c) { return list_jobs(c, "", 1); }),
         read("ui-job-list", "job.list", R"({"limit":1,"cursor":""})")},
        {"cancel_service_job", "job.cancel", Json::object(), call([](auto& c) { return cancel_service_job(c, "j7"); }),
         read("ui-job-cancel", "job.cancel", R"({"job_id":"j7"})")},
        {"subscribe_job", "job.subscribe", fixtures::event_page(), call([](auto& c) { return subscribe_job(c, "j7", 41); }),
         read("ui-job-subscribe", "job.subscribe", R"({"job_id":"j7","after_sequence":41,"limit":50})")},
        {"list_evidence", "evidence.list", fixtures::evidence_page(),
         call([](auto& c) { return list_evidence(c, 4294967295u, 100); }),
         read("ui-evidence-list", "evidence.list", R"({"offset":4294967295,"limit":100})")},
        {"list_evidence_first_page", "evidence.list", fixtures::evidence_page(),
         call([](auto& c) { return list_evidence_first_page(c); }),
         read("ui-evidence-list", "evidence.list", R"({"offset":0,"limit":20})")},
        {"open_evidence", "evidence.open", fixtures::opened_evidence(), call([](auto& c) { return open_evidence(c, ""); }),
         read("ui-evidence-open", "evidence.open", R"({"artifact_id":""})")},
        {"inspect_attempt", "job.inspect", fixtures::attempt_inspection(),
         call([](auto& c) {
             // The largest 64-bit offset must arrive with all its digits; passing through a double
             // would round 18446744073709551615. The limit of 8192 is the highest one accepted,
             // and the empty control is sent as it is.
             return inspect_attempt(c, "0a1b", "", 7, "verdict", std::numeric_limits<std::uint64_t>::max(), 8192);
         }),
         read("ui-job-inspect", "job.inspect",
              R"({"job_id":"0a1b","control":"","seed":7,"artifact":"verdict","offset":18446744073709551615,"limit":8192})")},
        {"get_diagnostic_summary", "diagnostic.summary", fixtures::diagnostic_summary(),
         call([](auto& c) { return get_diagnostic_summary(c, a_workspace()); }),
         R"({"protocol_version":1,"request_id":"ui-diagnostic-summary","operation":"diagnostic.summary","context_id":"slice",)"
         R"("expected_source_hash":"s1","expected_environment_hash":"e1","payload":{}})"},
        {"scene_summary", "job.scene/summary", fixtures::scene_summary_ready(),
         call([](auto& c) { return scene_summary(c, "0a1b", "baseline", 4294967295u); }),
         read("ui-scene-summary", "job.scene", R"({"job_id":"0a1b","control":"baseline","seed":4294967295,"part":"summary"})")},
        {"scene_frame", "job.scene/frame", fixtures::scene_frame(),
         call([](auto& c) { return scene_frame(c, "0a1b", "baseline", 3, 2.5, "sc1"); }),
         read("ui-scene-frame", "job.scene",
              R"({"job_id":"0a1b","control":"baseline","seed":3,"part":"frame","t_s":2.5,"scene_id":"sc1"})")},
        {"scene_frame at a time that is not finite", "job.scene/frame", fixtures::scene_frame(),
         call([](auto& c) { return scene_frame(c, "0a1b", "baseline", 3, std::nan(""), "sc1"); }),
         read("ui-scene-frame", "job.scene",
              R"({"job_id":"0a1b","control":"baseline","seed":3,"part":"frame","t_s":null,"scene_id":"sc1"})")},
        {"get_simulation_plan", "simulation.plan", fixtures::simulation_plan(),
         call([](auto& c) { return get_simulation_plan(c, "c1"); }),
         read("ui-simulation-plan", "simulation.plan", R"({"candidate_id":"c1"})")},
        {"create_candidate", "candidate.create", fixtures::candidate(),
         call([&](auto& c) { return create_candidate(c, k("candidate"), "s1", "e1"); }),
         mutation("candidate.create", "candidate", s1e1, "", "{}")},
        {"propose_edit", "candidate.propose", fixtures::proposal(),
         call([&](auto& c) { return propose_edit(c, k("proposal"), a_candidate(), "speed: 2\n\"q\"\x01/\x7f é"); }),
         mutation("candidate.propose", "proposal", s1e1, "",
                  "{\"candidate_id\":\"c1\",\"new_text\":\"speed: 2\\n\\\"q\\\"\\u0001/\x7f é\"}")},
        {"approve_proposal", "candidate.approve", fixtures::approval(),
         call([&](auto& c) { return approve_proposal(c, k("approval"), a_proposal(), "  A  ", "ok\t"); }),
         mutation("candidate.approve", "approval", s1e1, "",
                  R"({"proposal_id":"p1","patch_sha256":"patch1","reviewer":"  A  ","rationale":"ok\t"})")},
        {"submit_focused_check", "job.submit/focused_check", fixtures::submitted(),
         call([&](auto& c) { return submit_focused_check(c, k("focused"), a_proposal(), an_approval()); }),
         mutation("job.submit", "focused", s1e1, "a1", R"({"check":"focused_check","proposal_id":"p1"})")},
        {"commit_candidate sends the proposal's hashes", "candidate.commit", fixtures::candidate_commit(),
         call([&](auto& c) { return commit_candidate(c, k("commit"), other_hashes, a_proposal(), "0f0f"); }),
         mutation("candidate.commit", "commit", s1e1, "",
                  R"({"candidate_id":"c1","proposal_id":"p1","focused_job_id":"0f0f"})")},
        {"prepare_simulation", "job.submit/simulation_prepare", fixtures::submitted(),
         call([&](auto& c) { return prepare_simulation(c, k("simulation-prepare"), a_candidate()); }),
         mutation("job.submit", "simulation-prepare", s1e1, "", R"({"check":"simulation_prepare","candidate_id":"c1"})")},
        {"approve_simulation for the gate", "simulation.approve", fixtures::simulation_approval(),
         call([&](auto& c) {
             // The gate takes no canonical job, so nullopt is passed and canonical_job_id is
             // missing from the expected payload.
             return approve_simulation(c, k("simulation-approval"), a_candidate(), "plan1", "canonical_gate", "A", "ok",
                                       std::nullopt);
         }),
         mutation("simulation.approve", "simulation-approval", s1e1, "",
                  R"({"candidate_id":"c1","plan_ref":"plan1","action":"canonical_gate","reviewer":"A","rationale":"ok"})")},
        {"approve_simulation paired with an empty canonical job id", "simulation.approve",
         fixtures::simulation_approval("paired_simulation"),
         call([&](auto& c) {
             // An empty string is still a given job id: the local pairing check asks only whether
             // there is one, and the empty value is sent on. Passing nullopt here would be refused
             // without a request.
             return approve_simulation(c, k("simulation-approval"), a_candidate(), "plan1", "paired_simulation", "A", "ok",
                                       std::string());
         }),
         mutation("simulation.approve", "simulation-approval", s1e1, "",
                  R"({"candidate_id":"c1","plan_ref":"plan1","action":"paired_simulation","reviewer":"A","rationale":"ok",)"
                  R"("canonical_job_id":""})")},
        {"submit_simulation", "job.submit/canonical_gate", fixtures::submitted(),
         call([&](auto& c) {
             // The expected approval_ref "sa1" is the id of the approval fixture, while the check
             // name in the payload is the action that was approved.
             return submit_simulation(c, k("simulation-job"), a_candidate(), "plan1", a_simulation_approval());
         }),
         mutation("job.submit", "simulation-job", s1e1, "sa1",
                  R"({"check":"canonical_gate","candidate_id":"c1","plan_ref":"plan1"})")},
    };
    for (const auto& c : cases) {
        // Without clearing, the requests of earlier cases would still be counted and the size
        // check below would hold for the first case only.
        svc.clear_log();
        svc.answer(c.script_key, Reply::ok(c.result));
        // A result of "ok" also means that the operation accepted the fixture as an answer, so a
        // case covers both directions.
        EXPECT_EQ(c.run(client), "ok") << c.name;
        auto log = svc.requests();
        // This has to be an ASSERT: the lines after it index log[0], which does not exist if
        // nothing was sent.
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0].body, c.body) << c.name;
        EXPECT_EQ(log[0].script_key, c.script_key) << c.name;
    }
}

// Every call here must fail before a connection is made. No answers are scripted, and the
// connection count at the end covers the whole table.
TEST_F(Operations, FailedLocalChecksConnectToNothing) {
    const std::string k = "key-" + H;
    // The values down to the simulation approvals are copies of matching fixtures with one member
    // changed, so a case can fail only for that member.
    Workspace elsewhere = a_workspace();
    elsewhere.context_id = "other";
    Approval other_proposal = an_approval();
    other_proposal.proposal_id = "p2";
    Approval other_patch = an_approval();
    other_patch.patch_sha256 = "patch2";
    Proposal foreign = a_proposal();
    foreign.candidate_id = "c2";
    SimulationApproval other_candidate = a_simulation_approval();
    other_candidate.candidate_id = "c2";
    SimulationApproval paired_without_job = a_simulation_approval("paired_simulation");
    // The action stays paired_simulation while the job id is removed, a combination that
    // submit_simulation has to catch on its own, since it receives the approval ready made.
    paired_without_job.canonical_job_id.reset();
    // simulation_prepare is a real check name that job.submit accepts, but not an action that an
    // approval can name.
    SimulationApproval check_not_action = a_simulation_approval("simulation_prepare");

    // The limit is 32 KiB, or 32,768 bytes, and this text is one byte over it. A limit counted in
    // characters would let it through, since 10,923 is far below 32,768.
    std::string three_byte_text;
    for (int i = 0; i < 10923; ++i) three_byte_text += "\xe2\x82\xac";  // 32,769 bytes of 10,923 characters

    // The messages are compared in full, so a case also shows which check refused the call and not
    // merely that one did.
    const std::string job_limit = "invalid_input: job limit must be 1..50";
    const std::string evidence_limit = "invalid_input: evidence limit must be 1..100";
    const std::string attempt = "invalid_input: bounded named attempt artifact required";
    const std::string review = "invalid_input: reviewer and rationale are required and limited to 128/1024 UTF-8 bytes";
    const std::string pairing = "invalid_input: paired approval requires exact canonical job ID; gate approval must omit it";
    const std::string named = "invalid_input: bounded reviewer, rationale and named simulation action required";
    const std::string frozen = "invalid_input: action approval differs from frozen candidate plan";
    struct Case {
        const char* name;
        Call run;
        std::string expected;
    };
    // Numeric cases lie one step outside the permitted range, such as job limits 0 and 51 around
    // 1..50; BoundaryCasesAreSent covers values on the other side. The artifact kind has to match
    // exactly: "Log", "logs" and the empty name are refused although "log" is accepted.
    const Case cases[] = {
        {"job limit 0", call([](auto& c) { return list_jobs(c, std::nullopt, 0); }), job_limit},
        {"job limit 51", call([](auto& c) { return list_jobs(c, "c", 51); }), job_limit},
        {"evidence limit 0", call([](auto& c) { return list_evidence(c, 0, 0); }), evidence_limit},
        {"evidence limit 101", call([](auto& c) { return list_evidence(c, 0, 101); }), evidence_limit},
        {"attempt limit 0", call([](auto& c) { return inspect_attempt(c, "j", "c", 1, "log", 0, 0); }), attempt},
        {"attempt limit 8193", call([](auto& c) { return inspect_attempt(c, "j", "c", 1, "log", 0, 8193); }), attempt},
        {"attempt kind in another case", call([](auto& c) { return inspect_attempt(c, "j", "c", 1, "Log", 0, 1); }), attempt},
        {"attempt kind with a letter more", call([](auto& c) { return inspect_attempt(c, "j", "c", 1, "logs", 0, 1); }), attempt},
        {"attempt kind empty", call([](auto& c) { return inspect_attempt(c, "j", "c", 1, "", 0, 1); }), attempt},
        {"diagnostic of another context", call([&](auto& c) { return get_diagnostic_summary(c, elsewhere); }),
         "invalid_input: diagnostic context mismatch"},
        {"edited file of 32,769 bytes",
         call([&](auto& c) { return propose_edit(c, k, a_candidate(), std::string(32769, 'a')); }),
         "invalid_input: edited file exceeds 32 KiB"},
        {"edited file of 10,923 three-byte characters",
         call([&](auto& c) { return propose_edit(c, k, a_candidate(), three_byte_text); }),
         "invalid_input: edited file exceeds 32 KiB"},
        {"approval without reviewer", call([&](auto& c) { return approve_proposal(c, k, a_proposal(), " \t", "ok"); }), review},
        {"approval of another proposal",
         call([&](auto& c) { return submit_focused_check(c, k, a_proposal(), other_proposal); }),
         "invalid_input: approval does not bind this exact proposal"},
        {"approval of another patch", call([&](auto& c) { return submit_focused_check(c, k, a_proposal(), other_patch); }),
         "invalid_input: approval does not bind this exact proposal"},
        {"commit of another candidate's proposal",
         call([&](auto& c) { return commit_candidate(c, k, a_candidate(), foreign, "0f0f"); }),
         "invalid_input: candidate/proposal mismatch"},
        {"review text checked before the action",
         call([&](auto& c) {
             // Two arguments are wrong at once: the reviewer has 129 bytes and the action is
             // unknown. Getting the review message fixes the order of the checks, with the text
             // first and the action after it.
             return approve_simulation(c, k, a_candidate(), "plan1", "bogus", std::string(129, 'r'), "ok", std::nullopt);
         }),
         review},
        {"paired without canonical job",
         call([&](auto& c) {
             // One half of the pairing rule: a paired simulation has to name the canonical job it
             // builds on.
             return approve_simulation(c, k, a_candidate(), "plan1", "paired_simulation", "A", "ok", std::nullopt);
         }),
         pairing},
        {"gate with canonical job",
         call([&](auto& c) {
             // The other half: a gate approval that names a canonical job is refused, so the
             // argument is not silently dropped.
             return approve_simulation(c, k, a_candidate(), "plan1", "canonical_gate", "A", "ok", std::string("0d0d"));
         }),
         pairing},
        {"action in another case",
         call([&](auto& c) {
             // A job id is given so that the call would be valid if case were ignored. The message
             // about the named action shows that an unknown action is not handled as a gate
             // approval, which would have brought the pairing message instead.
             return approve_simulation(c, k, a_candidate(), "plan1", "Paired_Simulation", "A", "ok", std::string("0d0d"));
         }),
         named},
        {"a check that is no simulation action",
         call([&](auto& c) {
             // No job id is given, just as for a gate approval, so only the action name can be the
             // cause.
             return approve_simulation(c, k, a_candidate(), "plan1", "simulation_prepare", "A", "ok", std::nullopt);
         }),
         named},
        {"simulation approval of another candidate",
         call([&](auto& c) { return submit_simulation(c, k, a_candidate(), "plan1", other_candidate); }), frozen},
        {"simulation approval of another plan",
         call([&](auto& c) { return submit_simulation(c, k, a_candidate(), "plan2", a_simulation_approval()); }), frozen},
        {"paired approval without canonical job",
         call([&](auto& c) { return submit_simulation(c, k, a_candidate(), "plan1", paired_without_job); }), frozen},
        {"approval naming no simulation action",
         call([&](auto& c) { return submit_simulation(c, k, a_candidate(), "plan1", check_not_action); }), frozen},
    };
    // The case name is printed on failure because several cases expect the same message.
    for (const auto& c : cases) EXPECT_EQ(c.run(client), c.expected) << c.name;
    // Counting connections is stricter than counting requests: a client that connected first and
    // checked its arguments afterwards would fail here even if it sent nothing.
    EXPECT_EQ(svc.connection_count(), 0u);
}

// These inputs sit on the permitted edge of the local checks, opposite the refused values in the
// test above. A check that is off by one, for example < in place of <=, would turn one of them
// into an error.
TEST_F(Operations, BoundaryCasesAreSent) {
    svc.answer("job.list", Reply::ok(fixtures::job_page()));
    svc.answer("evidence.list", Reply::ok(fixtures::evidence_page()));
    svc.answer("job.inspect", Reply::ok(fixtures::attempt_inspection()));
    svc.answer("candidate.propose", Reply::ok(fixtures::proposal()));
    svc.answer("candidate.approve", Reply::ok(fixtures::approval()));
    EXPECT_EQ(outcome(list_jobs(client, std::nullopt, 1)), "ok");
    EXPECT_EQ(outcome(list_evidence(client, 0, 1)), "ok");
    // Empty job and control names and seed 0 go through; the local check covers the artifact kind
    // and the limit and leaves the rest to the service.
    EXPECT_EQ(outcome(inspect_attempt(client, "", "", 0, "log", 0, 1)), "ok");
    // Exactly 32 KiB of one-byte characters is accepted, and one byte more is refused in the test
    // above.
    EXPECT_EQ(outcome(propose_edit(client, "proposal-" + H, a_candidate(), std::string(32768, 'a'))), "ok");
    // Both review texts are at their limits together, 128 bytes for the reviewer and 1024 for the
    // rationale.
    EXPECT_EQ(outcome(approve_proposal(client, "approval-" + H, a_proposal(), std::string(128, 'r'), std::string(1024, 'w'))), "ok");
    // A gate approval that happens to name a canonical job still binds the gate run.
    svc.answer("job.submit", Reply::ok(fixtures::submitted()));
    SimulationApproval gate = a_simulation_approval();
    // approve_simulation refuses to ask for a gate approval with a job id, but submit_simulation
    // accepts one that already has it. The two checks differ on purpose in these tests, so do not
    // merge them.
    gate.canonical_job_id = "0d0d";
    EXPECT_EQ(outcome(submit_simulation(client, "simulation-job-" + H, a_candidate(), "plan1", gate)), "ok");
    // Six calls were made and all six must have reached the service; an "ok" alone would not show
    // that.
    EXPECT_EQ(svc.requests().size(), 6u);
}

// A summary with status "ready" needs both a scene id that is not null and a duration, although an
// empty id and a duration of 0 count as present. "preparing" and "failed" need neither.
TEST_F(Operations, SceneSummaryStatus) {
    const std::string incomplete = "invalid_data: scene summary is incomplete";
    struct Case {
        const char* answer;
        std::string expected;
    };
    // Status words match exactly: "Ready", "ready " and "done" are refused even with id and
    // duration in place, under the same message as a missing id. A missing status is different, as
    // it already fails while the answer is being read.
    const Case cases[] = {
        {R"({"status":"ready","scene_id":"sc1","duration_s":0})", "ok"},
        {R"({"status":"ready","scene_id":"","duration_s":1.5})", "ok"},
        {R"({"status":"ready","scene_id":null,"duration_s":1})", incomplete},
        {R"({"status":"ready","scene_id":"sc1"})", incomplete},
        {R"({"status":"Ready","scene_id":"sc1","duration_s":1})", incomplete},
        {R"({"status":"ready ","scene_id":"sc1","duration_s":1})", incomplete},
        {R"({"status":"done","scene_id":"sc1","duration_s":1})", incomplete},
        {R"({"status":"preparing"})", "ok"},
        {R"({"status":"failed"})", "ok"},
        {R"({"scene_id":"sc1","duration_s":1})", "invalid_data: missing field `status`"},
    };
    for (const auto& c : cases) {
        // The key without a part also answers the summary request, whose own key is
        // job.scene/summary. Scripting it again replaces the answer of the previous case.
        svc.answer("job.scene", Reply::ok(Json::parse(c.answer)));
        EXPECT_EQ(outcome(scene_summary(client, "0a1b", "baseline", 1)), c.expected) << c.answer;
    }
}

TEST_F(Operations, SceneFrameMustMatchItsRequest) {
    // Replaces the fixture's scan points with n equal ones, so that only their number varies
    // between the cases.
    auto with_points = [](std::size_t n) {
        Json f = fixtures::scene_frame();
        f["scan"]["points"] = Json::array();
        for (std::size_t i = 0; i < n; ++i) f["scan"]["points"].push_back(Json::array({1.0, -2.0}));
        return f;
    };
    Json no_scan = fixtures::scene_frame();
    no_scan.erase("scan");
    Json other_time = fixtures::scene_frame();
    // The request below asks for 2.5 s and this answer says 99, yet it is accepted: the returned
    // time is not compared with the requested one. Only the scene id and the number of points
    // decide.
    other_time["t_s"] = 99.0;
    const std::string mismatch = "invalid_data: scene frame does not match its request";
    struct Case {
        const char* name;
        Json answer;
        std::string expected;
    };
    // A scan may be missing or empty, and holds at most 360 points; 361 is refused with the same
    // message as a wrong scene. Scene ids are compared with case, so "SC1" does not match the
    // requested "sc1".
    const Case cases[] = {
        {"no scan", no_scan, "ok"},
        {"360 points", with_points(360), "ok"},
        {"361 points", with_points(361), mismatch},
        {"no points", with_points(0), "ok"},
        {"another time", other_time, "ok"},
        {"scene id in another case", fixtures::scene_frame("SC1"), mismatch},
        {"another scene", fixtures::scene_frame("sc2"), mismatch},
    };
    for (const auto& c : cases) {
        svc.answer("job.scene/frame", Reply::ok(c.answer));
        EXPECT_EQ(outcome(scene_frame(client, "0a1b", "baseline", 1, 2.5, "sc1")), c.expected) << c.name;
    }
    // A refusal by the service must stay recognisable as one and keep its code, so that a caller
    // can tell a replaced recording from an answer that does not match.
    svc.answer("job.scene/frame", Reply::refuse("changed_artifact", "recording replaced"));
    auto refused = scene_frame(client, "0a1b", "baseline", 1, 2.5, "sc1");
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is_refusal());
    EXPECT_NE(refused.error().text.find("changed_artifact"), std::string::npos);
}

// The summary is accepted only if its identity members agree with the workspace and its fixed
// members hold the expected words. The unchanged fixture passes as the first case, which shows
// that the later failures come from the one member each of them changes.
TEST_F(Operations, DiagnosticSummaryMustBeTheTrustedOneOfThisWorkspace) {
    const std::string mismatch = "invalid_data: diagnostic summary identity or assurance mismatch";
    // Starts from a new fixture on each call, so changes do not add up across cases.
    auto changed = [](const char* member, Json value) {
        Json d = fixtures::diagnostic_summary();
        d[member] = std::move(value);
        return d;
    };
    // Removing a required member makes the answer unreadable, and that is reported by naming the
    // field instead of with the mismatch text.
    Json without_actual = fixtures::diagnostic_summary();
    without_actual.erase("actual");
    struct Case {
        const char* name;
        Json answer;
        std::string expected;
    };
    // Some values are near misses: "slicf" and "s2" have the same length as the right ones and
    // differ in the last character, so comparing only the length or a prefix would not catch them.
    // A summary that claims release acceptance is refused too, even with everything else in order.
    const Case cases[] = {
        {"accepted", fixtures::diagnostic_summary(), "ok"},
        {"accepted for release", changed("release_acceptance", true), mismatch},
        {"other assurance", changed("assurance", "read_only_complete"), mismatch},
        {"other kind", changed("kind", "online_diagnostic"), mismatch},
        {"other source", changed("source", "untrusted_profile"), mismatch},
        {"other context", changed("context_id", "slicf"), mismatch},
        {"source hash off by one character", changed("source_hash", "s2"), mismatch},
        {"other environment", changed("environment_hash", "e2"), mismatch},
        {"unreadable", without_actual, "invalid_data: missing field `actual`"},
    };
    for (const auto& c : cases) {
        svc.answer("diagnostic.summary", Reply::ok(c.answer));
        EXPECT_EQ(outcome(get_diagnostic_summary(client, a_workspace())), c.expected) << c.name;
    }
}

TEST_F(Operations, JobIdOfSubmitAnswers) {
    struct Case {
        const char* result;
        // Two columns are needed because a focused check reports a missing job id in its own
        // words, while the other submissions share one message.
        std::string focused, other;
    };
    // The id has to be a string. A number, a null and a missing member all give the same error,
    // with no conversion of 7 to "7". An empty string passes, so callers can receive an empty id.
    const Case cases[] = {
        {R"({"job_id":"0f0f"})", "0f0f", "0f0f"},
        {R"({"job_id":""})", "", ""},
        {R"({"job_id":7})", "invalid_data: focused submit missing job_id", "invalid_data: job submission missing job_id"},
        {R"({"job_id":null})", "invalid_data: focused submit missing job_id", "invalid_data: job submission missing job_id"},
        {R"({"id":"0f0f"})", "invalid_data: focused submit missing job_id", "invalid_data: job submission missing job_id"},
    };
    // Gives the id itself on success; outcome would say "ok" for any id and hide a wrong one.
    auto text = [](const Result<std::string>& r) { return r.ok() ? *r : outcome(r); };
    for (const auto& c : cases) {
        // One answer under the bare operation name serves all three submissions below, whose own
        // keys carry different checks after the slash.
        svc.answer("job.submit", Reply::ok(Json::parse(c.result)));
        EXPECT_EQ(text(submit_focused_check(client, "focused-" + H, a_proposal(), an_approval())), c.focused) << c.result;
        EXPECT_EQ(text(prepare_simulation(client, "simulation-prepare-" + H, a_candidate())), c.other) << c.result;
        EXPECT_EQ(text(submit_simulation(client, "simulation-job-" + H, a_candidate(), "plan1", a_simulation_approval())), c.other)
            << c.result;
        // The shared reader is also called directly with the same JSON, without the service, and
        // has to agree with the operations that submit simulations.
        EXPECT_EQ(text(submitted_job_id(Json::parse(c.result))), c.other) << c.result;
    }
    // An answer that is no object at all gives the normal error as well, so looking for the member
    // must not depend on having an object.
    EXPECT_EQ(text(submitted_job_id(Json::array())), "invalid_data: job submission missing job_id");
}

// Two operations hand back the service's JSON unread. The answer here would be invalid as a list
// of evidence, which shows that the first-page call does not inspect it.
TEST_F(Operations, AnswersPassThroughAsTheyCame) {
    Json odd = Json::parse(R"({"z":1,"items":"not a list"})");
    svc.answer("evidence.list", Reply::ok(odd));
    svc.answer("job.cancel", Reply::ok(Json::object()));
    auto page = list_evidence_first_page(client);
    ASSERT_TRUE(page.ok());
    // The dumped texts are compared so that the member order, z before items, counts too.
    EXPECT_EQ(page->dump(), odd.dump());
    auto cancelled = cancel_service_job(client, "j7");
    ASSERT_TRUE(cancelled.ok());
    EXPECT_EQ(*cancelled, Json::object());
    // The same scripted answer is now refused, because list_evidence reads the page into a typed
    // value and needs items to be a list.
    EXPECT_EQ(outcome(list_evidence(client, 0, 20)), "invalid_data: invalid type: string \"not a list\", expected a sequence");

    // This replaces the empty object scripted above for the same key, so the second cancel is
    // refused although the first one succeeded.
    svc.answer("job.cancel", Reply::refuse("not_cancelable", "job finished", false));
    auto refused = cancel_service_job(client, "j7");
    ASSERT_FALSE(refused.ok());
    ASSERT_TRUE(refused.error().is_refusal());
    // The code is available by itself in the service part of the error, so callers need not take
    // it out of the joined text.
    EXPECT_EQ(refused.error().service->code, "not_cancelable");
    EXPECT_EQ(refused.error().text, "not_cancelable: job finished");

    svc.answer("job.get", Reply::ok(Json::object()));
    // An empty object is a fine answer for a cancel but not for a job, which is read into a type
    // that requires an id.
    EXPECT_EQ(outcome(get_job(client, "j7")), "invalid_data: missing field `id`");
}

// Checks the standing fixtures against the client's readers: if a required member is added to a
// type but not to its fixture, the matching call here fails.
TEST_F(Operations, EveryOperationReadsTheFixtureAnswers) {
    fixtures::answer_everything(svc);
    auto ws = open_workspace(client);
    ASSERT_TRUE(ws.ok());
    EXPECT_EQ(*ws, a_workspace());
    auto page = list_jobs(client, std::nullopt, 20);
    ASSERT_TRUE(page.ok());
    // The two pages are linked by the cursor. The first holds four jobs and points to c2; asking
    // for c2 gives the remaining two and no cursor, which is how a caller sees the end of the
    // list.
    ASSERT_EQ(page->jobs.size(), 4u);
    EXPECT_EQ(page->next_cursor, "c2");
    auto last = list_jobs(client, std::string("c2"), 20);
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last->jobs.size(), 2u);
    EXPECT_EQ(last->next_cursor, std::nullopt);
    // One key serves all the changing calls below, since the fixture answers do not depend on it.
    const std::string k = "key-" + H;
    // Elements of a braced list are evaluated from left to right, so the calls run in the order
    // written. The job is therefore already cancelled when its events are read.
    const std::string results[] = {
        outcome(get_job(client, "0a1b")),
        outcome(cancel_service_job(client, "0a1b")),
        outcome(subscribe_job(client, "0a1b", 0)),
        outcome(list_evidence(client, 0, 20)),
        outcome(list_evidence_first_page(client)),
        outcome(open_evidence(client, "ev1")),
        outcome(inspect_attempt(client, "0a1b", "baseline", 7, "log", 0, 8192)),
        outcome(get_diagnostic_summary(client, *ws)),
        outcome(scene_summary(client, "0a1b", "baseline", 7)),
        outcome(scene_frame(client, "0a1b", "baseline", 7, 1.0, "sc1")),
        outcome(create_candidate(client, k, "s1", "e1")),
        outcome(propose_edit(client, k, a_candidate(), "speed: 2\n")),
        outcome(approve_proposal(client, k, a_proposal(), "A", "ok")),
        outcome(submit_focused_check(client, k, a_proposal(), an_approval())),
        outcome(commit_candidate(client, k, a_candidate(), a_proposal(), "0f0f")),
        outcome(prepare_simulation(client, k, a_candidate())),
        outcome(get_simulation_plan(client, "c1")),
        outcome(approve_simulation(client, k, a_candidate(), "plan1", "canonical_gate", "A", "ok", std::nullopt)),
        outcome(submit_simulation(client, k, a_candidate(), "plan1", a_simulation_approval())),
    };
    // By the time this loop runs all the calls have been made, so one failure does not stop the
    // others from being tried. A failing entry prints its error text.
    for (const auto& r : results) EXPECT_EQ(r, "ok");
}

// The standing fixtures answer per job: what the look script shows of each mode rests on it.
TEST_F(Operations, StandingFixturesAnswerPerJob) {
    // The answers set up here keep state between calls: a scene moves on when it is asked for, and
    // a cancel changes the job. The order of the steps below therefore matters.
    fixtures::answer_everything(svc);
    auto paired = get_job(client, fixtures::paired_job_id);
    ASSERT_TRUE(paired.ok());
    EXPECT_EQ(paired->operation, "paired_simulation");
    // The result is optional, so its presence is asserted before the next line reads the attempts
    // from it.
    ASSERT_TRUE(paired->result);
    EXPECT_EQ((*paired->result)["attempts"].size(), 4u);
    // An id without a fixture of its own is still answered, with a running job that echoes the
    // requested id.
    auto other = get_job(client, "77");
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(other->id, "77");
    EXPECT_EQ(other->state, JobState::Running);

    // A scene is prepared first, then ready; its frames echo the scene and hold scan points.
    auto first = scene_summary(client, fixtures::paired_job_id, "frozen_failing_baseline", 7);
    // The first request for this scene gives "preparing" and the same request repeated gives
    // "ready". Another summary request for this attempt placed before this one would use up the
    // first answer.
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first->status, "preparing");
    auto ready = scene_summary(client, fixtures::paired_job_id, "frozen_failing_baseline", 7);
    ASSERT_TRUE(ready.ok());
    EXPECT_EQ(ready->status, "ready");
    EXPECT_EQ(ready->duration_s, 20.0);
    ASSERT_TRUE(ready->tf);
    // The transforms are there, but map_odom is not set for the failing baseline, a state that a
    // view of this scene has to cope with.
    EXPECT_FALSE(ready->tf->map_odom);
    // The scene id can be dereferenced because scene_summary refuses a ready answer that lacks
    // one. The time of 12 s lies within the 20 s of the recording and after the point where the
    // lidar stalls.
    auto frame = scene_frame(client, fixtures::paired_job_id, "frozen_failing_baseline", 7, 12.0, *ready->scene_id);
    ASSERT_TRUE(frame.ok());
    EXPECT_EQ(frame->scene_id, *ready->scene_id);
    ASSERT_TRUE(frame->scan);
    EXPECT_TRUE(frame->scan->stale);  // the baseline's lidar stalls at 9 s
    // A lower bound leaves the fixture free to change its scan, while scene_frame already refuses
    // more than 360 points.
    EXPECT_GT(frame->scan->points.size(), 100u);

    // A running job gains events as it runs, and a cancel ends it.
    auto events = subscribe_job(client, fixtures::running_job_id, 0);
    ASSERT_TRUE(events.ok());
    // Reading after sequence 0 asks for the events from the start. The number grows while the job
    // runs, so only a minimum can be checked.
    EXPECT_GE(events->events.size(), 3u);
    ASSERT_TRUE(cancel_service_job(client, fixtures::running_job_id).ok());
    // The new state is read back with a separate request, because the answer to the cancel does
    // not itself show that the job has ended.
    EXPECT_EQ(get_job(client, fixtures::running_job_id)->state, JobState::Canceled);

    // A script entry for one job overrides the standing answer for that job only.
    svc.answer("job.get/" + std::string(fixtures::canonical_job_id), Reply::refuse("gone", "job pruned"));
    // The first "other" is the error kind added by outcome; "gone: job pruned" is the error's own
    // text, made of code and message.
    EXPECT_EQ(outcome(get_job(client, fixtures::canonical_job_id)), "other: gone: job pruned");
    // The paired job still gets its standing answer, so an entry keyed by job id does not hide the
    // general one.
    EXPECT_TRUE(get_job(client, fixtures::paired_job_id).ok());
}

}  // namespace
}  // namespace lw::test
