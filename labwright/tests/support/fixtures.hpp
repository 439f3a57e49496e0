// Well-formed results of every service operation, for scripting the service in tests.
// They hang together as the workbench expects: one workspace (context "slice", source hash
// "s1", environment hash "e1"), candidate "c1" of that workspace, proposal "p1" of "c1"
// with patch "patch1", approval "a1" of "p1", plan "plan1" of "c1", hex job ids.
#pragma once

#include <string>

#include "scripted_service.hpp"

namespace lw::test::fixtures {

Json workspace();
Json job(const std::string& id = "0a1b", const std::string& state = "running");
Json job_page();                 // one job, next_cursor "c2"
Json event_page();               // one event, next_sequence 1
Json evidence_page();            // one item
Json opened_evidence();
Json attempt_inspection();
Json diagnostic_summary();       // the accepted offline diagnostic of workspace()
Json candidate();
Json proposal();
Json approval();
Json candidate_commit();
Json simulation_plan();          // frozen, no blockers, plan_ref "plan1"
Json simulation_approval(const std::string& action = "canonical_gate");
Json scene_summary_ready();      // scene_id "sc1", duration 12.5
Json scene_frame(const std::string& scene_id = "sc1");
Json submitted(const std::string& job_id = "0f0f");  // {"job_id": ...}

// The standing jobs of answer_everything, newest first on the first runs page.
inline constexpr const char* running_job_id = "0a1b";           // slice preflight, running, live events
inline constexpr const char* paired_job_id = "5e1f0a2b";        // paired simulation, four arms with scenes
inline constexpr const char* canonical_job_id = "0d0d";         // canonical gate of plan1, one arm
inline constexpr const char* preflight_job_id = "3b7e9c20";     // slice preflight, succeeded
inline constexpr const char* older_canonical_job_id = "1c2d3e4f";  // second runs page: canonical gate
inline constexpr const char* failed_job_id = "0e0e5a5a";        // second runs page: failed preflight

// Standing answers for every operation, so that a test scripts only what it is about and the
// whole window can be looked at without a service. They answer per request:
// - job.list: a first page of the four standing jobs above with next_cursor "c2", and for
//   "c2" a last page of two older jobs without one;
// - job.get: the standing job of that id (a job it does not know is answered as a running
//   slice preflight of that id); job.cancel ends a running job as canceled;
// - job.subscribe: a job's states up to "running", then one live event a second while it
//   runs (with wall times), or its final state once finished;
// - job.scene: the arms of the paired and canonical runs are "preparing" on the first ask,
//   then "ready" with a duration, scan topics and the map → odom edge (the failing baseline
//   arm never publishes it and its scan stalls); frames put the robot on a loop through a
//   walled room with the scan points of that spot; any other job has the ready "sc1";
// - job.inspect: a log, proof or verdict per arm of those runs, in chunks (attempt_inspection()
//   for any other arm);
// Later answer()/answer_once() calls override them.
void answer_everything(ScriptedService& service);

}  // namespace lw::test::fixtures
