/*
 * Checks the text the inspector builds for each combination of view, selected row and session
 * data. A test makes an app, selects a row and reads the text; since the text follows the app's
 * present fields, one app can be walked through several rows and views. Raw and overview cases are
 * compared with the output of the functions that make those parts, the others with literal text.
 * Whole strings pin the layout, fragments pin single rules.
 */
#include "texts/inspector.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "model/value_text.hpp"
#include "texts/overview.hpp"
#include "texts/problem_detail.hpp"

namespace qv {
namespace {

using testing::contains;
using testing::between;
using testing::entity_row;
using testing::make_app;
using testing::patched;
using testing::sample;
using testing::select_row;

TEST(InspectorText, RawEvidence) {
    auto app = make_app(sample(), ViewId::Topics);
    // The raw flag wins over the view. With no row the whole session is shown, with a row only
    // that row's data.
    app.raw_evidence = true;
    EXPECT_EQ(inspector_text(app), raw_view_text(app.model.session));
    select_row(app, entity_row(app, "topic:/scan"));
    EXPECT_EQ(inspector_text(app), raw_view_text(app.rows[0].data));
    app.selected = 1;  // past the end: no row selected
    EXPECT_EQ(inspector_text(app), raw_view_text(app.model.session));
}

TEST(InspectorText, HealthShowsOverviewOrProblemDetail) {
    auto app = make_app(sample());
    EXPECT_EQ(inspector_text(app), overview_text(app));
    // The summary row carries null data and stands for the overview, so it must give the same text
    // as no selection at all.
    select_row(app, NavRow{"health:summary", "System at a glance", json()});
    EXPECT_EQ(inspector_text(app), overview_text(app));
    // This is a copy, so the row and the expected text are built from the same finding, whatever
    // happens to the app in between.
    const json finding = app.model.session["problems"]["findings"][0];
    select_row(app, NavRow{"problem:x", "x", finding});
    EXPECT_EQ(inspector_text(app), problem_detail_text(finding));
}

TEST(InspectorText, GraphSampleTopic) {
    auto app = make_app(sample(), ViewId::Graph);
    select_row(app, entity_row(app, "topic:/scan"));
    // The header names connection 1 of 2 and the › mark in the list stands at the same edge; the
    // two must agree, as Enter follows that one. The box text is 18 cells wide, and the counts at
    // the end come from the entity's details, not from the edges.
    EXPECT_EQ(inspector_text(app),
              "topic:/scan\nGraph observed: 1767322800 s Unix wall time · discovery completeness unknown\n"
              "Connection 1/2: /lidar  ──▶  /scan\nTab + ↑/↓ choose; Enter follows\n\n"
              "\nPUBLISHER → TOPIC → SUBSCRIBER\n\n"
              "[/lidar            ] ─▶ [/scan             ] ─▶ [/slam             ]\n"
              "\nCONNECTIONS (full names)\n› /lidar  ──▶  /scan\n  /scan  ──▶  /slam\n"
              "\nOnly captured endpoint directions are shown.\nTab, ↑/↓ select a connection; Enter follows it.\n"
              "Left/Right pans long graph lines.\n\npublisher count: 1\nsubscriber count: 1\n");
}

TEST(InspectorText, GraphDiagram) {
    struct Case {
        const char* edges;
        std::string diagram;
    };
    // Publishers and subscribers are paired line by line: with two publishers and one subscriber
    // the second line ends at the topic, and with no publisher the left column stays blank. The
    // direction must match exactly, so "PUB" or none at all draws nothing, which differs from the
    // message for an empty edge list. A name over 18 cells keeps its last 17 behind an ellipsis,
    // since the end tells nodes apart better.
    const std::vector<Case> cases = {
        {R"([{"node":"a","topic":"/t","direction":"pub"},{"node":"b","topic":"/t","direction":"pub"},
             {"node":"c","topic":"/t","direction":"sub"}])",
         "[a                 ] ─▶ [/t                ] ─▶ [c                 ]\n"
         "[b                 ] ─▶ [/t                ]\n"},
        {R"([{"node":"c","topic":"/t","direction":"sub"}])",
         "                         [/t                ] ─▶ [c                 ]\n"},
        {R"([{"node":"c","topic":"/t","direction":"PUB"},{"node":"d","topic":"/t"}])", ""},
        {R"([])", "No captured connections for this topic.\n"},
        {R"([{"node":"a_very_long_node_name_here","topic":"/t","direction":"pub"}])",
         "[…ng_node_name_here] ─▶ [/t                ]\n"},
    };
    for (const auto& c : cases) {
        json s = sample();
        s["current"]["graph"]["edges"] = json::parse(c.edges);
        // The sample has no /t, so it is added as an entity; without it entity_row() would return
        // null data.
        s["entities"].push_back({{"id", "topic:/t"}, {"kind", "topic"}, {"name", "/t"}});
        auto app = make_app(s, ViewId::Graph);
        select_row(app, entity_row(app, "topic:/t"));
        EXPECT_EQ(between(inspector_text(app), "SUBSCRIBER\n\n", "\nCONNECTIONS (full names)"), c.diagram) << c.edges;
    }
}

TEST(InspectorText, GraphUnavailableSelectionAndUnknownEntity) {
    auto app = make_app(sample(), ViewId::Graph);
    // A retained row whose topic has left the capture shows its old data as prior evidence and no
    // diagram.
    select_row(app, NavRow{"topic:/gone", "/gone", json::parse(R"({"observation_unavailable":true,"name":"/gone"})")});
    EXPECT_EQ(inspector_text(app),
              "topic:/gone\nUnavailable in latest graph capture. Selection retained for comparison.\n"
              "Graph observed: 1767322800 s Unix wall time · discovery completeness unknown\n"
              "Prior row evidence: name: /gone\nobservation unavailable: true\n");
    // Only a boolean true marks the row unavailable. The number 1 does not, so the normal graph
    // text returns, with no connections because no edge names /gone. It ends right after the hint,
    // as this row has no details to list.
    app.rows.edit(0).data["observation_unavailable"] = 1;
    const std::string text = inspector_text(app);
    EXPECT_TRUE(contains(text, "No captured connections for this topic.\n"));
    EXPECT_TRUE(text.ends_with("Left/Right pans long graph lines.\n\n"));
}

TEST(InspectorText, SelectionIdsAreSanitized) {
    auto app = make_app(sample(), ViewId::Graph);
    // The id holds the control bytes ESC and BEL, which around "]0;t" form the sequence that sets
    // a terminal's title. Each control byte must become U+FFFD while the printable part stays.
    // Graph and TF are both checked, since each puts the id on its first line.
    select_row(app, NavRow{"topic:/x\x1b]0;t\x07", "x", json::object()});
    EXPECT_TRUE(inspector_text(app).starts_with("topic:/x\uFFFD]0;t\uFFFD\n"));
    app.view = ViewId::TF;
    EXPECT_TRUE(inspector_text(app).starts_with("topic:/x\uFFFD]0;t\uFFFD\n\n"));
}

TEST(InspectorText, TfAndChanges) {
    auto app = make_app(sample(), ViewId::TF);
    // The sample does hold TF data; the message appears because no row is selected, so this text
    // depends on the row and not on the capture.
    EXPECT_EQ(inspector_text(app), "No TF capture available.");
    select_row(app, NavRow{"frame:map", "map", json::parse(R"({"frame":"map"})")});
    EXPECT_EQ(inspector_text(app),
              "frame:map\n\nframe: map\n\n\nTF captures describe connectivity and observed rate, not spatial transform "
              "values. Cycles and multiple parents remain visible in edge details.");
    app.view = ViewId::Changes;
    // The frame row must go first, or it would be shown as a change.
    app.rows.clear();
    EXPECT_EQ(inspector_text(app), "No structural changes available.\n\n");
    select_row(app, NavRow{"topic:/map", "removed /map", app.model.session["comparison"]["changes"][0]});
    // The change has a null "after", which is printed as unknown rather than as an empty block.
    EXPECT_EQ(inspector_text(app),
              "removed  topic:/map\n\nBASELINE\npublishers: 1\n\n\nCURRENT\nunknown\n\n\nComparison warnings\n");
}

TEST(InspectorText, ResultsRun) {
    auto app = make_app(sample(), ViewId::Results);
    EXPECT_EQ(inspector_text(app),
              "CONFIGURED CHECK  ·  g run  ·  c cancel\nstatus: idle\n\n\n"
              "No result files supplied. Add result files when launching the workspace.");
    select_row(app, NavRow{"run:r7", "[failed] nightly gate", app.model.session["runs"][0]});
    // The bars are scaled to the longest stage: 2.00 s fills the width and 1.00 s gets half of it.
    // "pass" and "fail" feed the counts in the verdict, while the verdict word itself is the run's
    // own status.
    EXPECT_EQ(inspector_text(app),
              "CONFIGURED CHECK  ·  g run  ·  c cancel\nstatus: idle\n\n\n"
              "VERDICT  failed · 2 stages: 1 passed, 1 failed, 0 blocked, 0 skipped\n"
              "\nRECORDED DURATIONS (per stage, not a timeline)\n"
              "pass  build                  2.00 s ██████████████\n"
              "fail  test                   1.00 s ███████\n\n"
              "[failed] nightly gate\n\nretained id: r7\nstatus: failed\ntitle: nightly gate\n"
              "\n\nv toggles raw evidence. Paths are displayed, never executed.");
}

TEST(InspectorText, ResultsStageChartAndCounts) {
    // The null removes the check from the runtime, which selects the text for a session without a
    // configured check.
    json s = patched(R"({"runtime":{"check":null}})");
    auto app = make_app(s, ViewId::Results);
    // Status matching ignores case, "Error" counts as failed, and "skip" and "skipped" are one
    // group. The status "x" belongs to no group, so the counts add up to 5 of the 6 stages.
    select_row(app, NavRow{"run:0", "[x] y", json::parse(R"({"status":"x","raw":"big","stages":[
        {"label":"a","status":"PASS","duration_s":0},{"label":"b","status":"Error"},
        {"label":"c","status":"x","duration_s":0.01},{"status":"skipped","duration_s":-1},
        {"status":"blocked","duration_s":2},{"status":"skip","duration_s":"3"}]})")});
    const std::string text = inspector_text(app);
    EXPECT_TRUE(text.starts_with("CONFIGURED CHECK  ·  g run  ·  c cancel\nNo check configured. Supply a check "
                                 "command when launching the workspace.\n\n"
                                 "VERDICT  x · 6 stages: 1 passed, 1 failed, 1 blocked, 2 skipped\n"));
    // A duration of 0 is valid and prints 0.00 s without a bar, while a missing, negative or text
    // duration prints a dash. The 0.01 s stage is far too short for a full cell next to 2.00 s but
    // still gets one, so it stays visible. The members raw and stages are left out of the field
    // list below the chart.
    EXPECT_TRUE(contains(text, "PASS  a                      0.00 s \n"
                               "Error  b                         — \n"
                               "x  c                      0.01 s █\n"
                               "skipped  unknown                   — \n"
                               "blocked  unknown                2.00 s ██████████████\n"
                               "skip  unknown                   — \n\n[x] y\n\nstatus: x\n\n\nv toggles"))
        << text;
    // A check row has no verdict; a run without positive durations has no chart.
    select_row(app, NavRow{"check:0:1", "  [pass] b", json::parse(R"({"status":"pass","stages":[1]})")});
    EXPECT_FALSE(contains(inspector_text(app), "VERDICT"));
    select_row(app, NavRow{"run:1", "[x] z", json::parse(R"({"stages":[{"duration_s":0}]})")});
    EXPECT_TRUE(contains(inspector_text(app), "VERDICT  unknown · 1 stages: 0 passed, 0 failed, 0 blocked, 0 skipped\n\n[x] z"));
    // An object in place of the stage list counts as no stages, and a run without a status gets
    // the verdict unknown.
    select_row(app, NavRow{"run:2", "[x] w", json::parse(R"({"stages":{}})")});
    EXPECT_TRUE(contains(inspector_text(app), "VERDICT  unknown · 0 stages:"));
}

TEST(InspectorText, CaptureExportPart) {
    struct Case {
        const char* runtime;
        std::string part;
    };
    // With feedback present, a missing entity, side or time reads unknown, but a missing path or
    // error reads none. The older last_export member is used when it is text; the number 4 is
    // treated as if nothing had been exported.
    const std::vector<Case> cases = {
        {R"({"export_feedback":{"status":"success","entity_id":"topic:/scan","side":"current","at":"t1","path":"/x.json"}})",
         "LAST EXPORT\nOutcome: success\nSelected: topic:/scan (current)\nTime: t1\nDestination: /x.json\nError: none\n"},
        {R"({"export_feedback":{"status":"failed","error":"disk full"}})",
         "LAST EXPORT\nOutcome: failed\nSelected: unknown (unknown)\nTime: unknown\nDestination: none\nError: disk full\n"},
        {R"({"last_export":"/old.json"})",
         "LAST EXPORT\nDestination: /old.json\nSelection: unavailable in this saved session\n"},
        {R"({"last_export":4})", "LAST EXPORT\nNo export recorded in this session. Select an entity and press e.\n"},
    };
    for (const auto& c : cases) {
        json s = sample();
        // The whole runtime is replaced, so nothing of the sample's own runtime can reach the
        // text.
        s["runtime"] = json::parse(c.runtime);
        auto app = make_app(s, ViewId::Capture);
        EXPECT_EQ(between(inspector_text(app), "CAPTURE PROVENANCE\n\n", "\nCurrent: "), c.part) << c.runtime;
    }
    json s = sample();
    s["runtime"] = json::parse(R"({"status":"ok"})");
    // Only the current capture gets sources. It lists them as bullets, while the baseline, which
    // has none, prints unknown in the same place.
    s["current"]["sources"] = json::parse(R"(["live"])");
    auto app = make_app(s, ViewId::Capture);
    EXPECT_TRUE(inspector_text(app).ends_with(
        "\nCurrent: live capture\n• live\n\n\nBaseline: saved capture\nunknown\n\n\nWarnings\n\n\n"
        "Comparison warnings\n\n\nRuntime\nstatus: ok\n\n\nExport selected typed entity: e\nRaw session: v"));
}

}  // namespace
}  // namespace qv
