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

// Standing answers for every operation from the results above (job.get answers a running
// job; job.scene a ready summary or a frame of "sc1"), so that a test scripts only what it
// is about. Later answer()/answer_once() calls override them.
void answer_everything(ScriptedService& service);

}  // namespace lw::test::fixtures
