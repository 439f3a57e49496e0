// The texts of the window's own that name a way on, composed with the longest values they can
// hold (ids and keys of hundreds of characters, a refusal code at its kept bound and a message
// of 64 KB, ten saved keys, the longest step name): the status line shows each cut at its 150
// characters, and every control the text names lies whole inside the part that shows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/visible_text.hpp"
#include "core/workbench.hpp"
#include "views/model/overlay/panes/recovery_lines.hpp"
#include "views/model/overlay/status_lines.hpp"
#include "workflow/launchers.hpp"
#include "workflow/recovery_worker.hpp"
#include "workflow/retire_worker.hpp"
#include "workflow/simulation_workers.hpp"
#include "workflow/review_workers.hpp"
#include "workflow/unreadable_record.hpp"

namespace lw::test {
namespace {

const std::string long_id(300, 'i');
const std::string long_key = "focused-" + std::string(56, 'k') + "tail1234";
const std::string long_message(64 * 1024, 'm');
const std::string long_code(max_kept_refusal_code_bytes, 'c');

// A record whose every keyed step has a key and no answer.
WorkflowCache all_keys() {
    WorkflowCache c;
    c.create_key = "candidate-" + long_id;
    c.propose_key = "proposal-" + long_id;
    c.approve_key = "approval-" + long_id;
    c.submit_key = long_key;
    c.commit_key = "commit-" + long_id;
    c.prepare_key = "simulation-prepare-" + long_id;
    c.canonical.approve_key = "simulation-approval-" + long_id;
    c.canonical.submit_key = "simulation-job-" + long_id;
    c.paired.approve_key = "simulation-approval-2-" + long_id;
    c.paired.submit_key = "simulation-job-2-" + long_id;
    return c;
}

const SavedStep& step_named(const std::array<SavedStep, 10>& steps, std::string_view name) {
    for (const SavedStep& s : steps)
        if (s.name == name) return s;
    throw std::logic_error("no step " + std::string(name));
}

ClientError refused_for_good(const std::string& code, const std::string& message) {
    return ClientError::refusal(ServiceError{code, message, false});
}

// What status line 2 shows of a workflow status.
std::string shown_on_line_2(const Shown& status) {
    ReviewWorkflow workflow;
    workflow.status.say(status);
    return overlay_status_line_2(workflow).str();
}

// The text of an unreadable record as a step meets it.
ClientError unreadable_record_error() {
    char dir[] = "/tmp/lw-way-on-XXXXXX";
    if (!::mkdtemp(dir)) throw std::runtime_error("mkdtemp");
    const std::string path = std::string(dir) + "/labwright-workflow.json";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const std::string text = "{\"broken\":" + std::string(5000, '[');
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) throw std::runtime_error("write");
    ::close(fd);
    auto loaded = load_workflow_record(path);
    ::unlink(path.c_str());
    ::rmdir(dir);
    if (loaded) throw std::runtime_error("the record read");
    return loaded.error();
}

struct WayOnCase {
    const char* name;
    Shown text;
    std::vector<std::string> controls;  // each must show whole within the line
};

void PrintTo(const WayOnCase& c, std::ostream* out) { *out << c.name; }

std::vector<WayOnCase> cases() {
    const WorkflowCache record = all_keys();
    const auto steps = saved_steps(record);
    WorkflowCache other = record;
    other.candidate_id = "cand-" + long_id;
    const OpenJobKey open{"focused check", long_key, Words("paired_simulation approval")};
    const Shown why = "Recover stops at the " + Shown(*open.refused_before) + " the service refused for good";
    JobWatch unresolved;
    unresolved.phase = JobPhase::AcknowledgmentUnresolved;
    return {
        {"retire_question", retirement_question(record, open, why), {"Press Retire saved change again"}},
        {"another_window_changed_it", *not_on_view(other, "cand-other-" + long_id), {"Retire saved change", "Recover saved keys"}},
        {"job_running_after_a_restart",
         still_running_refusal(step_named(steps, "simulation preparation"), long_id, JobState::Running, true),
         {"Recover saved keys", "Cancel owned job"}},
        {"job_running_where_the_workspace_moved",
         still_running_refusal(step_named(steps, "simulation preparation"), long_id, JobState::Running, false), {"wait for the"}},
        {"recover_shows_a_kept_refusal",
         recovery_blocked_text(refused_for_good(long_code, long_message), true, Shown(retire_then_create)),
         {"Retire saved change", "Create candidate"}},
        {"create_candidate_after_a_refusal_for_good", candidate_failure_text(refused_for_good("stale_source", long_message)),
         {"Retire saved change", "Create candidate"}},
        {"unreadable_record_met_by_recover", recovery_blocked_text(unreadable_record_error(), true),
         {"Retire saved change", "Create candidate"}},
        {"focused_check_refused_with_its_key_saved",
         focused_check_ack_text("refused", refused_for_good(long_code, long_message), SavedKey::saved),
         {"inspect or recover the saved key before another submission"}},
        {"focused_check_answer_lost_with_its_key_saved",
         focused_check_ack_text("acknowledgment unresolved", ClientError::make(ErrorKind::connection_reset, long_message), SavedKey::saved),
         {"inspect or recover the saved key before another submission"}},
        {"simulation_submission_refused_with_its_key_saved",
         simulation_submission_failure_text("paired_simulation ", "acknowledgment unresolved",
                                            refused_for_good(long_code, long_message), SavedKey::saved),
         {"inspect or recover the saved key"}},
        {"retired_with_a_failed_flush",
         retired_text(RetiredCopy{"/cache/labwright-workflow.retired-" + std::string(20, '9') + ".json",
                                  ClientError::make(ErrorKind::other, long_message)}),
         {"Create candidate"}},
        {"acknowledgment_unresolved",
         active_job_refusal(unresolved, "wait", "before " + display_value(long_id)), {"Recover saved keys"}},
    };
}

class WayOnText : public ::testing::TestWithParam<WayOnCase> {};

TEST_P(WayOnText, NamesEveryControlWithinWhatTheStatusLineShows) {
    const WayOnCase& c = GetParam();
    const std::string line = shown_on_line_2(c.text);
    // The values make every text longer than the line: the cut is what this reads.
    ASSERT_TRUE(line.ends_with("…")) << line;
    for (const std::string& control : c.controls)
        EXPECT_NE(line.find(control), std::string::npos) << control << " is not within: " << line;
}

INSTANTIATE_TEST_SUITE_P(AtTheirBounds, WayOnText, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The question names a long key by its last characters; the Recovery pane lists it whole, so
// the user can match the two; the pane shows the whole status, the why after the cut included.
TEST(WayOnText, AKeyShortInTheQuestionIsWholeInTheRecoveryPane) {
    const WorkflowCache record = all_keys();
    const OpenJobKey open{"focused check", long_key, std::nullopt};
    const Shown question = retirement_question(record, open, "the workspace moved on since it was saved");
    EXPECT_EQ(question.str().find(long_key), std::string::npos);
    EXPECT_NE(question.str().find("the focused check key …tail1234"), std::string::npos) << question;
    EXPECT_TRUE(question.str().starts_with("Press Retire saved change again to confirm: it sets aside 10 saved keys"));

    ConnectionState connection;
    JobWatch job;
    ReviewWorkflow workflow;
    workflow.state = record;
    workflow.status.say(question);
    const std::vector<Shown> lines = recovery_lines(connection, job, workflow);
    std::string pane;
    for (const Shown& line : lines) pane += line.str() + "\n";
    EXPECT_NE(pane.find("Saved focused check key " + long_key + " · no answer yet"), std::string::npos) << pane;
    // The status's rows, under the heading and up to the pending submission, joined again.
    std::string rows;
    for (std::size_t i = 1; i < lines.size() && !lines[i].str().starts_with("Pending "); ++i) rows += lines[i].str();
    EXPECT_EQ(rows, "Workflow status: " + question.str());
    // Its words are shorter than a row: each row breaks after a space.
    for (std::size_t i = 1; i + 1 < lines.size() && !lines[i + 1].str().starts_with("Pending "); ++i)
        EXPECT_TRUE(lines[i].str().ends_with(" ")) << lines[i];
}

// The pane's rows break between words; inside a word only when it alone is longer than a row,
// and never inside a marker.
TEST(WayOnText, TheRecoveryPaneBreaksItsRowsBetweenWords) {
    const std::string lri = "\xe2\x81\xa6";  // U+2066, shown as its marker
    struct Case {
        std::string text;
        std::size_t row;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases{
        {"one two three four", 8, {"one two ", "three ", "four"}},
        {"abcdefghijkl mn", 8, {"abcdefgh", "ijkl mn"}},
        {"ab cd" + lri, 12, {"ab ", "cd⟨U+2066⟩"}},
        {"ab cd" + lri + "ef", 8, {"ab ", "cd", "⟨U+2066⟩", "ef"}},
        {"a  b", 2, {"a ", " b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        for (const Shown& row : shown_rows(display_text(c.text), c.row, RowBreak::BetweenWords)) rows.push_back(row.str());
        EXPECT_EQ(rows, c.rows) << c.text;
    }
}

}  // namespace
}  // namespace lw::test
