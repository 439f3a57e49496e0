/*
 * Feeds small JSON documents through the same path the terminal uses: a document becomes an entity
 * model, the model and the chosen view become list rows, and those rows become decorated, styled
 * lines for the list and the rail. The app object carries the shared state, namely view, filters,
 * selection and rows. Changing a filter has no effect on the rows until the list models are built
 * again, so the tests rebuild after each change. Line tests compare single spans as well as the
 * plain text, which pins colours and column widths together.
 */
#include "app/actions.hpp"
#include <gtest/gtest.h>

#include "term/width.hpp"
#include "views/colours.hpp"
#include "app/list_models.hpp"
#include "views/row_markers.hpp"
#include "views/rows.hpp"

namespace qv {
namespace {

using namespace ScreenColours;
using term::fg;
using term::fg_bold;
using term::Span;

// The view has to be set before the build, because the rows are made for whichever view the app
// holds at that moment. A test that alters a filter later must call build_list_models itself.
TerminalApp app_of(json doc, ViewId view) {
    TerminalApp app(build_entity_model(std::move(doc)), std::nullopt);
    app.view = view;
    build_list_models(app);
    return app;
}

std::vector<std::string> ids(const TerminalApp& app) {
    std::vector<std::string> out;
    for (const auto& r : app.rows) out.push_back(r.id());
    return out;
}

// Three runs cover the id and stage cases: one without a retained_id, one with it, and one whose
// stages value is a string instead of an array.
json runs_doc() {
    return json{{"runs", json::array({json{{"status", "pass"},
                                           {"title", "nightly"},
                                           {"stages", json::array({json{{"status", "pass"}, {"label", "a"}},
                                                                   json{{"status", "fail"}, {"label", "b"}}})}},
                                      json{{"status", "fail"},
                                           {"retained_id", "r7"},
                                           {"title", "smoke"},
                                           {"stages", json::array({json{{"status", "failed"}, {"label", "c"}}})}},
                                      json{{"status", "pass"}, {"title", "plain"}, {"stages", "x"}}})}};
}

TEST(ListModels, ResultsRowsAndStatusFilter) {
    TerminalApp app = app_of(runs_doc(), ViewId::Results);
    // A run without a retained_id is named by its position in the array, so the third run is run:2
    // even though the second uses r7. Checks take their run's key plus their own index, and the
    // string in place of stages gives no check rows.
    EXPECT_EQ(ids(app), (std::vector<std::string>{"run:0", "check:0:0", "check:0:1", "run:r7", "check:r7:0", "run:2"}));
    EXPECT_EQ(app.rows[0].label(), "[pass] nightly");
    EXPECT_EQ(app.rows[1].label(), "  [pass] a");
    app.result_filter = ResultStatusFilter::Fail;
    build_list_models(app);
    // The failing check keeps its run as heading; "failed" is no match for "fail".
    EXPECT_EQ(ids(app), (std::vector<std::string>{"run:0", "check:0:1", "run:r7"}));
}

TEST(ListModels, SelectionFollowsIdAcrossRebuilds) {
    TerminalApp app = app_of(runs_doc(), ViewId::Results);
    // Row 3 is run:r7. The sync stores that id, which lets later rebuilds find the row again after
    // its index has moved.
    app.selected = 3;
    select_result_sync(app);
    EXPECT_EQ(app.last_result_id, std::optional<std::string>("run:r7"));
    app.filter = "SMOKE";  // capitals match the small-letter label
    build_list_models(app);
    EXPECT_EQ(ids(app), (std::vector<std::string>{"run:r7"}));
    // With one row left, run:r7 sits at index 0; once the filter is cleared it is back at 3. The
    // selection follows the row, not the number.
    EXPECT_EQ(app.selected, 0u);
    app.filter.clear();
    build_list_models(app);
    EXPECT_EQ(app.selected, 3u);
    app.filter = "check:0:1";  // matches the id only
    build_list_models(app);
    // run:0 does not contain the filter text itself and stays as the heading of its matching
    // check.
    EXPECT_EQ(ids(app), (std::vector<std::string>{"run:0", "check:0:1"}));
}

// The Health filter reads lower-case texts of derived and document problems alike; a
// match never runs from one row's text into the next one's.
TEST(ListModels, HealthFilterMatchesEachTextOnItsOwn) {
    // The process has a recorded failure but is running, which yields a derived problem with no
    // entry under findings. In the raw string, \t is a JSON escape, so the parsed title holds a
    // real tab.
    const json doc = json::parse(R"({"runtime":{"launch":{"processes":{"processes":[
        {"name":"ÉCLAIR","state":"running","failures":[{"pid":7,"exit_code":2}]}]}}},
        "problems":{"findings":[{"id":"problem:Ab","severity":"error","title":"First"},
                                 {"id":"problem:cd","severity":"warning","title":"tab\there"}]}})");
    TerminalApp app = app_of(doc, ViewId::Health);
    ASSERT_EQ(ids(app), (std::vector<std::string>{"health:summary", "problem:launch:process:ÉCLAIR", "problem:Ab",
                                                  "problem:cd"}));
    EXPECT_EQ(app.rows[1].label(), "Process ÉCLAIR exited with code 2, respawned and running");
    // The first case needs case folding beyond ASCII, as É must match é. The last two would match
    // if id and label, or neighbouring rows, were searched as one joined string.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"éclair", {"problem:launch:process:ÉCLAIR"}},
        {"problem:ab", {"problem:Ab"}},
        {"FIRST", {"problem:Ab"}},
        {"tab\th", {"problem:cd"}},
        {"abfirst", {}},       // the first finding's id then its label
        {"firstproblem", {}},  // its label then the next row's id
    };
    for (const auto& [filter, expected] : cases) {
        app.filter = filter;
        build_list_models(app);
        EXPECT_EQ(ids(app), expected) << filter;
    }
}

TEST(ListModels, HealthChangesAndProject) {
    EXPECT_EQ(ids(app_of(json::object(), ViewId::Health)), (std::vector<std::string>{"health:summary"}));
    TerminalApp none = app_of(json::object(), ViewId::Health);
    // A filter without matches removes even the summary row. The selection is then 0 with no row
    // behind it, so the rows must be checked for emptiness before indexing.
    none.filter = "zzz";
    build_list_models(none);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.selected, 0u);

    json changes{{"comparison", {{"changes", json::array({json{{"id", "topic:/a"}, {"status", "added"}, {"name", "/a"}},
                                                          json{{"id", "n"}, {"status", "removed"}, {"name", "/b"}}})}}}};
    TerminalApp c = app_of(changes, ViewId::Changes);
    ASSERT_EQ(c.rows.size(), 2u);
    // The status is padded to seven columns, the length of "removed", and one space follows:
    // "added" gets three spaces in all, so the names line up.
    EXPECT_EQ(c.rows[0].label(), "added   /a");
    EXPECT_EQ(c.rows[1].label(), "removed /b");

    json project{{"task", {{"experiments", json::array({json{{"hypothesis", "h1"}},
                                                        json{{"id", "e2"}, {"result", nullptr}, {"hypothesis", "h2"}},
                                                        json{{"id", "e3"}, {"result", json::object()}}})}}}};
    TerminalApp p = app_of(project, ViewId::Project);
    EXPECT_EQ(ids(p), (std::vector<std::string>{"project:summary", "task:history", "experiment:unknown",
                                                "experiment:e2", "experiment:e3"}));
    // A missing or null result counts as planned, and the bullet goes to the first planned
    // experiment, while the second gets blanks of equal width. An empty result object is no longer
    // planned, so e3 reads as unknown.
    EXPECT_EQ(p.rows[2].label(), "● [planned] h1");
    EXPECT_EQ(p.rows[3].label(), "  [planned] h2");
    EXPECT_EQ(p.rows[4].label(), "  [unknown] unknown");
    // A task that is an array instead of an object adds neither history nor experiment rows.
    EXPECT_EQ(ids(app_of(json{{"task", json::array()}}, ViewId::Project)).size(), 1u);
}

json topics_doc() {
    auto topic = [](std::string name, json details) {
        return json{{"id", "topic:" + name}, {"kind", "topic"}, {"name", name}, {"details", details}};
    };
    // The entity of kind "Topic" must not become a row, since the kind is matched with its case.
    // Topic /d has a warning listed before an error, and /b has a numeric severity, to test how
    // findings are ranked and read.
    return json{
        {"entities", json::array({topic("/a", {{"publisher_count", 0}, {"subscriber_count", 4}}),
                                  topic("/b", {{"publisher_count", 2}, {"subscriber_count", 4}}),
                                  topic("/c", {{"publisher_count", 2.0}}), topic("/rosout", {{"publisher_count", 0}}),
                                  topic("/d", json::object()),
                                  json{{"id", "topic:/x"}, {"kind", "Topic"}, {"name", "/x"}}})},
        {"problems",
         {{"findings", json::array({json{{"target", "topic:/d"}, {"severity", "warning"}},
                                    json{{"target", "topic:/d"}, {"severity", "error"}},
                                    json{{"target", "topic:/b"}, {"severity", 3}}})}}},
        {"current", {{"rates", {{"window_s", 5}, {"topics", {{"/a", {{"mean_rate_hz", 9.96}}},
                                                             {"/b", {{"status", "no_publisher"}}}}}}}}}};
}

TEST(RowMarkers, Topics) {
    TerminalApp app = app_of(topics_doc(), ViewId::Topics);
    ASSERT_EQ(ids(app), (std::vector<std::string>{"topic:/a", "topic:/b", "topic:/c", "topic:/rosout", "topic:/d"}));
    auto d = [&](std::size_t i) { return row_decoration(app, app.rows[i]); };
    EXPECT_EQ(d(0).marker, "○");
    EXPECT_EQ(d(0).marker_colour, FaintColour);
    // The measured rate takes precedence over the 0→4 counts and is rounded to one decimal, so
    // 9.96 shows as 10.0.
    EXPECT_EQ(d(0).annotation, "10.0 Hz");
    EXPECT_EQ(d(1).marker, "●");
    EXPECT_EQ(d(1).marker_colour, GoodColour);
    EXPECT_EQ(d(1).annotation, "2→4");  // no_publisher rates fall back to the counts
    // The count 2.0 is a floating-point number, not an integer, and earns no coloured marker.
    EXPECT_FALSE(d(2).marker_colour);
    // /rosout has zero publishers like /a, yet gets the quiet dot instead of the hollow circle.
    EXPECT_EQ(d(3).marker, "·");
    // The error wins over the warning that comes first in the document.
    EXPECT_EQ(d(4).marker, "✕");
    EXPECT_EQ(d(4).marker_colour, BadColour);
}

TEST(RowMarkers, NodesAndFrames) {
    // The first node is the observer named under problems; the second is marked hollow because its
    // details say it is not listed.
    json doc{{"entities", json::array({json{{"id", "node:/probe"}, {"kind", "node"}, {"name", "/probe"}},
                                       json{{"id", "node:/n"}, {"kind", "node"}, {"name", "/n"},
                                            {"details", {{"listed", false}}}}})},
             {"problems", {{"observer", {{"node", "/probe"}}}}}};
    TerminalApp app = app_of(doc, ViewId::Nodes);
    ASSERT_EQ(app.rows.size(), 2u);
    auto own = row_decoration(app, app.rows[0]);
    EXPECT_EQ(own.marker, "·");
    EXPECT_EQ(own.annotation, "capture node");
    EXPECT_EQ(row_decoration(app, app.rows[1]).marker, "○");

    // The stray 7 among the multi-parent frames must be passed over without losing the odom entry.
    TerminalApp tf = app_of(json{{"current", {{"tf", {{"multi_parent_frames", json::array({json{{"frame", "odom"}}, 7})}}}}}},
                            ViewId::TF);
    NavRow odom{"frame:odom", "odom", {{"edges", json::array({json{{"child", "odom"}, {"rate_hz", 9.96}}})}}};
    auto d = row_decoration(tf, odom);
    EXPECT_EQ(d.marker, "▲");
    EXPECT_EQ(d.annotation, "10.0 Hz");
    NavRow laser{"frame:laser", "laser", {{"edges", json::array({json{{"child", "laser"}, {"static", true}}})}}};
    EXPECT_FALSE(row_decoration(tf, laser).marker_colour);
    EXPECT_EQ(row_decoration(tf, laser).annotation, "static");
}

TEST(NavRowLine, SelectionTagAndAnnotation) {
    TerminalApp app = app_of(runs_doc(), ViewId::Results);
    NavRow row{"run:x", "[fail] nightly gate long title", json::object()};
    auto l = nav_row_line(app, row, 0, 20);
    ASSERT_GE(l.spans.size(), 4u);
    EXPECT_EQ(l.spans[0], Span("›", fg_bold(AccentStrongColour)));
    EXPECT_EQ(l.spans[1], Span(" "));
    EXPECT_EQ(l.spans[2], Span("[fail]", fg_bold(BadColour)));
    // The tag is kept whole and the title is cut from the front, so its tail survives: nine
    // columns of prefix, the ellipsis and nine characters make 19 of the 20 columns.
    EXPECT_EQ(l.plain(), "› [fail] …ong title");
    EXPECT_EQ(nav_row_line(app, row, 1, 20).spans[0], Span(" ", fg_bold(AccentStrongColour)));

    TerminalApp health = app_of(json::object(), ViewId::Health);
    NavRow problem{"problem:1", "a long problem title here", {{"severity", "info"}, {"detector", "launch"}}};
    auto h = nav_row_line(health, problem, 5, 24);
    // Here the title is cut at its end. Four columns of prefix, twelve of title with ellipsis, two
    // of gap and six of annotation fill the 24 exactly; a short title is padded so the annotation
    // stays at the right edge.
    EXPECT_EQ(h.plain(), "  · a long prob…  launch");
    EXPECT_EQ(term::display_width(h.plain()), 24u);
    NavRow shortp{"problem:2", "ok", {{"detector", "launch"}}};
    EXPECT_EQ(nav_row_line(health, shortp, 5, 24).plain(), "  · ok            launch");
}

TEST(NavRowLine, ChangesFirstWordAndTreeBranch) {
    TerminalApp c = app_of(json::object(), ViewId::Changes);
    auto l = nav_row_line(c, NavRow{"x", "removed /scan", {}}, 1, 40);
    // Colouring the first word belongs to the Changes view; the same label under Topics stays one
    // plain span.
    EXPECT_EQ(l.spans[2], Span("removed", fg_bold(BadColour)));
    EXPECT_EQ(l.spans[3], Span(" ", fg(TextColour)));
    TerminalApp t = app_of(json::object(), ViewId::Topics);
    EXPECT_EQ(nav_row_line(t, NavRow{"x", "removed /scan", {}}, 1, 40).spans[2],
              Span("removed /scan", fg(TextColour)));
    TerminalApp tf = app_of(json::object(), ViewId::TF);
    auto b = nav_row_line(tf, NavRow{"frame:b", "  └─ base_link", {}}, 1, 40);
    // Indent and branch glyph are split from the frame name so that the branch can be drawn faint.
    EXPECT_EQ(b.spans[2], Span("  "));
    EXPECT_EQ(b.spans[3], Span("└─ ", fg(FaintColour)));
}

TEST(RailRowLine, CurrentViewAndBadges) {
    TerminalApp app = app_of(runs_doc(), ViewId::Results);
    auto lines = collect_rail_lines(app, 18);
    // The 14 lines include headings, and rail_row_of counts them too: Health is 1 because the
    // SYSTEM heading takes 0, and Project is the last line, 13.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0].plain(), " SYSTEM");
    EXPECT_EQ(lines[0].style, fg(FaintColour));
    const auto& results = lines[rail_row_of(ViewId::Results)];
    EXPECT_EQ(results.spans[0], Span("›", fg_bold(AccentStrongColour)));
    EXPECT_EQ(results.spans[1], Span("7 Results", fg_bold(BrightColour)));
    // Ten columns of cursor and name, four of padding and the four-letter badge add up to the
    // width of 18.
    EXPECT_EQ(results.plain(), "›7 Results    FAIL");
    EXPECT_EQ(results.spans.back(), Span("FAIL", fg(BadColour)));
    EXPECT_EQ(lines[rail_row_of(ViewId::Project)].spans[1], Span("0 Project", fg(TextColour)));
    EXPECT_EQ(rail_row_of(ViewId::Health), 1u);
    EXPECT_EQ(rail_row_of(ViewId::Project), 13u);
}

}  // namespace
}  // namespace qv
