/*
 * Feeds small JSON documents to the functions that make short display texts and compares the whole
 * result. The simpler ones take a JSON value; the others take a TerminalApp that app_of builds
 * from a document, and depend on the viewed side and the selection set on it. Most cases are about
 * fallbacks: what is shown when a value is absent, null or of the wrong type.
 */
#include <gtest/gtest.h>

#include "model/summaries.hpp"

namespace qv {
namespace {

TEST(RateSummary, Forms) {
    const struct {
        const char* rate;
        double window;
        const char* expected;
    } cases[] = {
        {R"({"mean_rate_hz":10})", 5, "10.0 Hz"},
        {R"({"mean_rate_hz":9.96,"status":"silent"})", 5, "10.0 Hz"},
        {R"({"count":3,"status":"silent"})", 5.0, "3 in 5 s"},
        {R"({"count":50,"status":"measured"})", 2.5, "50 in 2.5 s"},
        {R"({"status":"observer_limited"})", 5, "limited"},
        {R"({"status":"not_found"})", 5, "not found"},
        {R"({"status":""})", 5, ""},
        {R"({})", 5, "unknown"},
        {R"({"count":-1,"status":"measured"})", 5, "measured"},
        {R"({"count":1.0,"status":"measured"})", 5, "measured"},
        {R"("junk")", 5, "unknown"},
    };
    // A mean rate comes first, whatever the status says, and is shown with one decimal: 9.96
    // becomes 10.0. Next comes a count over the window, then the status text, with the underscore
    // of not_found shown as a blank. A count of -1 or 1.0 is not a whole unsigned number, so those
    // cases fall through to the status.
    for (const auto& c : cases) {
        EXPECT_EQ(rate_summary(json::parse(c.rate), c.window), c.expected) << c.rate;
    }
}

TEST(ReadinessSummary, Forms) {
    // A null document and one without a readiness value read differently: only the first says that
    // there is no owned launch.
    EXPECT_EQ(readiness_summary(json()), "unknown \xC2\xB7 no owned launch");
    EXPECT_EQ(readiness_summary(json::parse(R"({"readiness":"ready"})")), "ready");
    EXPECT_EQ(readiness_summary(json::parse(R"({"readiness_checks":{"status":"passed"}})")),
              "unknown (declared checks passed; not a readiness claim)");
    // A null readiness beside failed checks stays a plain unknown. In the next case the status is
    // a number, not a text, and counts as no declared checks.
    EXPECT_EQ(readiness_summary(json::parse(R"({"readiness":null,"readiness_checks":{"status":"failed"}})")), "unknown");
    EXPECT_EQ(readiness_summary(json::parse(R"({"readiness_checks":{"status":1}})")), "unknown (no declared checks)");
    EXPECT_EQ(readiness_summary(json::parse(R"({"readiness":true})")), "true");
}

TerminalApp app_of(const char* doc) {
    return TerminalApp(build_entity_model(json::parse(doc)), std::nullopt);
}

TEST(ParamClockState, PrefersAnswerOverQueryAndStale) {
    const TerminalApp app = app_of(R"({"current":{"graph":{
        "node_parameters":{"/a":{"use_sim_time":true},"/b":{"use_sim_time":false},"/c":{"use_sim_time":"yes"}},
        "parameters_queried":["/a","/c"],
        "parameters_stale":{"values":{"/a":{},"/d":{}}}}}})");
    // /a appears in all three places and its answer wins. /c was queried but "yes" is not a
    // boolean, hence the question mark. /d is known only from the stale values, and /e from
    // nowhere.
    EXPECT_EQ(param_clock_state(app, "/a"), "sim");
    EXPECT_EQ(param_clock_state(app, "/b"), "wall");
    EXPECT_EQ(param_clock_state(app, "/c"), "?");
    EXPECT_EQ(param_clock_state(app, "/d"), "stale");
    EXPECT_EQ(param_clock_state(app, "/e"), std::nullopt);
}

TEST(NodeCount, ExcludesTheObserver) {
    const char* doc = R"({
      "entities":[{"id":"node:/a","kind":"node"},{"id":"node:/tarvane_7","kind":"node"},
                  {"id":"topic:/t","kind":"topic"},{"id":"node:/b","kind":"Node"}],
      "current":{"graph":{"nodes":["/a","/tarvane_7","/tarvane_x"]}}})";
    TerminalApp app = app_of(doc);
    EXPECT_EQ(observer_node_name(app), "/tarvane_7");
    // Two entities have the kind node, since "Node" with a capital does not count, and one of them
    // is the observer: 2 - 1 = 1. Only /tarvane_7 qualifies, because /tarvane_x does not end in a
    // number.
    EXPECT_EQ(count_nodes_excluding_observer(app), 1u);

    app = app_of(R"({"problems":{"observer":{"node":"/a"}},
      "entities":[{"id":"node:/a","kind":"node"},{"id":"node:/tarvane_7","kind":"node"}],
      "current":{"graph":{"nodes":["/tarvane_1","/tarvane_2"]}}})");
    // A node named under problems wins over the graph, whose two candidates would otherwise give
    // no answer.
    EXPECT_EQ(observer_node_name(app), "/a");
    EXPECT_EQ(count_nodes_excluding_observer(app), 1u);
    build_baseline_model(app.model, true);
    // On the baseline side the name given under problems is not used.
    EXPECT_EQ(observer_node_name(app), std::nullopt);

    // Two candidates: none is the observer, every node counts.
    app = app_of(R"({"entities":[{"id":"node:/a","kind":"node"}],"current":{"graph":{"nodes":["/tarvane_1","/tarvane_2"]}}})");
    EXPECT_EQ(observer_node_name(app), std::nullopt);
    EXPECT_EQ(count_nodes_excluding_observer(app), 1u);
}

TEST(GraphObservedText, Forms) {
    EXPECT_EQ(graph_observed_text(app_of(R"({"current":{"graph":{"generated_at":1767322800}}})")),
              "Graph observed: 1767322800 s Unix wall time \xC2\xB7 discovery completeness unknown");
    // A graph without a time still counts as observed; only a capture without a graph is
    // unavailable.
    EXPECT_EQ(graph_observed_text(app_of(R"({"current":{"graph":{}}})")),
              "Graph observed: unknown s Unix wall time \xC2\xB7 discovery completeness unknown");
    EXPECT_EQ(graph_observed_text(app_of(R"({"current":{}})")),
              "Graph observation unavailable \xC2\xB7 discovery completeness unknown");
}

TEST(ConnectionPager, SelectedConnection) {
    TerminalApp app = app_of(R"({"current":{"graph":{"edges":[
        {"node":"/a","topic":"/t","direction":"pub"},{"node":"/b","topic":"/t","direction":"sub"}]}}})");
    app.selected_id = "topic:/t";
    // The selection counts from zero and the text from one, so 1 shows as 2/2. The label points
    // from the topic to its subscriber.
    app.selected_connection = 1;
    EXPECT_EQ(connection_pager_text(app),
              "Connection 2/2: /t  \xE2\x94\x80\xE2\x94\x80\xE2\x96\xB6  /b\nTab + \xE2\x86\x91/\xE2\x86\x93 choose; Enter follows\n\n");
    app.selected_connection = kNoConnection;
    EXPECT_EQ(connection_pager_text(app), "");
    app.selected_id = "topic:/none";
    // Index 0 is past the end of an empty list, so the pager shows nothing.
    app.selected_connection = 0;
    EXPECT_EQ(connection_pager_text(app), "");
}

TEST(StructuralChangesText, Warnings) {
    // Each warning gets its own bullet line. Without a comparison the single word unknown takes
    // their place.
    EXPECT_EQ(structural_changes_text(json::parse(R"({"comparison":{"warnings":["w1","w2"]}})")),
              "No structural changes available.\n\n\xE2\x80\xA2 w1\n\xE2\x80\xA2 w2\n");
    EXPECT_EQ(structural_changes_text(json::object()), "No structural changes available.\n\nunknown\n");
}

}  // namespace
}  // namespace qv
