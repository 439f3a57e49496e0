/*
 * Fills parts of a Workbench, passes them to the pane model functions and compares the returned
 * text word for word, so a changed label or separator fails here. Row lists are reduced to plain
 * strings with test::texts before the compare. The hidden character tests also call the text
 * functions directly: a raw line goes in, a row with markers comes out, and pieces_of splits that
 * row again to check which parts are markers. Tests share no state, since each one builds its own
 * Workbench or input.
 */
#include <gtest/gtest.h>

#include "shown_texts.hpp"

#include "views/model/overlay/panes/review_panes.hpp"
#include "views/model/overlay/panes/artifacts.hpp"
#include "views/model/overlay/panes/service_logs.hpp"
#include "views/model/overlay/panes/service_result.hpp"
#include "views/model/overlay/panes/simulation_plan.hpp"
#include "views/model/overlay/status_lines.hpp"
#include "core/visible_text.hpp"

namespace lw {
namespace {

// A shown row as the review diff paints it: plain pieces and muted markers.
std::vector<TextSegment> pieces_of(const Shown& row) {
    std::vector<TextSegment> out;
    // The walk sees just the finished text of the row, so markers are recognised by how they read
    // and not by any record of where they were inserted. The callback receives views, and each
    // piece is copied into its own string before it is stored.
    walk_marker_pieces(row.str(), [&](std::string_view piece, bool marker) { out.push_back({std::string(piece), marker}); });
    return out;
}

// The first check runs on an untouched job and expects the hint to select one. The second sets a
// job id together with two log lines and expects the text about the event stream, which also tells
// the user that worker log files are not part of it.
TEST(ServiceLogs, DescriptionFollowsTheCurrentJob) {
    Workbench wb;
    EXPECT_EQ(service_log_description(wb.job),
              "No service job selected. Select a saved job or run a task; service logs are unavailable.");
    wb.job.current_job_id = "j";
    wb.job.service_log_lines = {"a", "b"};
    EXPECT_EQ(service_log_description(wb.job),
              "Events from the selected service job. Worker log files are not supplied by this stream; inspect "
              "declared artifacts separately.");
}

TEST(Artifacts, ReferencesFromTheResult) {
    struct Case {
        const char* result;
        std::size_t count;
    };
    // Twenty references is the largest list accepted. The pair of lists sits on both sides of that
    // bound: 20 entries all come back, while 21 give an empty result and not the first 20.
    Json twenty = Json::array();
    for (int i = 0; i < 20; ++i) twenty.push_back("ref-" + std::to_string(i));
    Json twenty_one = twenty;
    twenty_one.push_back("ref-20");
    EXPECT_EQ(artifact_references(Json{{"artifact_refs", twenty}}).size(), 20u);
    EXPECT_TRUE(artifact_references(Json{{"artifact_refs", twenty_one}}).empty());
    // Entries that are not strings are dropped one by one without rejecting the list: the number
    // and the object go, and "only" remains.
    EXPECT_EQ(artifact_references(Json::parse(R"({"artifact_refs":[1,{"a":1},"only"]})")),
              (std::vector<std::string>{"only"}));
    // A string where the array belongs, a missing key and a missing result all end in an empty
    // list, so callers get no error to handle.
    EXPECT_TRUE(artifact_references(Json::parse(R"({"artifact_refs":"x"})")).empty());
    EXPECT_TRUE(artifact_references(Json::parse(R"({})")).empty());
    EXPECT_TRUE(artifact_references(std::nullopt).empty());
}

TEST(Artifacts, EmptyCatalogGivesOneLine) {
    Workbench wb;
    auto m = artifacts_model(wb.connection, wb.job, wb.panes);
    // With nothing reported the pane still has one row to draw, a placeholder saying so.
    EXPECT_EQ(test::texts(m.lines), (std::vector<std::string>{"Service artifacts unreported"}));
    EXPECT_EQ(m.metadata_text, "Select a current-job artifact reference to inspect service metadata");
    EXPECT_EQ(m.heading, "Current-job artifact references (service result)");
    EXPECT_EQ(m.catalog_heading, "Context evidence catalog · first 20 references");
    // A single real entry takes the place of the placeholder; the two do not appear together.
    wb.connection.evidence_lines = {"e1"};
    EXPECT_EQ(test::texts(artifacts_model(wb.connection, wb.job, wb.panes).lines), (std::vector<std::string>{"e1"}));
}

// Gives the hash and id fields values that differ from one another, so a binding line that reads
// the wrong field fails the compare. The diff is the one part the tests vary.
Proposal proposal(std::string diff) {
    Proposal p;
    p.proposal_id = "p1";
    p.candidate_id = "c1";
    p.patch_sha256 = "ps";
    p.diff = std::move(diff);
    p.old_sha256 = "o";
    p.new_sha256 = "n";
    p.source_hash = "s";
    p.environment_hash = "e";
    p.judge_hash = "j";
    p.plan_hash = "pl";
    return p;
}

TEST(Review, DiffLines) {
    struct Case {
        std::string diff;
        std::vector<std::string> lines;
    };
    // Lines end at a line feed, and one carriage return directly before it is dropped. In
    // "x\r\r\n" the second return goes and the first stays, giving "x\r"; in "a\rb\n" the return
    // is inside the line and is kept. A final line feed closes the last line and adds no empty
    // one, so "\n\n" gives two empty lines and "a\nb" still gives both of its lines.
    const Case cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"\n\n", {"", ""}},
        {"a\rb\n", {"a\rb"}},
        {"x\r\r\n", {"x\r"}},
    };
    for (const auto& c : cases) EXPECT_EQ(proposal_diff_lines(proposal(c.diff)), c.lines);
    EXPECT_TRUE(proposal_diff_lines(std::nullopt).empty());
}

TEST(Review, BodyWithAndWithoutProposal) {
    Workbench wb;
    // Starting state: no proposal, bindings closed. The inputs are shown even though there is
    // nothing to approve yet, because they do not depend on a proposal here.
    auto m = review_pane_model(wb.connection, wb.job, wb.workflow);
    EXPECT_EQ(m.heading, "No current proposal diff available");
    EXPECT_EQ(m.patch_line, "Patch SHA-256: unavailable");
    EXPECT_EQ(m.bindings_chip, (home::Chip{"review-bindings", "Inspect full approval bindings", false, false}));
    EXPECT_TRUE(m.show_inputs);
    EXPECT_FALSE(m.focused_explanation);

    wb.workflow.show_review_bindings = true;
    m = review_pane_model(wb.connection, wb.job, wb.workflow);
    EXPECT_TRUE(m.bindings_open);
    // The open flag and the content are separate: the bindings can be open with no proposal, and
    // then there are no lines to show. The chip still turns to its "Hide" text with its first flag
    // true.
    EXPECT_TRUE(m.binding_lines.empty());
    EXPECT_EQ(m.bindings_chip, (home::Chip{"review-bindings", "Hide full approval bindings", true, false}));

    // An empty diff still shows the proposal's hash and bindings.
    wb.workflow.current_proposal = proposal("");
    m = review_pane_model(wb.connection, wb.job, wb.workflow);
    EXPECT_EQ(m.heading, "No current proposal diff available");
    EXPECT_EQ(m.patch_line, "Patch SHA-256: ps");
    EXPECT_EQ(test::texts(m.binding_lines),
              (std::vector<std::string>{"Proposal: p1", "Candidate: c1", "Old SHA-256: o", "New SHA-256: n", "Source: s",
                                        "Environment: e", "Judge: j", "Plan: pl"}));
    // The heading follows the diff text and not the presence of a proposal: the empty diff above
    // kept the "No current proposal" heading, and these two lines change it.
    wb.workflow.current_proposal = proposal("-a\n+b\n");
    // A read-only connection hides the inputs, while the diff and the note stay visible.
    wb.connection.read_only = true;
    m = review_pane_model(wb.connection, wb.job, wb.workflow);
    EXPECT_EQ(m.heading, "Exact proposed patch · scroll vertically and horizontally to inspect every line");
    EXPECT_EQ(m.diff_lines, (std::vector<std::string>{"-a", "+b"}));
    EXPECT_FALSE(m.show_inputs);
    EXPECT_EQ(m.note,
              "Approve is an explicit one-use grant for the exact displayed patch. Canonical and paired runs await a "
              "trusted frozen plan.");
}

TEST(Review, FocusedSubmissionExplanationOnlyForExactPhases) {
    // Refused and AcknowledgmentUnresolved bring up the explanation. Unresolved is listed because
    // its name is close to the second of these, yet it must not show one.
    const std::pair<JobPhase, bool> cases[] = {{JobPhase::Refused, true},
                                               {JobPhase::AcknowledgmentUnresolved, true},
                                               {JobPhase::Unresolved, false},
                                               {JobPhase::Blocked, false},
                                               {JobPhase::None, false}};
    for (const auto& [phase, shown] : cases) {
        Workbench wb;
        wb.job.phase = phase;
        // A text of 300 characters shows that the explanation carries the whole status and is not
        // cut to a row's width.
        wb.workflow.status.say(display_value(std::string(300, 'w')));
        const auto m = review_pane_model(wb.connection, wb.job, wb.workflow);
        EXPECT_EQ(m.focused_explanation.has_value(), shown) << job_phase_text(phase);
        if (shown) {
            EXPECT_EQ(*m.focused_explanation, std::string(300, 'w'));
        }
    }
}

TEST(Editor, FileLine) {
    Workbench wb;
    // Each part of the line has its own fallback word when no candidate is set: unopened for the
    // file, none for the candidate, unavailable for the two base values.
    EXPECT_EQ(editor_pane_model(wb.workflow).file_line,
              "File: unopened · base SHA-256: unavailable · candidate: none · base commit: unavailable");
    Candidate c;
    c.editable_file = "src/a.py";
    c.old_sha256 = "old";
    c.candidate_id = "cand";
    c.base_commit = "base";
    wb.workflow.current_candidate = c;
    EXPECT_EQ(editor_pane_model(wb.workflow).file_line, "File: src/a.py · base SHA-256: old · candidate: cand · base commit: base");
    // The editor text is still empty here, so there is no notice, even with a candidate open.
    EXPECT_FALSE(editor_pane_model(wb.workflow).hidden_notice);
    wb.workflow.editor_input.text = "a\r\nb\xe2\x80\xae" "c\n";
    EXPECT_EQ(editor_pane_model(wb.workflow).hidden_notice, "Hidden characters in this text: U+202E (line 2)");
}

TEST(VisibleText, HiddenCharactersBecomeMarkers) {
    struct Case {
        std::string line;
        std::string shown;
        std::size_t markers;
    };
    // Direction controls, zero width characters, control characters and tag characters become a
    // marker with the code point in at least four hex digits. A byte that is not valid UTF-8, such
    // as ff, is shown as a raw byte value with 0x. Tabs, accented letters, arrows and the no-break
    // space pass unchanged, and an empty line stays empty.
    const Case cases[] = {
        {"plain ascii", "plain ascii", 0},
        {"tab\tkept", "tab\tkept", 0},
        {"é → ü, nbsp\xc2\xa0ok", "é → ü, nbsp\xc2\xa0ok", 0},
        {"if (a\xe2\x80\xae) {", "if (a⟨U+202E⟩) {", 1},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "⟨U+202A⟩⟨U+202B⟩⟨U+202C⟩⟨U+202D⟩", 4},
        {"x\xe2\x81\xa6y\xe2\x81\xa7z\xe2\x81\xa8w\xe2\x81\xa9", "x⟨U+2066⟩y⟨U+2067⟩z⟨U+2068⟩w⟨U+2069⟩", 4},
        {"zero\xe2\x80\x8bwidth", "zero⟨U+200B⟩width", 1},
        {"mark\xe2\x80\x8f", "mark⟨U+200F⟩", 1},
        {"bom\xef\xbb\xbf", "bom⟨U+FEFF⟩", 1},
        {"cr\rbell\x07", "cr⟨U+000D⟩bell⟨U+0007⟩", 2},
        {"del\x7f", "del⟨U+007F⟩", 1},
        {"c1\xc2\x85", "c1⟨U+0085⟩", 1},
        {"ls\xe2\x80\xa8", "ls⟨U+2028⟩", 1},
        {"tag\xf3\xa0\x80\x81", "tag⟨U+E0001⟩", 1},
        {"bad\xff", "bad⟨0xFF⟩", 1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visible_text(c.line), c.shown) << c.line;
        std::size_t markers = 0;
        // Counting the segments flagged as markers catches a case where the joined text is right
        // but neighbouring markers were merged: the four direction controls in a row must give
        // four segments.
        for (const auto& s : visible_segments(c.line)) markers += s.marker ? 1 : 0;
        EXPECT_EQ(markers, c.markers) << c.line;
        // A diff row shows the same text, and its muted pieces are the same markers.
        const Shown row = display_file_line(c.line);
        EXPECT_EQ(row, c.shown) << c.line;
        EXPECT_EQ(pieces_of(row), visible_segments(c.line)) << c.line;
    }
    // The literal is split because "b" would otherwise be read as part of the hex escape.
    const auto segments = visible_segments("a\xe2\x80\xae" "b");
    EXPECT_EQ(segments, (std::vector<TextSegment>{{"a", false}, {"⟨U+202E⟩", true}, {"b", false}}));
}

TEST(VisibleText, AFileCannotWriteTextThatReadsAsAMarker) {
    // The file writes "⟨U+202E⟩" as text beside a real U+202E: only the real one reads as a
    // marker, and the file's own bracket shows as its marker, so the two never look alike.
    const std::string line = "s = \"⟨U+202E⟩\"; // \xe2\x80\xae";
    // pieces_of finds markers from the row's text alone, so an opening bracket in the file has to
    // be replaced, or the file's own words would be taken for a marker. The closing bracket can
    // stay, since without an opening one it starts nothing.
    const Shown row = display_file_line(line);
    EXPECT_EQ(row, "s = \"⟨U+27E8⟩U+202E⟩\"; // ⟨U+202E⟩");
    EXPECT_EQ(pieces_of(row), (std::vector<TextSegment>{{"s = \"", false}, {"⟨U+27E8⟩", true},
                                                        {"U+202E⟩\"; // ", false}, {"⟨U+202E⟩", true}}));
    // Right-to-left text and marks are left to the widgets' check, as the rows were before.
    const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
    // Hebrew letters are not hidden characters, so a row with them comes out unchanged, including
    // its leading plus sign.
    EXPECT_EQ(display_file_line("+" + hebrew + " 1"), "+" + hebrew + " 1");
    EXPECT_EQ(display_file_line("⟨"), "⟨U+27E8⟩");
}

TEST(VisibleText, ReviewModelKeepsTheProposedBytes) {
    // The model holds the diff lines as sent; only the rows draw markers.
    Workbench wb;
    wb.workflow.current_proposal = proposal("+x = 1 \xe2\x80\xae// comment\n");
    // The expected text still has the three raw bytes of U+202E and the plus sign. A marker in
    // this place would mean that the model no longer holds the exact patch.
    EXPECT_EQ(review_pane_model(wb.connection, wb.job, wb.workflow).diff_lines[0], "+x = 1 \xe2\x80\xae// comment");
}

TEST(VisibleText, EditorNoticeCountsLinesAndLimits) {
    EXPECT_FALSE(hidden_character_notice("a\r\nb\r\n"));
    EXPECT_EQ(hidden_character_notice("a\rb"), "Hidden characters in this text: U+000D (line 1)");
    std::string many;
    for (int i = 0; i < 10; ++i) many += "\xe2\x80\x8b\n";
    // With a limit of 2, the first two of ten finds are named with their lines and the rest are
    // counted: 10 - 2 = 8 more.
    EXPECT_EQ(hidden_character_notice(many, 2),
              "Hidden characters in this text: U+200B (line 1), U+200B (line 2) and 8 more");
}

TEST(ServiceResult, ExplanationLines) {
    struct Case {
        const char* result;
        std::vector<std::string> lines;
    };
    // A string in worker_reason wins over reason, and a value of another type is passed over, so
    // the 3 falls back to "r". With neither, the listed failing outcomes get the fixed sentence;
    // the compare is by exact letter case, so "Failed" gets none. A phase has its underscores
    // turned to spaces and its first letter raised, an empty one reads Unreported, and a number
    // gives no line. The next action is shown as sent, with its underscore. A result that is not
    // an object gives no lines.
    const Case cases[] = {
        {R"({"worker_reason":"w","reason":"r"})", {"Reason: w"}},
        {R"({"worker_reason":3,"reason":"r"})", {"Reason: r"}},
        {R"({"outcome":"failed"})", {"Reason: not reported by this service result; inspect retained worker evidence."}},
        {R"({"outcome":"inconclusive"})",
         {"Reason: not reported by this service result; inspect retained worker evidence."}},
        {R"({"outcome":"fail"})", {"Reason: not reported by this service result; inspect retained worker evidence."}},
        {R"({"outcome":"blocked"})", {"Reason: not reported by this service result; inspect retained worker evidence."}},
        {R"({"outcome":"invalid"})", {"Reason: not reported by this service result; inspect retained worker evidence."}},
        {R"({"outcome":"canceled"})", {"Reason: not reported by this service result; inspect retained worker evidence."}},
        {R"({"outcome":"interrupted"})", {"Reason: not reported by this service result; inspect retained worker evidence."}},
        {R"({"outcome":"pass"})", {}},
        {R"({"outcome":"Failed"})", {}},
        {R"({"phase":"awaiting_review"})", {"Phase: Awaiting review"}},
        {R"({"phase":""})", {"Phase: Unreported"}},
        {R"({"phase":4,"next_action":"inspect_it"})", {"Next action: inspect_it"}},
        {R"({"reason":"r","phase":"p","next_action":"n"})", {"Reason: r", "Phase: P", "Next action: n"}},
        {R"([1,2])", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(test::texts(result_explanation_lines(Json::parse(c.result))), c.lines) << c.result;
    EXPECT_TRUE(test::texts(result_explanation_lines(std::nullopt)).empty());
}

TEST(ServiceResult, StatusLinesAtStart) {
    Workbench wb;
    // The last two arguments come from outside the Workbench: whether the job can be cancelled,
    // and how many events the queue lost. They show up as "cancel: unavailable" and "queue lost:
    // 7".
    const auto m = service_result_model(wb.connection, wb.job, wb.runs, wb.workflow, false, 7);
    EXPECT_EQ(m.headline, "No result yet");
    EXPECT_EQ(m.summary, "Run a service task or inspect a saved job to see its reported outcome.");
    EXPECT_TRUE(m.explanation.empty());
    const std::vector<std::string> expected{
        "",
        "── UI status and provenance (separate from backend result JSON) ──",
        "Workflow: No candidate created; service editing is explicit",
        "Service job: none · id: none · ownership: unknown · cancel: unavailable",
        "Service result summary: No service job result yet",
        "Service job identity: no job identity",
        "Prior result: ",
        "Notice: ",
        "Workspace context: unopened · scope: unavailable · source: unavailable · environment: unavailable · "
        "assurance: none",
        "Evidence page: Evidence list unavailable until service connection",
        "Events loaded: 0 · older evicted: 0 · queue lost: 7",
    };
    EXPECT_EQ(test::texts(m.lines), expected);
    // width_row is the index of the widest row. Here it is the workspace line, at index 8 counted
    // from the empty first row.
    EXPECT_EQ(m.width_row, 8u);
}

TEST(ServiceResult, JsonLinesComeFirstAndCountsFollow) {
    Workbench wb;
    wb.job.result_json_lines = {"{", display_value(std::string(300, 'x')), "}"};
    wb.job.service_log_lines = {"a", "b", "c"};
    wb.job.evicted_line_count = 500;
    wb.job.current_job_id = "j1";
    wb.job.phase = JobPhase::Running;
    wb.job.ownership = Ownership::Owned;
    wb.connection.workspace = Workspace{"ctx", "src", "env", "scope", "assured"};
    const auto m = service_result_model(wb.connection, wb.job, wb.runs, wb.workflow, true, 0);
    // Three JSON lines come before the eleven status lines, 14 in all, and shift them by three:
    // the service job line moves from index 3 to 6, the workspace line from 8 to 11 and the event
    // counts from 10 to 13.
    ASSERT_EQ(m.lines.size(), 14u);
    EXPECT_EQ(m.lines[0], "{");
    // The row of 300 characters at index 1 is now the widest, so the JSON part is measured along
    // with the status part.
    EXPECT_EQ(m.width_row, 1u);
    EXPECT_EQ(m.lines[6], "Service job: running · id: j1 · ownership: owned · cancel: available");
    EXPECT_EQ(m.lines[11], "Workspace context: ctx · scope: scope · source: src · environment: env · assurance: assured");
    // The loaded count is the number of log lines held now, 3, and the 500 evicted lines are
    // reported apart from it and not added.
    EXPECT_EQ(m.lines[13], "Events loaded: 3 · older evicted: 500 · queue lost: 0");
}

TEST(SimulationPlan, LinesAndWidthRow) {
    Workbench wb;
    wb.workflow.plan_json_lines = {"{", "  \"status\": \"frozen\"", "}"};
    const auto m = simulation_plan_model(wb.workflow);
    EXPECT_EQ(m.lines.size(), 3u);
    // The indented status line in the middle is the widest of the three.
    EXPECT_EQ(m.width_row, 1u);
    EXPECT_EQ(m.text,
              "Review these service-issued bindings and blockers before granting each separate simulation action. No "
              "local paths or commands are accepted.");
}

}  // namespace
}  // namespace lw
