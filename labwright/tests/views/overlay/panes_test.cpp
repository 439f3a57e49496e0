/*
 * Drives the overlay's panes as a user would: a test sets Workbench state, renders, clicks or
 * types into Qt widgets found by object name, then checks the widgets, the Workbench or the
 * requests the scripted service got. The Workbench is the state that the view, the launchers and
 * the tests share. A click acts on it directly, while a service answer reaches it only through
 * settle(), so a test renders or settles before it reads the widgets again. Later tests open whole
 * windows at fixed sizes and measure laid-out heights, widths and painted pixels, which needs the
 * event loop turned after each render.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "theme_restore.hpp"
#include "core/theme.hpp"
#include "views/model/overlay/panes/demo_lines.hpp"
#include "core/panes.hpp"
#include "views/kit/chip_list.hpp"
#include "views/overlay/overlay_frame_view.hpp"
#include "views/overlay/overlay_history.hpp"
#include "views/overlay/overlay_pane_column.hpp"
#include "views/overlay/pane_inputs.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/window.hpp"
#include "workflow/launch.hpp"
#include "workflow/workflow_test_util.hpp"

namespace lw {
namespace {

namespace fx = test::fixtures;

// One overlay frame over a Workbench whose workers reach a scripted service.
class Panes : public ::testing::Test {
protected:
    // The order of these members matters: they are destroyed in reverse, so the view goes before
    // the context it was built with, and the context before the Workbench and the host.
    test::ScriptedService svc;
    test::RecordingHost host;
    std::shared_ptr<Workbench> wb;
    std::unique_ptr<PageContext> context;
    std::unique_ptr<OverlayFrameView> view;

    // The answers are scripted before any worker can run, and the Workbench has to exist before
    // make_view() dereferences it.
    void SetUp() override {
        fx::answer_everything(svc);
        wb = test::workbench_for(svc);
        make_view();
    }

    void make_view() {
        // The old view goes first, as it was built on the PageContext that the next assignment
        // destroys. A test that replaces wb has to call make_view() again, or the view stays on
        // the earlier Workbench.
        view.reset();
        context = std::make_unique<PageContext>(PageContext{*wb, host});
        view = std::make_unique<OverlayFrameView>(nullptr, *context);
        view->resize(1280, 800);
    }

    // Sets the pane directly, so a test can start at a pane without going through the buttons that
    // lead to it.
    void show(Pane pane) {
        wb->panes.pane = pane;
        render();
    }
    void render() {
        // With Home nothing is applied and the view keeps what the last pane showed. A test that
        // ends at Home therefore checks wb->panes.pane and not the widgets.
        if (wb->panes.pane == Pane::Home) return;
        view->apply(*wb, Shown(pane_row(wb->panes.pane).title));
        if (!view->isVisible()) view->show();
        // Layout requests posted by apply() and show() run here; before that the geometry of new
        // widgets is not settled.
        QApplication::processEvents();
    }

    // Runs the started workers and applies what they posted, as the pump would.
    void settle() {
        // Two rounds, because applying the first answers can start further workers whose answers
        // need a pump of their own. The number is fixed: work started by the second pump is still
        // waiting when this returns.
        host.run_workers();
        LauncherApplyHooks hooks(host);
        test::pump_once(*wb, hooks);
        host.run_workers();
        test::pump_once(*wb, hooks);
        render();
    }

    // Goes through the launcher and the service, so the Workbench also gets what the answers
    // carry, such as the saved jobs in wb->runs.list. A failed ASSERT returns from connect() only;
    // the calling test goes on.
    void connect() {
        launch(connect_service, *wb, host);
        settle();
        ASSERT_EQ(wb->connection.label, "connected · local service");
    }

    // W narrows the search by type as well as by name, and the default QWidget takes any widget.
    // isVisibleTo(view) asks whether the widget would show when the view does, so it also works
    // before the view is shown. The result is null when nothing visible matches, which tests use
    // to prove that a control is absent.
    template <class W = QWidget>
    W* find(const char* id) {
        // The visible one: bodies of other panes may hold the same ids.
        for (W* w : view->findChildren<W*>(QString::fromLatin1(id)))
            if (w->isVisibleTo(view.get())) return w;
        return nullptr;
    }

    // A mouse click on a disabled button has no effect, so that case is failed here by id instead
    // of showing up later as an unexplained state. The ASSERTs leave click() only, and the test's
    // next lines still run.
    void click(const char* id) {
        auto* b = find<QPushButton>(id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // One helper reads labels, segment labels and buttons by trying each type in turn. For a
    // missing widget it returns a text that names the id, so a failed comparison tells which
    // lookup found nothing.
    QString text_of(const char* id) {
        if (auto* l = find<QLabel>(id)) return l->text();
        if (auto* s = find<SegmentLabel>(id)) return s->text();
        if (auto* b = find<QPushButton>(id)) return b->text();
        return QStringLiteral("<missing %1>").arg(QString::fromLatin1(id));
    }
};

TEST_F(Panes, TabsHeaderAndDiagnosticsReachTheirListeners) {
    show(Pane::ServiceResult);
    EXPECT_EQ(text_of("pane-title"), "SERVICE RESULT · retained JSON");
    EXPECT_EQ(text_of("service"), "Reconnect");
    // With no job selected the line keeps its three places and fills them with none, none and
    // unknown.
    EXPECT_EQ(text_of("status-line-1"), "SELECTED JOB none · none · unknown");
    EXPECT_TRUE(find<QPushButton>("service-result-view")->property("active").toBool());
    click("logs");
    EXPECT_EQ(wb->panes.pane, Pane::ServiceLogs);
    render();
    EXPECT_EQ(text_of("pane-title"), "Service logs · selected job events");
    EXPECT_NE(find<QLabel>("service-log-empty"), nullptr);

    click("service");
    // The label changes within the click, while no worker has run yet; the service's answer is
    // applied by the settle() that follows.
    EXPECT_EQ(wb->connection.label, "connecting to local service…");
    settle();
    EXPECT_EQ(wb->connection.label, "connected · local service");
    EXPECT_EQ(test::operations(svc)[0], "workspace.open");

    click("retained-diagnostic");
    EXPECT_EQ(wb->panes.pane, Pane::RetainedDiagnostic);
    settle();
    auto* list = find<VirtualList>("inspection-detail");
    ASSERT_NE(list, nullptr);
    // Row 0 is the heading, so a second row is needed to show that the diagnostic's own lines came
    // too.
    ASSERT_GT(list->model()->rowCount(), 1);
    EXPECT_EQ(list->row_text(0), "RETAINED OFFLINE DIAGNOSTIC · incomplete · not a current job or repair proof");
    EXPECT_EQ(list->row_element_id(0), "inspection-row-0");

    click("back-home");
    EXPECT_EQ(wb->panes.pane, Pane::Home);
}

TEST_F(Panes, HistoryColumnOpensSavedJobsInAReadOnlyWindow) {
    connect();
    show(Pane::ServiceResult);
    // The checks below read list[0], so an empty list has to stop the test here.
    ASSERT_FALSE(wb->runs.list.empty());
    // Saved jobs are painted rows of one list: a click on a row runs its element id.
    auto* jobs = find<ChipList>("saved-jobs");
    ASSERT_NE(jobs, nullptr);
    ASSERT_EQ(jobs->chips().size(), wb->runs.list.size());
    // The history- prefix belongs to the row's element id only: the window opened by the click
    // gets the bare job id.
    EXPECT_EQ(jobs->chips()[0].id, "history-" + wb->runs.list[0].id);
    // The rows are not widgets of their own, so the click goes to the list at the centre of the
    // row, in the list's coordinates.
    QTest::mouseClick(jobs, Qt::LeftButton, {}, jobs->row_rect(0).center());
    ASSERT_EQ(host.windows.size(), 1u);
    EXPECT_EQ(host.windows[0], wb->runs.list[0].id);
    click("detail-readonly");
    ASSERT_EQ(host.windows.size(), 2u);
    // This entry holds no job id: the button asks for a read-only window that is not tied to a
    // saved job.
    EXPECT_FALSE(host.windows[1]);
    // The first page holds a next cursor: the next page is asked of the service.
    click("more-history");
    // No settle() follows the click, so the request stays unanswered and the loading state can be
    // seen. The button is off during it, which keeps a second click from asking again.
    EXPECT_TRUE(wb->runs.history_loading);
    render();
    EXPECT_FALSE(find<QPushButton>("more-history")->isEnabled());
}

TEST_F(Panes, SceneRunLineOpensTheRunInTheInspector) {
    wb->scenes.scene_a.run_job_id = "0123456789abcdef";
    show(Pane::ServiceLogs);
    auto* line = find<QLabel>("status-line-3");
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line, Qt::LeftButton);
    ASSERT_EQ(host.windows.size(), 1u);
    EXPECT_EQ(host.windows[0], "0123456789abcdef");
}

TEST_F(Panes, DemoPanesAndFixtureRows) {
    show(Pane::DemoLog);
    auto* list = find<VirtualList>("virtual-evidence");
    ASSERT_NE(list, nullptr);
    // The model reports all 100,000 rows while only those in view are painted. Rows count from 0,
    // so 99999 is the last, and its text and id can be read without scrolling there.
    EXPECT_EQ(list->model()->rowCount(), 100000);
    EXPECT_EQ(list->row_text(99999).toStdString(), sample_log_line(99999));
    EXPECT_EQ(list->row_element_id(99999), "evidence-row-99999");
    click("diff");
    render();
    // The list is looked up again because another pane's body can have its own list under the same
    // id.
    EXPECT_EQ(find<VirtualList>("virtual-evidence")->model()->rowCount(), 2000);
    EXPECT_EQ(text_of("pane-title"), "Demo diff · 2,000 cached fixture rows");
    // The number in the button's id is the index it selects. Pressed in the Demo diff, it also
    // leads back to the Demo log.
    click("run-1");
    EXPECT_EQ(wb->panes.pane, Pane::DemoLog);
    EXPECT_EQ(wb->panes.list_index, 1u);
    render();
    EXPECT_EQ(text_of("status-line-1"), "DEMO FIXTURE run-003 · cached data · unrelated to service jobs");
    // In the service result pane the same kind of button is enabled but changes nothing: the index
    // stays at the 1 chosen before, and the pane stays too.
    show(Pane::ServiceResult);
    click("run-3");
    EXPECT_EQ(wb->panes.list_index, 1u);
    EXPECT_EQ(wb->panes.pane, Pane::ServiceResult);
}

TEST_F(Panes, APaintAsksOnlyForTheRowsInView) {
    show(Pane::DemoLog);
    view->show();
    // A repaint before the window is exposed paints nothing; on a loaded machine the expose
    // can come after the first turn of the event loop.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::processEvents();
    auto* list = find<VirtualList>("virtual-evidence");
    ASSERT_NE(list, nullptr);
    // Showing the list has already read rows, so the count restarts here and holds only what the
    // next repaint asks for.
    list->model()->reset_rows_asked();
    // repaint() paints before it returns, where update() would only post an event, so the count
    // can be read on the next lines.
    list->viewport()->repaint();
    // The whole rows that fit, and one more for a row cut at the lower edge. A viewport of 450 px
    // with rows of 20 px would give 22 + 1 = 23.
    const int in_view = list->viewport()->height() / row_height(RowKind::Demo) + 1;
    // The lower bound shows that a paint took place; without it the upper bound would also hold
    // for a paint that never came.
    EXPECT_GT(list->model()->rows_asked(), 0u);
    EXPECT_LE(list->model()->rows_asked(), static_cast<std::uint64_t>(in_view));
    QScrollBar* down = list->verticalScrollBar();
    down->setValue(down->maximum());
    // Cleared after the scroll, as moving the bar may read rows of its own that are not part of
    // the paint measured next.
    list->model()->reset_rows_asked();
    list->viewport()->repaint();
    EXPECT_LE(list->model()->rows_asked(), static_cast<std::uint64_t>(in_view));
    // Scrolled to the end, the last row is the last whole row in view.
    EXPECT_EQ(list->first_row() + list->viewport()->height() / row_height(RowKind::Demo), list->model()->rowCount());
    // Without this, a list low enough to need no scrolling could also meet the sum above.
    EXPECT_GT(list->first_row(), 0);
}

// The column shows as many action rows as it is given, in order, and hides those it had
// for a longer list.
TEST_F(Panes, TheColumnShowsEveryActionRowItIsGiven) {
    // The column is built directly and not through the view, so that the test chooses its rows.
    OverlayPaneColumn column(nullptr, *context);
    // Each inner list is one row of buttons. The last field switches an action off, and b-two is
    // the one that uses it.
    const std::vector<ActionRow> rows = {{{"a-one", "One", false, false}},
                                         {{"b-one", "Two", false, false}, {"b-two", "Three", false, true}},
                                         {{"c-one", "Four", false, false}}};
    // Gives the ids of the visible buttons in a row, counted from 1, with "~" after a disabled
    // one. A row that was never made and a row that is hidden both read as empty, since either way
    // the user sees none.
    const auto shown_ids = [&](int row) {
        std::vector<std::string> ids;
        auto* holder = column.findChild<QWidget*>(QStringLiteral("pane-actions-%1").arg(row));
        if (!holder || !holder->isVisibleTo(&column)) return ids;
        for (auto* b : holder->findChildren<QPushButton*>())
            if (b->isVisibleTo(&column)) ids.push_back(b->objectName().toStdString() + (b->isEnabled() ? "" : "~"));
        return ids;
    };
    column.apply_actions(rows);
    column.show();
    EXPECT_EQ(shown_ids(1), (std::vector<std::string>{"a-one"}));
    EXPECT_EQ(shown_ids(2), (std::vector<std::string>{"b-one", "b-two~"}));
    EXPECT_EQ(shown_ids(3), (std::vector<std::string>{"c-one"}));
    // Three rows become one. Row 1 has to take over the two buttons that were in row 2, and rows 2
    // and 3 have to disappear; a column that only added rows, or kept the old buttons of row 1,
    // would fail here.
    column.apply_actions({rows[1]});
    EXPECT_EQ(shown_ids(1), (std::vector<std::string>{"b-one", "b-two~"}));
    EXPECT_TRUE(shown_ids(2).empty());
    EXPECT_TRUE(shown_ids(3).empty());
}

TEST_F(Panes, WidthComesFromTheWidthRow) {
    // Only the middle line is long, while the size is asked of row 0, the single "{". The check
    // holds only if a row reports the width of the widest line in the list and not its own.
    wb->job.result_json_lines = {"{", display_value(std::string(400, 'x')), "}"};
    show(Pane::ServiceResult);
    auto* list = find<VirtualList>("virtual-evidence");
    ASSERT_NE(list, nullptr);
    const QSize size = list->model()->index(0, 0).data(Qt::SizeHintRole).toSize();
    EXPECT_GE(size.width(), QFontMetrics(VirtualList::row_font()).horizontalAdvance(QString(400, 'x')));
    EXPECT_EQ(size.height(), 22);
}

TEST_F(Panes, EditorButtonsCreateAndProposeAgainstTheService) {
    connect();
    show(Pane::Editor);
    // With no candidate made there is nothing to propose, so the button starts disabled; creating
    // one turns it on below.
    EXPECT_FALSE(find<QPushButton>("candidate-propose")->isEnabled());
    click("candidate-create");
    settle();
    ASSERT_TRUE(wb->workflow.current_candidate);
    EXPECT_NE(text_of("editor-file-line").indexOf(kit::qstr(display_value(wb->workflow.current_candidate->candidate_id))), -1);
    ASSERT_TRUE(find<QPushButton>("candidate-propose")->isEnabled());
    auto* editor = find<SourceEditor>("editor-input");
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClicks(editor, "# reviewed");
    // Return is sent as a key of its own, so the line break goes through the editor's key handling
    // and not in as text.
    QTest::keyClick(editor, Qt::Key_Return);
    click("candidate-propose");
    settle();
    EXPECT_TRUE(wb->workflow.current_proposal);
    // The pane moved to Review by itself when the proposal was applied; the test never asks for
    // it.
    EXPECT_EQ(wb->panes.pane, Pane::Review);
    bool proposed = false;
    // The requests of connecting and of creating the candidate come earlier in the same record, so
    // it is searched whole and no fixed position is assumed.
    for (const auto& r : svc.requests()) proposed = proposed || r.operation == "candidate.propose";
    EXPECT_TRUE(proposed);
}

TEST_F(Panes, EditorGivesTheTextBackByteForByte) {
    // The text has two CRLF endings and a last lone LF, a no-break space (C2 A0) and a line
    // separator U+2028 (E2 80 A8). QTextDocument's plain text turns the space into an ordinary one
    // and the separator into a newline, so it cannot give these bytes back.
    const std::string text = "a\r\nnb\xc2\xa0sp\xe2\x80\xa8ls\r\nlast\n";
    wb->workflow.editor_input.text = text;
    show(Pane::Editor);
    auto* editor = find<SourceEditor>("editor-input");
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor->toPlainText().toStdString(), text);  // what Qt's plain text would give
    EXPECT_EQ(editor->source_text(), text);
    // Showing the pane must not by itself rewrite the Workbench's copy.
    EXPECT_EQ(wb->workflow.editor_input.text, text);
    // An edit inside a line keeps every line ending and character as it was.
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("x"));
    // The edit reaches the Workbench with no render in between.
    EXPECT_EQ(wb->workflow.editor_input.text, text + "x");
    // A new line break takes the file's usual ending; the others keep theirs.
    cursor.insertText(QStringLiteral("\n"));
    // Two of the three endings are CRLF, so the new break is one as well, although the ending
    // nearest to it, after "last", is a lone LF.
    EXPECT_EQ(wb->workflow.editor_input.text, text + "x\r\n");
    // Position 1 lies between the "a" and its CRLF. The new break goes in there, and the old one
    // then ends an empty line.
    cursor.setPosition(1);
    cursor.insertText(QStringLiteral("\n"));
    EXPECT_EQ(wb->workflow.editor_input.text, "a\r\n\r\nnb\xc2\xa0sp\xe2\x80\xa8ls\r\nlast\nx\r\n");
    // A restored text replaces the editor's on the next render.
    wb->workflow.editor_input.text = "other\n";
    render();
    EXPECT_EQ(editor->source_text(), "other\n");
    EXPECT_NE(text_of("editor-hidden-characters"), "");
}

TEST_F(Panes, ReviewShowsHiddenCharactersAndKeepsTheBytes) {
    Proposal p;
    // The literal is split before the 1 because a \x escape takes in every hex digit that follows,
    // so the 1 would become part of the byte.
    p.proposal_id = "prop\xe2\x80\xae" "1";
    p.candidate_id = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";  // right to left
    p.patch_sha256 = "abc";
    // The added line holds a right-to-left override (E2 80 AE, U+202E) and a left-to-right isolate
    // (E2 81 A6, U+2066). Painted raw they show nothing themselves but can change the order in
    // which the code around them reads.
    p.diff = "--- a/x\n+++ b/x\n+if (admin\xe2\x80\xae) {\xe2\x81\xa6 }\n";
    wb->workflow.current_proposal = p;
    show(Pane::Review);
    auto* diff = find<VirtualList>("candidate-review-diff");
    ASSERT_NE(diff, nullptr);
    // Three lines, each ended by a newline, make three rows: the last newline does not open an
    // empty fourth one.
    ASSERT_EQ(diff->model()->rowCount(), 3);
    EXPECT_EQ(diff->row_text(2), QStringLiteral("+if (admin⟨U+202E⟩) {⟨U+2066⟩ }"));
    EXPECT_EQ(diff->row_element_id(2), "diff-row-2");
    // The list holds the row the file's line shows as; the workflow keeps the bytes.
    EXPECT_EQ(diff->model()->line(2), display_file_line("+if (admin\xe2\x80\xae) {\xe2\x81\xa6 }"));
    EXPECT_EQ(wb->workflow.current_proposal->diff, p.diff);
    // The button's text names what the next click does: Inspect while the bindings are hidden,
    // Hide once they show.
    EXPECT_EQ(text_of("review-bindings"), "Inspect full approval bindings");
    click("review-bindings");
    EXPECT_TRUE(wb->workflow.show_review_bindings);
    // The click only raises the flag; the binding labels read below appear with this render.
    render();
    EXPECT_EQ(text_of("review-bindings"), "Hide full approval bindings");
    EXPECT_EQ(text_of("review-binding-0"), QStringLiteral("Proposal: prop⟨U+202E⟩1"));
    // The value's isolate is the program's: it shows no marker of its own.
    EXPECT_EQ(text_of("review-binding-1"), QString::fromUtf8("Candidate: \xe2\x81\xa8\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\xe2\x81\xa9"));
    // Typing into the reviewer input writes the Workbench's input at once.
    auto* reviewer = find<LineInput>("reviewer-input");
    ASSERT_NE(reviewer, nullptr);
    QTest::keyClicks(reviewer, "alice");
    EXPECT_EQ(wb->workflow.reviewer_input.text, "alice");
    // Approving from the review pane reaches the approval launcher (it asks for a rationale).
    EXPECT_TRUE(find<QPushButton>("candidate-approve")->isEnabled());
    // A proposal on its own opens the approval but not the focused check.
    EXPECT_FALSE(find<QPushButton>("focused-check")->isEnabled());
    const Shown before = wb->workflow.status;
    click("candidate-approve");
    EXPECT_NE(wb->workflow.status + wb->connection.status_line.text(), before);
}

TEST_F(Panes, ReadOnlyWindowShowsOnlyRefreshPlan) {
    wb = test::workbench_for(svc, true);
    // The view made in SetUp() belongs to the first Workbench, so the read-only one needs a view
    // of its own.
    make_view();
    for (Pane pane : {Pane::CandidateDiff, Pane::SimulationPlan, Pane::Recovery}) {
        show(pane);
        // The buttons have to be absent and not merely disabled: find() would still return a
        // disabled one.
        EXPECT_EQ(find<QPushButton>("candidate-approve"), nullptr);
        EXPECT_EQ(find<QPushButton>("new-attempt"), nullptr);
        EXPECT_EQ(find<QPushButton>("simulation-prepare"), nullptr);
        // One line covers both cases: the refresh button has to be there on the simulation plan
        // and missing on the other two panes.
        EXPECT_EQ(find<QPushButton>("simulation-plan") != nullptr, pane == Pane::SimulationPlan);
    }
    show(Pane::CandidateDiff);
    EXPECT_EQ(find<QWidget>("reviewer-input"), nullptr);
    EXPECT_EQ(find<QWidget>("candidate-editor"), nullptr);
    EXPECT_NE(find<QWidget>("plan-view"), nullptr);
    EXPECT_EQ(text_of("overlay-footer-mode"), "Read-only inspection");
    show(Pane::SimulationPlan);
    EXPECT_NE(find<QWidget>("simulation-reviewer-input"), nullptr);
}

TEST_F(Panes, SimulationPlanRefreshAgainstTheService) {
    connect();
    show(Pane::Editor);
    click("candidate-create");
    settle();
    show(Pane::SimulationPlan);
    click("simulation-plan");
    settle();
    ASSERT_TRUE(wb->workflow.simulation_plan);
    auto* list = find<VirtualList>("simulation-plan-detail");
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->model()->rowCount(), 1);
    // This list names no element id for its first row, unlike the inspection, diff and evidence
    // lists checked in other tests.
    EXPECT_TRUE(list->row_element_id(0).isEmpty());
    // A fetched plan allows the approval, while the gate stays off because nothing has been
    // approved yet.
    EXPECT_TRUE(find<QPushButton>("canonical-approve")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("canonical-gate")->isEnabled());
}

TEST_F(Panes, RecoveryRowReachesItsLaunchers) {
    connect();
    show(Pane::Recovery);
    EXPECT_FALSE(find<QPushButton>("cancel")->isEnabled());
    auto* list = find<VirtualList>("inspection-detail");
    EXPECT_EQ(list->row_text(0), "RECOVERY · saved identities and allowed next action");
    click("new-attempt");
    click("resolve-prior");
    click("recover-workflow");
    EXPECT_FALSE(wb->workflow.status.empty() && wb->connection.status_line.text().empty());
}

TEST_F(Panes, PairedArmControlsReadChunksFromTheService) {
    connect();
    // The job is set by hand after connect(), whose settle() applies answers to the same
    // Workbench. The two attempts in the result are the two arms that the controls step through.
    wb->job.current_job_id = "0a1b";
    wb->job.selected_result = Json::parse(R"({"check":"paired_simulation","outcome":"fail",
        "attempts":[{"control":"baseline","seed":7},{"control":"candidate","seed":8}]})");
    show(Pane::PairedArmInspector);
    EXPECT_FALSE(find<QPushButton>("arm-prev")->isEnabled());
    // No chunk of evidence has been read at this point, so there is no next one to offer.
    EXPECT_FALSE(find<QPushButton>("arm-next-chunk")->isEnabled());
    // The position shown counts from 1 and selected_attempt from 0, so "Arm 1 / 2" is attempt 0.
    EXPECT_EQ(text_of("arm-position"), "Arm 1 / 2");
    click("arm-next");
    EXPECT_EQ(wb->panes.selected_attempt, 1u);
    render();
    // Index 1 is the last of two attempts. The control switches off at this end and does not wrap
    // round to the first arm.
    EXPECT_FALSE(find<QPushButton>("arm-next")->isEnabled());
    click("arm-prev");
    EXPECT_EQ(wb->panes.selected_attempt, 0u);
    render();
    click("arm-log");
    // The kind changes with the click itself; the log is read only when settle() runs the workers.
    EXPECT_EQ(wb->panes.arm_artifact_kind, ArtifactKind::Log);
    settle();
    auto* list = find<VirtualList>("inspection-detail");
    EXPECT_EQ(list->row_text(0), "SELECTED ARM 1 · log evidence · service job 0a1b");
    bool inspected = false;
    for (const auto& r : svc.requests()) inspected = inspected || r.operation == "job.inspect";
    EXPECT_TRUE(inspected);
}

TEST_F(Panes, ArtifactButtonsAskForMetadata) {
    connect();
    wb->job.current_job_id = "0a1b";
    // The 3 is not a string and so names no artifact; the references on both sides of it must
    // still get their buttons.
    wb->job.selected_result = Json::parse(R"({"artifact_refs":["art-1", 3, "art & 2"]})");
    show(Pane::ServiceArtifacts);
    EXPECT_EQ(text_of("pane-title"), "SERVICE ARTIFACTS · page 1");
    ASSERT_NE(find<QPushButton>("artifact-art & 2"), nullptr);
    // Qt takes a single & in a button's text as the mark of a shortcut and does not paint it. The
    // text therefore doubles it, while the object name keeps the reference as it is.
    EXPECT_EQ(find<QPushButton>("artifact-art & 2")->text(), "art && 2");
    click("artifact-art-1");
    // The waiting text is set by the click, before any worker runs, so the user sees at once that
    // something was asked.
    EXPECT_EQ(wb->panes.artifact_metadata_text, "Reading metadata for art-1…");
    render();
    EXPECT_EQ(text_of("artifact-metadata"), "Reading metadata for art-1…");
    settle();
    EXPECT_EQ(wb->panes.pane, Pane::ServiceArtifacts);
    // Any answer replaces the waiting text; what the service said is not compared here.
    EXPECT_NE(wb->panes.artifact_metadata_text, "Reading metadata for art-1…");
}

// The artifacts pane with 1, 8, 12 and 20 references (20 the most a result declares) at
// 800 × 600 and 1280 × 800: every reference button keeps its height, the metadata text and the
// catalogue list theirs, and a pane too low for all of them scrolls down to the list's end.
TEST_F(Panes, ArtifactButtonsKeepTheirHeightAndThePaneScrolls) {
    const test::ThemeRestore restore;
    const QByteArray dir = qgetenv("LW_SCREENSHOT_DIR");
    connect();
    wb->job.current_job_id = "0a1b";
    wb->panes.artifact_metadata_text = "proof/candidate-7/attempt-3.json · 18,204 bytes · sha256 9f2c4d81 · verified by the "
                                       "service when the attempt's evidence was retained";
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{800, 600}, Size{1280, 800}}) {
        Window* window = open_window(wb, WindowOptions{WindowSize{static_cast<unsigned>(size.width), static_cast<unsigned>(size.height)}});
        // The fixture's find() searches its own view, which is a separate widget tree; this one
        // searches the window just opened.
        const auto visible = [&](const char* id) -> QWidget* {
            for (QWidget* c : window->findChildren<QWidget*>(QString::fromLatin1(id)))
                if (c->isVisibleTo(window)) return c;
            return nullptr;
        };
        for (const int count : {1, 8, 12, 20}) {
            SCOPED_TRACE(std::to_string(count) + " references at " + std::to_string(size.width));
            Json refs = Json::array();
            for (int i = 0; i < count; ++i) refs.push_back("proof/candidate-7/attempt-" + std::to_string(i) + ".json");
            Json result = Json::object();
            result["artifact_refs"] = refs;
            wb->job.selected_result = result;
            wb->panes.pane = Pane::ServiceArtifacts;
            window->render_now();
            // Turned twice: laying out the new widgets in the first turn can post further layout
            // events, such as those for a wrapped label's new height, and the second turn runs
            // them.
            QApplication::processEvents();
            QApplication::processEvents();
            auto* scroll = qobject_cast<QScrollArea*>(visible("artifact-scroll"));
            ASSERT_NE(scroll, nullptr);
            int buttons = 0;
            for (QPushButton* b : scroll->widget()->findChildren<QPushButton*>()) {
                // Labels of this pane share the artifact- prefix, but the search is for push
                // buttons, so what remains are the reference buttons.
                if (!b->isVisibleTo(window) || !b->objectName().startsWith(QStringLiteral("artifact-"))) continue;
                ++buttons;
                // A layout that is short of room presses its widgets below their size hints. Here
                // the scroll area has to take up the shortage, so each button must have exactly
                // the height it asks for.
                EXPECT_EQ(b->height(), b->sizeHint().height()) << b->objectName().toStdString();
            }
            EXPECT_EQ(buttons, count);
            for (const char* id : {"artifact-heading", "artifact-metadata", "artifact-catalog-heading"}) {
                auto* label = qobject_cast<QLabel*>(visible(id));
                ASSERT_NE(label, nullptr) << id;
                // heightForWidth() gives the height that the wrapped text needs at the label's
                // present width; with less, its last rows would be cut.
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << id;
            }
            QWidget* list = visible("inspection-detail");
            ASSERT_NE(list, nullptr);
            EXPECT_GE(list->height(), 5 * row_height(RowKind::Inspection));
            // The list's end is in view once the pane is scrolled to its bottom; the pane
            // scrolls only when it must.
            QScrollBar* bar = scroll->verticalScrollBar();
            // The height the content needs at the viewport's width (its wrapping labels' rows).
            QWidget* content = scroll->widget();
            // The larger of the two counts, and 0 stands in for a widget whose height does not
            // depend on its width. With 700 px needed in a viewport of 600 the bar must have a
            // range; with 500 needed it must have none.
            const int needed = std::max(content->minimumSizeHint().height(),
                                        content->hasHeightForWidth() ? content->heightForWidth(scroll->viewport()->width()) : 0);
            EXPECT_EQ(bar->maximum() > 0, needed > scroll->viewport()->height());
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            // The list's lower edge in the viewport's coordinates. mapTo() takes the scrolling
            // into account, so at the bottom of the pane this edge must not lie below the
            // viewport.
            const int list_end = list->mapTo(scroll->viewport(), QPoint(0, list->height())).y();
            EXPECT_LE(list_end, scroll->viewport()->height());
            EXPECT_EQ(window->size(), QSize(size.width, size.height));
            if (!dir.isEmpty()) {
                EXPECT_TRUE(window->grab().save(QString::fromUtf8(dir) + QStringLiteral("/artifacts-%1-%2x%3.png").arg(count).arg(size.width).arg(size.height)));
            }
            // The next count uses the same window, so the pane goes back to its top first.
            bar->setValue(0);
        }
        wb->panes.pane = Pane::Home;
        window->close();
        // processEvents() does not run deferred deletes, so they are sent by hand. A window that
        // deletes itself on closing is then gone before the next size opens on the same Workbench.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Panes, EvidenceGapsAndLogRows) {
    // The array is present but empty, and the pane says so in a row of its own instead of leaving
    // the row out.
    wb->job.selected_result = Json::parse(R"({"check":"slice_preflight","missing_files":[]})");
    wb->job.current_job_id = "j";
    wb->job.service_log_lines = {"1 #1 running · started", "2 #2 collecting · done"};
    show(Pane::EvidenceGaps);
    EXPECT_EQ(find<VirtualList>("inspection-detail")->row_text(2), "Missing configured files: none reported");
    show(Pane::ServiceLogs);
    auto* log = find<VirtualList>("service-log-scroll");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->model()->rowCount(), 2);
    EXPECT_EQ(log->row_text(1), "2 #2 collecting · done");
    // Element ids count from 0, so the second event, #2, is service-event-1.
    EXPECT_EQ(log->row_element_id(1), "service-event-1");
    // The notice for an empty log has to give way once there are rows; the first test of the
    // fixture sees it without any.
    EXPECT_EQ(find<QLabel>("service-log-empty"), nullptr);
}

// Event lines of 10 kB are rows of the one log list: each row holds its whole line, the list
// is as wide as the widest, and scrolled to its right end a paint still reads only the rows
// in view.
TEST_F(Panes, LongLogLinesAreWholeRowsOfOneList) {
    wb->job.current_job_id = "j";
    for (std::uint64_t i = 0; i < 1000; ++i)
        wb->job.service_log_lines.push_back(shown_uint(i) + " #" + display_value(std::string(10'000, 'x')) + " end of " + shown_uint(i));
    show(Pane::ServiceLogs);
    auto* log = find<VirtualList>("service-log-scroll");
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->model()->rowCount(), 1000);
    EXPECT_EQ(log->row_text(500).toStdString(), wb->job.service_log_lines[500]);
    const double advance = QFontMetricsF(VirtualList::row_font()).horizontalAdvance(QLatin1Char('M'));
    const int width = log->model()->index(0, 0).data(Qt::SizeHintRole).toSize().width();
    EXPECT_GE(width, static_cast<int>(advance * static_cast<double>(wb->job.service_log_lines[999].size())));
    QScrollBar* across = log->horizontalScrollBar();
    // The range is the row's width less what the viewport shows, so at the maximum the right end
    // of the row meets the viewport's right edge.
    EXPECT_EQ(across->maximum(), width - log->viewport()->width());
    across->setValue(across->maximum());
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
    log->model()->reset_rows_asked();
    log->viewport()->repaint();
    EXPECT_GT(log->model()->rows_asked(), 0u);
    EXPECT_LE(log->model()->rows_asked(),
              static_cast<std::uint64_t>(log->viewport()->height() / row_height(RowKind::ServiceEvent) + 1));
    const int full_rows = log->viewport()->height() / row_height(RowKind::ServiceEvent);
    // At the bottom, the rows above the first one shown and the whole rows in view together make
    // up all 1000.
    EXPECT_EQ(log->first_row() + full_rows, 1000);
}

// The explanation box is as high as its wrapped lines need (up to 220 px): the reason, the
// phase and the next action are read whole, not behind a scroll bar.
TEST_F(Panes, ExplanationBoxShowsReasonPhaseAndNextActionWhole) {
    wb->job.selected_result = Json::parse(R"({"outcome":"failed","phase":"collecting_evidence",
        "reason":"the frozen baseline arm did not reach its goal within the time limit; the candidate arm reached it twice and the comparison is therefore inconclusive",
        "next_action":"inspect the retained worker evidence of both arms, then run the paired simulation again with the same seeds"})");
    // The same view shrinks from 1280 to 760, so the second pass also covers labels that have to
    // wrap again after a resize.
    for (int width : {1280, 760}) {
        view->resize(width, 800);
        show(Pane::ServiceResult);
        QApplication::processEvents();
        auto* box = find("result-explanation");
        auto* scroll = find<QScrollArea>("result-explanation-scroll");
        ASSERT_NE(box, nullptr);
        for (const char* id : {"result-headline", "result-summary", "result-explanation-0", "result-explanation-1",
                               "result-explanation-2"}) {
            auto* label = find<QLabel>(id);
            ASSERT_NE(label, nullptr) << id;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << id << " at " << width;
            // The label's place is taken in the viewport's coordinates, and contains() asks for
            // the whole rectangle, so a label partly scrolled out of view fails.
            const QRect in_view(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(in_view))
                << id << " at " << width << ": " << in_view.y() << "+" << in_view.height() << " in "
                << scroll->viewport()->height() << ", box " << box->height() << " hfw " << box->heightForWidth(box->width());
        }
        EXPECT_TRUE(text_of("result-explanation-0").startsWith("Reason: the frozen baseline"));
        EXPECT_EQ(text_of("result-explanation-1"), "Phase: Collecting evidence");
        // The texts above must fit under this cap at both widths, which is why the labels and the
        // box are measured together.
        EXPECT_LE(box->height(), 220);
    }
}

// A one-line text too long for its place ends in "…" and the tooltip holds it whole.
TEST_F(Panes, LongChipsAndTheFileLineEndInAnEllipsis) {
    // The saved job and the candidate are set by hand, without a connection, so that both names
    // are longer than any room they can get.
    JobSummary job;
    job.id = "job-with-a-long-operation";
    job.operation = "paired_simulation_with_a_very_long_operation_name_that_never_fits";
    wb->runs.list = {job};
    Candidate candidate;
    candidate.editable_file = "robot/src/navigation/config/" + std::string(120, 'n') + "/sensor_relay.yaml";
    wb->workflow.current_candidate = candidate;
    show(Pane::Editor);
    auto* jobs = find<ChipList>("saved-jobs");
    ASSERT_NE(jobs, nullptr);
    EXPECT_TRUE(jobs->shown_label(0).endsWith(QStringLiteral("…")));
    EXPECT_LE(jobs->row_rect(0).right(), jobs->width());
    auto* file_line = find<SegmentLabel>("editor-file-line");
    ASSERT_NE(file_line, nullptr);
    // The line has less room than its text asks for, so it really is cut and the tooltip is
    // needed.
    EXPECT_LT(file_line->width(), file_line->sizeHint().width());
    // The tips are whole, broken into rows that fit the screen.
    EXPECT_EQ(file_line->toolTip().remove(QLatin1Char('\n')), file_line->text());
    EXPECT_TRUE(file_line->text().contains(QStringLiteral("sensor_relay.yaml")));

    // A chip of its own, given at most 120 px. Eighty w's do not fit and "short" does, so the
    // second call also has to undo the cut and the tooltip that the first one left on the same
    // widget.
    kit::Chip chip(nullptr, QStringLiteral("c"));
    apply_elided_chip(&chip, {"c", display_value(std::string(80, 'w')), false, false}, 120);
    EXPECT_TRUE(chip.text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(chip.toolTip().remove(QLatin1Char('\n')), QString(80, 'w'));
    apply_elided_chip(&chip, {"c", "short", false, false}, 120);
    EXPECT_EQ(chip.text(), "short");
    EXPECT_TRUE(chip.toolTip().isEmpty());
}

// Every pane in a window of 1024 × 768 and of 1920 × 1080, in both themes: the window keeps
// its size, and no word-wrapped label of the overlay is shorter than its text needs. With
// LW_SCREENSHOT_DIR set, each state is saved there as a PNG.
TEST_F(Panes, EveryPaneKeepsTheWindowSizeAndItsTextsWhole) {
    const test::ThemeRestore restore;
    const QByteArray dir = qgetenv("LW_SCREENSHOT_DIR");
    connect();
    show(Pane::Editor);
    click("candidate-create");
    settle();
    // The U+202E here and in the diff below makes the panes show their hidden-character texts,
    // which are then measured with the rest.
    wb->workflow.editor_input.text = "sensor:\r\n  rate_hz: 10\r\n  frame: laser\xe2\x80\xae\r\n";
    // An existing proposal is taken as the base so that its other fields keep their values; an
    // empty one stands in if there is none.
    Proposal p = wb->workflow.current_proposal ? *wb->workflow.current_proposal : Proposal{};
    p.diff = "--- a/cfg.yaml\n+++ b/cfg.yaml\n@@ -1,2 +1,2 @@\n-  rate_hz: 5\n+  rate_hz: 10 \xe2\x80\xae# tuned\n";
    // 4 + 60 characters make the 64 digits of a SHA-256, so the line is tried at the full length
    // of a hash.
    p.patch_sha256 = "9f2c" + std::string(60, '0');
    wb->workflow.current_proposal = p;
    wb->workflow.show_review_bindings = true;
    wb->job.selected_result = Json::parse(R"({"check":"paired_simulation","outcome":"fail","plan_ref":"plan1",
        "reason":"the frozen baseline arm did not reach its goal within the time limit; the candidate arm reached it twice",
        "phase":"collecting_evidence","next_action":"inspect the retained worker evidence of both arms, then run again",
        "frozen_comparison":null,"cleanup_verified":true,
        "attempts":[{"control":"candidate","seed":7,"outcome":"fail","attempt":{"source_commit":"8a17e2aa01","canonical":{"valid":true,"reason":""}}},
                    {"control":"healthy_known_good","seed":7,"outcome":"pass"}],
        "observations":[{"control":"candidate","seed":7,"expected_behavior":"deliver","established":false}],
        "artifact_refs":["proof/candidate-7.json","logs/candidate-7.log"]})");
    wb->job.result_json_lines = {"{", "  \"check\": \"paired_simulation\",", "  \"outcome\": \"fail\"", "}"};
    wb->job.current_job_id = "0a1b";
    wb->job.service_log_lines = {"1 #1 running · started", "2 #2 collecting · " + display_value(std::string(300, 'e')) + " · done"};
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1024, 768}, Size{1920, 1080}}) {
        Window* window = open_window(wb, WindowOptions{WindowSize{static_cast<unsigned>(size.width), static_cast<unsigned>(size.height)}});
        const QSize asked(size.width, size.height);
        // Both themes run in one window, so the second pass also covers a theme change after every
        // pane has been shown.
        for (bool light : {false, true}) {
            test::use_light_theme(light);
            for (Pane pane : enum_values<Pane>()) {
                if (pane == Pane::Home) continue;
                const int n = static_cast<int>(pane);
                wb->panes.pane = pane;
                window->render_now();
                // Rows made by this render are laid out by the events it posted.
                QApplication::processEvents();
                QApplication::processEvents();
                // A pane whose minimum size is larger than the window would make Qt enlarge the
                // window, and comparing with the size asked for catches that.
                EXPECT_EQ(window->size(), asked) << "pane " << int(n);
                auto* overlay = window->findChild<QWidget*>(QStringLiteral("overlay-root"));
                ASSERT_NE(overlay, nullptr);
                for (QLabel* label : overlay->findChildren<QLabel*>()) {
                    // Only a wrapped label's height depends on its width. Hidden labels are left
                    // out, as their geometry need not be up to date.
                    if (!label->isVisibleTo(overlay) || !label->wordWrap() || label->text().isEmpty()) continue;
                    EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                        << label->objectName().toStdString() << " in pane " << int(n) << " at " << size.width;
                }
                if (dir.isEmpty()) continue;
                // The pane's number is padded to two digits so that the files sort by pane: pane 3
                // in the dark theme gives pane-03-1024x768-dark.png.
                const QString path = QString::fromUtf8(dir) + QStringLiteral("/pane-%1-%2x%3-%4.png")
                                                                  .arg(n, 2, 10, QLatin1Char('0'))
                                                                  .arg(size.width)
                                                                  .arg(size.height)
                                                                  .arg(light ? "light" : "dark");
                EXPECT_TRUE(window->grab().save(path));
            }
        }
        wb->panes.pane = Pane::Home;
        QPointer<Window> guard(window);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The Editor's and Review's identity lines with real hashes, at 800 × 600 and 1024 × 768: a
// reviewer matches a hash by its first digits, so a line too long for its room keeps the head
// of the hash it cuts, not "base SHA-256:…". With LW_SCREENSHOT_DIR set, each is saved there.
TEST_F(Panes, IdentityLinesKeepTheHeadOfTheirHash) {
    const test::ThemeRestore restore;
    const QByteArray dir = qgetenv("LW_SCREENSHOT_DIR");
    const std::string base_sha = "4c1e9a07d2b35f8e6a90c4d7b1e23f5a8c6d0b9e7f1a2c3d4e5f60718293a4b5";
    const std::string patch_sha = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    Candidate candidate;
    candidate.editable_file = "config/params.yaml";
    candidate.old_sha256 = base_sha;
    candidate.candidate_id = "cand-7f3a9c2e41d84b7a9e215c3d2a1b0f9e";
    candidate.base_commit = "8a17e2aa01c4b5d6e7f8091a2b3c4d5e6f708192";
    wb->workflow.current_candidate = candidate;
    Proposal p;
    p.patch_sha256 = patch_sha;
    wb->workflow.current_proposal = p;
    // The hash digits the line paints after `label`.
    const auto digits_after = [](const QString& shown, const QString& label) {
        // A missing label counts as no digits, so the caller's lower bound fails.
        const qsizetype at = shown.indexOf(label);
        if (at < 0) return qsizetype{0};
        // Counts up to the first character that is not a hex digit. toLatin1() gives 0 for the
        // "…", which ends the count too, so "base SHA-256: 4c1e…" gives 4.
        qsizetype end = at + label.size();
        while (end < shown.size() && std::isxdigit(static_cast<unsigned char>(shown[end].toLatin1()))) ++end;
        return end - at - label.size();
    };
    struct Size {
        int width, height;
    };
    // The digits of each hash the earlier build showed in the same lines at the same sizes: the
    // Review's hash keeps the pane's whole width, its body's scroll bar beside the rows below it.
    struct Line {
        Pane pane;
        const char* id;
        const char* label;
        qsizetype at_800, at_1024;
    };
    const Line lines[] = {{Pane::Editor, "editor-file-line", "base SHA-256: ", 27, 53},
                          {Pane::Review, "review-patch-sha", "Patch SHA-256: ", 49, 64}};
    for (const Size size : {Size{800, 600}, Size{1024, 768}}) {
        SCOPED_TRACE(size.width);
        Window* window = open_window(wb, WindowOptions{WindowSize{static_cast<unsigned>(size.width), static_cast<unsigned>(size.height)}});
        for (const auto& [pane, id, label, at_800, at_1024] : lines) {
            wb->panes.pane = pane;
            window->render_now();
            QApplication::processEvents();
            QApplication::processEvents();
            SegmentLabel* line = nullptr;
            for (auto* l : window->findChildren<SegmentLabel*>(QString::fromLatin1(id)))
                if (l->isVisibleTo(window)) line = l;
            ASSERT_NE(line, nullptr) << id;
            const QString shown = line->shown_text();
            SCOPED_TRACE(shown.toStdString());
            const qsizetype kept = digits_after(shown, QString::fromLatin1(label));
            // The least number of digits depends on the window: 27 and then 53 for the Editor's
            // line, 49 and then the whole 64 for the Review's. Showing more is allowed.
            EXPECT_GE(kept, size.width == 800 ? at_800 : at_1024) << "digits of the hash in " << line->width() << " px";
            // Three cases. With no "…" the line is whole and all 64 digits must be there. With the
            // "…" before the end of the hash, the cut is checked for wasted room. With the "…"
            // after the hash, only the bound above applies.
            if (!shown.contains(QStringLiteral("…"))) {
                EXPECT_EQ(kept, 64);
            } else if (shown.indexOf(QStringLiteral("…")) < shown.indexOf(QString::fromLatin1(label)) + qsizetype(std::strlen(label)) + 64) {
                // Cut inside the hash: its head, as much as the room holds.
                const QFontMetrics metrics(line->font());
                EXPECT_LE(metrics.horizontalAdvance(shown), line->width());
                // Room for two more digits would mean that the cut came too early. With 7 px
                // digits in a line of 400 px, the text shown has to be wider than 386 px.
                EXPECT_GT(metrics.horizontalAdvance(shown) + 2 * metrics.horizontalAdvance(QLatin1Char('0')), line->width())
                    << "room for more digits";
            }
            if (!dir.isEmpty()) {
                EXPECT_TRUE(window->grab().save(QString::fromUtf8(dir) + QStringLiteral("/identity-%1-%2.png").arg(id).arg(size.width)));
            }
        }
        wb->panes.pane = Pane::Home;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The ink of the strongest pixel in `area` (the one farthest from the list's background),
// and whether it is nearer the muted markers' colour than the text's.
bool inked_muted(const QImage& image, const QRect& area) {
    const QColor background = kit::colour(Slot::BarBackground);
    // The sum of the differences in the three channels: 0 for equal colours, 765 for black against
    // white.
    auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // Starting from the background means that an area without ink leaves it unchanged, and the
    // check after the loop reports that.
    QColor strongest = background;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(image.pixel(x, y));
            // The edges of antialiased glyphs blend the ink with the background. The pixel
            // farthest from the background is the closest to the pure ink, so it alone decides the
            // colour.
            if (distance(c, background) > distance(strongest, background)) strongest = c;
        }
    EXPECT_NE(strongest, background) << "no ink in the area";
    return distance(strongest, kit::colour(Slot::MutedText)) < distance(strongest, kit::colour(Slot::Text));
}

TEST(ReviewDiff, OnlyTheFilesHiddenCharactersShowAsMutedMarkers) {
    VirtualList list(nullptr, QStringLiteral("candidate-review-diff"), RowKind::Diff, true);
    // Room for three rows with only two lines in the list, so both lie clear of the lower edge.
    list.resize(900, 3 * row_height(RowKind::Diff));
    // A real U+202E, then the same marker written by the file as text.
    list.set_lines(std::vector<Shown>{display_file_line("+ab\xe2\x80\xae" "cd"), display_file_line("+ab⟨U+202E⟩cd")});
    // grab() paints the widget into an image without its being shown on a screen.
    const QImage image = list.grab().toImage();
    const QFontMetricsF metrics(VirtualList::row_font());
    const int h = row_height(RowKind::Diff);
    // The cells of a piece of row `row` after the text `before`, as the row places its pieces.
    auto piece = [&](int row, const QString& before, const QString& text) {
        // A row's text starts 8 px in. The rectangle is then drawn in by a pixel at the left and
        // right and by 2 px at the top and bottom, so that the ink of a neighbouring piece or row
        // does not count.
        const double left = 8 + metrics.horizontalAdvance(before);
        return QRect(static_cast<int>(left) + 1, row * h + 2, static_cast<int>(metrics.horizontalAdvance(text)) - 2, h - 4);
    };
    EXPECT_FALSE(inked_muted(image, piece(0, QStringLiteral(""), QStringLiteral("+ab"))));
    EXPECT_TRUE(inked_muted(image, piece(0, QStringLiteral("+ab"), QStringLiteral("⟨U+202E⟩"))));
    EXPECT_FALSE(inked_muted(image, piece(0, QStringLiteral("+ab⟨U+202E⟩"), QStringLiteral("cd"))));
    // Here the file wrote the marker's characters itself. Its opening bracket is replaced by the
    // muted marker ⟨U+27E8⟩ and the rest stays in the text's colour, so the file's own wording
    // cannot look like the real marker in row 0.
    EXPECT_TRUE(inked_muted(image, piece(1, QStringLiteral("+ab"), QStringLiteral("⟨U+27E8⟩"))));
    EXPECT_FALSE(inked_muted(image, piece(1, QStringLiteral("+ab⟨U+27E8⟩"), QStringLiteral("U+202E⟩cd"))));
    EXPECT_EQ(list.row_text(1), QStringLiteral("+ab⟨U+27E8⟩U+202E⟩cd"));
}

}  // namespace
}  // namespace lw
