/*
 * Checks the texts and chip states that the overlay frame shows for a given Workbench. The tests
 * set plain fields on a workbench, call overlay_frame_model or one of the status line functions,
 * and compare the returned values. A model is a snapshot: a test that changes the workbench
 * afterwards has to ask for a new one before the change shows. Expected strings are written out
 * whole, so rewording a label in the model means changing it here as well.
 */
#include <iterator>

#include <gtest/gtest.h>

#include "shown_texts.hpp"

#include "views/model/overlay/overlay_frame.hpp"
#include "views/model/overlay/status_lines.hpp"
#include "protocol/display_text.hpp"

namespace lw {
namespace {

// Fills only the two fields that the saved job chips are checked on: the id gives the chip's id
// and short name, the operation its title. Everything else keeps its default.
JobSummary job(std::string id, std::string operation) {
    JobSummary s;
    s.id = std::move(id);
    s.operation = std::move(operation);
    return s;
}

// The result points into the caller's vector, so it holds only while that vector is alive and
// unchanged. With duplicate ids the first chip is returned; null means that no chip has the id.
const home::Chip* find(const std::vector<home::Chip>& chips, const std::string& id) {
    for (const auto& c : chips)
        if (c.id == id) return &c;
    return nullptr;
}

// What a new window shows before anything is connected or chosen.
TEST(OverlayFrame, AFreshWindowShowsItsStartingTexts) {
    // Goes through build_workbench, where the other tests start from a default Workbench.
    auto wb = build_workbench(false, {});
    const auto m = overlay_frame_model(*wb);
    EXPECT_EQ(m.connection_label, "offline · cached fixture");
    EXPECT_EQ(m.history_status, "Connect for service history");
    EXPECT_EQ(m.status_line_1, "SELECTED JOB none · none · unknown");
    EXPECT_EQ(m.status_line_2, "No candidate created; service editing is explicit");
    EXPECT_EQ(m.status_line, "");
    const std::vector<std::string> lines = test::texts(ui_status_lines(wb->connection, wb->job, wb->runs, wb->workflow, false, 0));
    // At least eight, not exactly eight: rows 2 to 7 are pinned and further rows may follow. The
    // assertion is fatal because the indexing below would run past the end of a shorter list.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[2], "Workflow: No candidate created; service editing is explicit");
    EXPECT_EQ(lines[3], "Service job: none · id: none · ownership: unknown · cancel: unavailable");
    EXPECT_EQ(lines[4], "Service result summary: No service job result yet");
    EXPECT_EQ(lines[5], "Service job identity: no job identity");
    // A row with an empty value is still produced, with its label and trailing space, so the rows
    // after it keep their index.
    EXPECT_EQ(lines[6], "Prior result: ");
    EXPECT_EQ(lines[7], "Notice: ");
}

TEST(OverlayFrame, DemoPaneNamesTheSelectedFixture) {
    Workbench wb;
    wb.panes.pane = Pane::DemoDiff;
    wb.panes.list_index = 2;
    const auto m = overlay_frame_model(wb);
    EXPECT_EQ(m.status_line_1, "DEMO FIXTURE run-002 · cached data · unrelated to service jobs");
    ASSERT_EQ(m.demo_runs.size(), 4u);
    // Compares the whole chip in the order id, label, active, muted. The list index counts from 0,
    // so 2 is the third of the four fixtures.
    EXPECT_EQ(m.demo_runs[2], (home::Chip{"run-2", "run-002 · insufficient clock evidence", true, false}));
    EXPECT_FALSE(m.demo_runs[0].active);
    // Two chips are lit together: demo_view for being among the demo panes at all, demo_diff for
    // this one. Under a service pane demo_view goes dark, as the next test shows.
    EXPECT_TRUE(m.demo_view.active);
    EXPECT_TRUE(m.demo_diff.active);
}

TEST(OverlayFrame, SelectedJobLineWithoutAJob) {
    Workbench wb;
    wb.panes.pane = Pane::ServiceResult;
    const auto m = overlay_frame_model(wb);
    EXPECT_EQ(m.status_line_1, "SELECTED JOB none · none · unknown");
    EXPECT_FALSE(m.demo_view.active);
    wb.job.current_job_id = "abc";
    wb.job.phase = JobPhase::Running;
    wb.job.ownership = Ownership::Owned;
    // Asks for the line directly, since the model above was taken before the job was filled in.
    EXPECT_EQ(overlay_status_line_1(wb.job, wb.panes), "SELECTED JOB abc · running · owned");
}

TEST(OverlayFrame, WorkflowStatusIsCutTo150Characters) {
    Workbench wb;
    // The status is composed: a service line feed in it is its marker, counted as it shows.
    // Cut between words: 100 + 8 + 41 characters, the 42nd a space.
    std::string words;
    // Fourteen groups of seven characters make 98, so the whole status is 100 + 8 + 98 = 206
    // characters, well past the limit.
    for (int i = 0; i < 14; ++i) words += "bbbbbb ";
    wb.workflow.status.say(display_value(std::string(100, 'a')) + display_value("\n" + words));
    const std::string line = overlay_status_line_2(wb.workflow).str();
    EXPECT_EQ(line, std::string(100, 'a') + "⟨U+000A⟩" + "bbbbbb bbbbbb bbbbbb bbbbbb bbbbbb bbbbbb…");
    // A word the 150th character falls inside goes whole to "…".
    wb.workflow.status.say(display_value(std::string(100, 'a')) + display_value("\n" + std::string(99, 'b')));
    // The b run covers characters 109 to 207, so the cut falls back to the end of the marker: 108
    // characters are kept, then the ellipsis.
    EXPECT_EQ(overlay_status_line_2(wb.workflow).str(), std::string(100, 'a') + "⟨U+000A⟩…");
}

TEST(OverlayFrame, SceneRunLineOnlyWithoutACurrentJob) {
    Workbench wb;
    wb.scenes.scene_a.run_job_id = "0123456789abcdef";
    auto line = overlay_status_line_3(wb.scenes, wb.job);
    EXPECT_EQ(line.text,
              "Scene run 01234567 is shown read-only on Home · click to open its result, logs and arms in the read-only "
              "inspector ↗");
    EXPECT_EQ(line.colour, home::slot_accent);
    // The text shortens the id to eight characters, but the click needs the whole id to open the
    // right job.
    EXPECT_EQ(line.run_job_id, "0123456789abcdef");
    // The scene still has its run id here; a current job alone is enough to replace the scene line
    // and its link.
    wb.job.current_job_id = "job";
    line = overlay_status_line_3(wb.scenes, wb.job);
    EXPECT_EQ(line.text, "Full result, source identity and recovery details remain available in Result");
    EXPECT_EQ(line.colour, home::slot_secondary);
    EXPECT_FALSE(line.run_job_id);
}

// The tab bar's tabs in their places, each with its id and label; only the shown pane's tab is
// active, and a pane without a tab (Home, Editor, Simulation plan, the review and demo panes)
// leaves every tab inactive.
TEST(OverlayFrame, TabsAndDiagnosticsChip) {
    struct Tab {
        const char* id;
        const char* label;
        Pane pane;
    };
    // The order of this table matters, because tabs are compared by position.
    const Tab tabs[] = {
        {"service-result-view", "Result", Pane::ServiceResult},  {"logs", "Logs", Pane::ServiceLogs},
        {"service-artifacts", "Artifacts", Pane::ServiceArtifacts}, {"evidence-gaps", "Evidence", Pane::EvidenceGaps},
        {"arm-inspector", "Paired arms", Pane::PairedArmInspector}, {"recovery-inspector", "Recovery", Pane::Recovery},
        {"retained-diagnostic", "Diagnostics", Pane::RetainedDiagnostic},
    };
    for (const Pane pane : enum_values<Pane>()) {
        SCOPED_TRACE(std::string(pane_title(pane)));
        Workbench wb;
        wb.panes.pane = pane;
        const auto m = overlay_frame_model(wb);
        ASSERT_EQ(m.tabs.size(), std::size(tabs));
        for (std::size_t i = 0; i < std::size(tabs); ++i) {
            EXPECT_EQ(m.tabs[i].id, tabs[i].id);
            EXPECT_EQ(m.tabs[i].label, tabs[i].label);
            EXPECT_EQ(m.tabs[i].active, tabs[i].pane == pane);
            EXPECT_FALSE(m.tabs[i].muted);
        }
    }
}

TEST(OverlayFrame, ReadOnlyWindowShowsOnlyThePlanTool) {
    Workbench wb;
    wb.panes.pane = Pane::SimulationPlan;
    auto m = overlay_frame_model(wb);
    ASSERT_EQ(m.tools.size(), 3u);
    EXPECT_EQ(m.tools[0].id, "candidate-editor");
    EXPECT_EQ(m.tools[1].label, "Review diff");
    EXPECT_TRUE(m.tools[2].active);
    // This is set while the window can write and clear once it is read-only, so it is not a copy
    // of connection.read_only.
    ASSERT_TRUE(m.detail_readonly);
    EXPECT_EQ(m.footer_mode, "Local manual operations");
    wb.connection.read_only = true;
    m = overlay_frame_model(wb);
    ASSERT_EQ(m.tools.size(), 1u);
    // The plan tool moves from index 2 to index 0 because the two editing tools are left out, not
    // muted.
    EXPECT_EQ(m.tools[0], (home::Chip{"plan-view", "Simulation plan", true, false}));
    EXPECT_FALSE(m.detail_readonly);
    EXPECT_EQ(m.footer_mode, "Read-only inspection");
}

TEST(OverlayFrame, SavedJobsAndPaging) {
    Workbench wb;
    auto m = overlay_frame_model(wb);
    EXPECT_TRUE(m.saved_jobs.empty());
    EXPECT_EQ(m.history_status, "Connect for service history");
    EXPECT_EQ(m.more_history, (home::Chip{"more-history", "Load more jobs", false, true}));

    wb.runs.list = {job("0123456789abcdef", "slice_preflight"), job("short", "paired_simulation")};
    wb.job.current_job_id = "short";
    wb.runs.next_cursor = "c1";
    m = overlay_frame_model(wb);
    ASSERT_EQ(m.saved_jobs.size(), 2u);
    // Only the label is cut to eight characters; the chip's id keeps the full job id, so jobs with
    // the same beginning stay distinct.
    EXPECT_EQ(m.saved_jobs[0], (home::Chip{"history-0123456789abcdef", "01234567 · Slice preflight", false, false}));
    EXPECT_EQ(m.saved_jobs[1], (home::Chip{"history-short", "short · Paired simulation", true, false}));
    // Runs parallel to saved_jobs: the entry at an index names the job behind the chip at that
    // index, so both must be built in the same order.
    EXPECT_EQ(m.saved_job_runs, (std::vector<RunChoice>{{"0123456789abcdef", RunList::SavedJobs}, {"short", RunList::SavedJobs}}));
    EXPECT_FALSE(m.more_history.muted);
    wb.runs.history_loading = true;
    // The cursor is still set, yet a page being loaded mutes the button.
    EXPECT_TRUE(overlay_frame_model(wb).more_history.muted);
}

TEST(OverlayFrame, HeaderFooterAndPairedNotice) {
    Workbench wb;
    auto m = overlay_frame_model(wb);
    EXPECT_EQ(m.workspace_line, "Workspace unopened");
    EXPECT_EQ(m.connection_label, "offline · cached fixture");
    EXPECT_TRUE(m.paired_summary.empty());
    wb.connection.workspace = Workspace{"ctx-1", "s", "e", "scope", "a"};
    wb.job.paired_notice = std::make_pair(Shown("first"), Shown("second"));
    wb.connection.status_line.say("Read-only window unavailable: x");
    m = overlay_frame_model(wb);
    EXPECT_EQ(m.workspace_line, "ctx-1");
    EXPECT_EQ(test::texts(m.paired_summary), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(m.status_line, "Read-only window unavailable: x");
    EXPECT_FALSE(find(m.tools, "plan-view")->active);
}

// The job on view × what the service says it runs: the paired notice's rows keep their room
// only where its result may bring the notice.
TEST(OverlayFrame, ThePairedNoticeKeepsRoomOnlyForAJobThatMayBePaired) {
    // An empty operation means it is not known yet, so a job without one keeps the two rows just
    // as a paired simulation does. The other three operations can bring no notice and keep none.
    const struct {
        std::optional<std::string> job;
        std::string operation;
        std::size_t rows;
    } cases[] = {
        {std::nullopt, "", 0},         {std::string("j1"), "", 2},
        {std::string("j1"), "paired_simulation", 2}, {std::string("j1"), "focused_check", 0},
        {std::string("j1"), "canonical_gate", 0},    {std::string("j1"), "slice_preflight", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job.value_or("no job") + " running " + c.operation);
        Workbench wb;
        wb.job.current_job_id = c.job;
        wb.job.operation = c.operation;
        const auto m = overlay_frame_model(wb);
        EXPECT_EQ(m.paired_summary.size(), c.rows);
        // No notice has been set, so the rows that are kept must be blank.
        for (const Shown& row : m.paired_summary) EXPECT_EQ(row, Shown());
    }
}

}  // namespace
}  // namespace lw
