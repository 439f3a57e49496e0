// Lines the program composes around a service or cache value keep their left-to-right order
// when the value is right-to-left: the line starts with its own words and the value sits in a
// first-strong isolate of its own.
#include <gtest/gtest.h>

#include "shown_texts.hpp"

#include <functional>
#include <string>

#include "core/core_test_util.hpp"
#include "core/refresh_pass.hpp"
#include "core/result_texts.hpp"
#include "views/model/home_fixture.hpp"
#include "views/model/overlay/status_lines.hpp"
#include "core/visible_text.hpp"
#include "workflow/connect_workers.hpp"
#include "workflow/launchers.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {
namespace {

// The isolate marks are invisible, so they are spelled out as UTF-8 bytes. Each is three bytes
// long, which is the length the checks at the end of the test compare.
const std::string fsi = "\xe2\x81\xa8";  // U+2068
const std::string pdi = "\xe2\x81\xa9";  // U+2069

// The text `line` reads from the Workbench once `m` is applied.
template <class Line>
std::string applied(std::shared_ptr<Workbench> wb, UiMessage m, Line line) {
    // The order matters: `line` runs only after the message has been applied, so it reads what the
    // message wrote and not the fresh Workbench. The hooks are new on each call, so nothing
    // recorded for one case reaches the next.
    test::RecordingHooks hooks;
    test::apply_all(*wb, {std::move(m)}, hooks);
    return test::bytes(line(*wb));
}

// These two readers are passed to `applied` as its `line`. They return references into the
// Workbench, which stay valid because `applied` holds its own shared pointer until the text has
// been copied out.
const Shown& workflow_status(const Workbench& wb) { return wb.workflow.status; }
const Shown& job_result_text(const Workbench& wb) { return wb.job.result_text; }

std::string status_line_with(const std::vector<std::string>& lines, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start, so a line that merely
    // contains the prefix further on is passed over. With several matches the first one wins.
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return l;
    // The fallback doesn't begin with the prefix, so a missing line fails the caller's prefix
    // check, and the failure output says which prefix was sought.
    return "no line starting with " + prefix;
}

// One row of the table below. The rows are filled by position, so the order of the fields matters,
// and a row that leaves out `placed` gets the identity function.
struct Composed {
    const char* name;
    std::string prefix;                                  // the line's own words, at its start
    test::BytesOf<std::string> line;                      // the line composed around the value
    // The value as placed in the line (the value itself unless told), isolated every time.
    std::function<std::string(const std::string&)> placed = [](const std::string& v) { return v; };
};

TEST(ComposedLines, RightToLeftValuesAreIsolatedInALeftToRightLine) {
    const Composed cases[] = {
        {"read-only window refusal", "Read-only window unavailable: ",
         [](const std::string& v) {
             // The value enters as the host's window error, and the line is read back from the
             // status line that the refused open leaves behind.
             auto wb = build_workbench(false, {});
             test::RecordingHost host;
             host.window_error = v;
             open_readonly_window(wb->connection, std::nullopt, host);
             return wb->connection.status_line.text();
         }},
        {"service refusal", "Focused check ",
         [](const std::string& v) {
             // Here the isolate is expected around the code and the message together, so this
             // row's `placed` puts "busy: " in front of the value. Looking for the bare value
             // would find "busy: " before it instead of the opening mark.
             return "Focused check blocked: " + error_text(ClientError::refusal(ServiceError{"busy", v, false}));
         },
         [](const std::string& v) { return "busy: " + v; }},
        {"approval status", "approval ",
         [](const std::string& v) {
             Approval a;
             a.approval_ref = v;
             return applied(build_workbench(false, {}), msg::ApprovalGranted{a}, workflow_status);
         }},
        {"simulation approval status", "canonical_gate approval ",
         [](const std::string& v) {
             SimulationApproval a;
             a.approval_ref = v;
             a.action = "canonical_gate";
             return applied(build_workbench(false, {}), msg::SimulationApproved{a}, workflow_status);
         }},
        {"committed candidate", "Candidate committed ",
         [](const std::string& v) {
             CandidateCommit c;
             c.candidate_commit = v;
             return applied(build_workbench(false, {}), msg::CandidateCommitted{c}, workflow_status);
         }},
        {"simulation plan", "Simulation plan: ",
         [](const std::string& v) {
             SimulationPlan p;
             p.status = "blocked";
             p.blockers = {v};
             p.assurance = "none";
             return applied(build_workbench(false, {}), msg::SimulationPlanLoaded{p}, workflow_status);
         }},
        {"result summary", "focused_check · outcome: ",
         [](const std::string& v) {
             auto wb = build_workbench(false, {});
             // The job on view is given the same id as the message, since the text read back
             // belongs to that job.
             wb->job.current_job_id = "j1";
             Json r = Json::parse(R"({"check":"focused_check"})");
             r["outcome"] = v;
             return applied(wb, msg::JobResult{"j1", r}, job_result_text);
         }},
        {"outcome label", humanize("focused_check") + " · " + humanize("fail") + " · ",
         [](const std::string& v) {
             Json r = Json::parse(R"({"check":"focused_check","outcome":"fail"})");
             r["reason"] = v;
             return job_outcome_label(r, "unknown");
         }},
        {"evidence line", "ev-1 · ",
         [](const std::string& v) { return evidence_line(EvidenceRef{"ev-1", v, "abc", 3, "retained"}); }},
        {"service event line", "j1 #3 ",
         [](const std::string& v) { return service_event_line(Event{3, "j1", v, nullptr, std::nullopt}); }},
        {"job identity", "context=",
         [](const std::string& v) {
             Job j;
             j.context_id = v;
             return job_identity_text(j);
         }},
        {"selected job status", "SELECTED JOB j1 · ",
         [](const std::string& v) {
             auto wb = build_workbench(false, {});
             wb->job.current_job_id = "j1";
             // The value goes in as an ownership word the service might report, so this row also
             // needs the parse to keep the text of a word it doesn't know.
             wb->job.ownership = JobOwnership::parse(v);
             return overlay_status_line_1(wb->job, wb->panes);
         }},
        {"workspace status", "Workspace context: ",
         [](const std::string& v) {
             auto wb = build_workbench(false, {});
             wb->connection.workspace = Workspace{v, "src", "env", "job_snapshot", "none"};
             return status_line_with(test::texts(ui_status_lines(wb->connection, wb->job, wb->runs, wb->workflow, false, 0)), "Workspace context: ");
         }},
        {"notice status", "Notice: Read-only window unavailable: ",
         [](const std::string& v) {
             auto wb = build_workbench(false, {});
             // The value is isolated before it goes into the status line, and the notice then
             // wraps that whole sentence. The mark must still stand directly before the value, not
             // before the sentence.
             wb->connection.status_line.say("Read-only window unavailable: " + display_value(v));
             return status_line_with(test::texts(ui_status_lines(wb->connection, wb->job, wb->runs, wb->workflow, false, 0)), "Notice: ");
         }},
        {"result reason", "Reason: ",
         [](const std::string& v) {
             Json r = Json::object();
             r["reason"] = v;
             // `at` throws when no explanation line comes back, so an empty result fails the test
             // instead of reading past the end.
             return result_explanation_lines(r).at(0);
         }},
    };
    // The Arabic value ends in a space and a digit, which have no strong direction of their own
    // and can be reordered with the text around them. The Hebrew value is strong letters only.
    const std::pair<const char*, std::string> values[] = {
        {"Arabic", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 1"},  // "مرحبا 1"
        {"Hebrew", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},            // "שלום"
    };
    for (const Composed& c : cases) {
        for (const auto& [script, value] : values) {
            SCOPED_TRACE(std::string(c.name) + ", " + script);
            const std::string line = c.line(value);
            EXPECT_EQ(line.rfind(c.prefix, 0), 0u) << line;
            const std::string placed = c.placed(value);
            // This has to stop the test: with no match the loop below would run zero times and its
            // checks would pass unseen.
            ASSERT_NE(line.find(placed), std::string::npos) << line;
            // Each occurrence is visited, so a line that shows the value twice fails if just one
            // of them lacks its marks.
            for (std::size_t at = line.find(placed); at != std::string::npos; at = line.find(placed, at + 1)) {
                // In a line made of "Reason: ", the opening mark, the eight-byte Hebrew value and
                // the closing mark, the value is found at byte 11. The first 11 bytes must end
                // with the opening mark, and the closing mark must start at byte 19.
                EXPECT_EQ(line.substr(0, at).ends_with(fsi), true) << line;
                // If the value ends the line, `substr` gives an empty string, which differs from
                // the mark, so a missing closing mark is reported as a plain mismatch.
                EXPECT_EQ(line.substr(at + placed.size(), pdi.size()), pdi) << line;
            }
            // Nothing right-to-left is left outside an isolate: a widget shows the line as it
            // is, with no isolate of its own around it.
            EXPECT_EQ(screen_text(line), line);
        }
    }
}

}  // namespace
}  // namespace lw
