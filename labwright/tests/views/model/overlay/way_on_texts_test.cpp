// The texts of the window's own that name a way on, composed with the longest values they can
// hold (ids and keys of hundreds of characters, a refusal code at its kept bound and a message
// of 64 KB, ten saved keys, the longest step name): the status line shows each cut at its 150
// characters, and every control the text names lies whole inside the part that shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/overlay/panes/recovery_lines.hpp"
#include "way_on_cases.hpp"

namespace lw::test {
namespace {

// What status line 2 shows of a workflow status.
std::string shown_on_line_2(const Shown& status) {
    ReviewWorkflow workflow;
    workflow.status.say(status);
    return overlay_status_line_2(workflow).str();
}

void PrintTo(const WayOnCase& c, std::ostream* out) { *out << c.name; }

class WayOnText : public ::testing::TestWithParam<WayOnCase> {};

TEST_P(WayOnText, NamesEveryControlWithinWhatTheStatusLineShows) {
    const WayOnCase& c = GetParam();
    const std::string line = shown_on_line_2(c.text);
    // The values make every text longer than the line: the cut is what this reads. A text
    // without values shows whole.
    ASSERT_TRUE(line.ends_with("…") || line == c.text.str()) << line;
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
    // The status whole under the heading, which the pane breaks into rows as wide as it paints.
    ASSERT_GT(lines.size(), recovery_status_line);
    EXPECT_EQ(lines[recovery_status_line], "Workflow status: " + question.str());
}

}  // namespace
}  // namespace lw::test
