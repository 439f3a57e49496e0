/*
 * Checks the exact text the inspector gives for a selected topic or node, with its message
 * inspection block, by comparing whole strings or cut-out blocks. The tests start from the
 * fixture's sample session, change the JSON where a case needs it, build an app from it, select a
 * row or id, and read topic_node_inspector_text or message_inspection_text. The JSON is edited
 * before the app is built, whereas view, selected id and selected connection are set on the app
 * afterwards. Headings, blank lines and block order are part of what is compared, so a change of
 * wording in the text functions must be made here too.
 */
#include "texts/topic_node.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "texts/inspector.hpp"

namespace qv {
namespace {

using testing::contains;
using testing::between;
using testing::entity_row;
using testing::make_app;
using testing::sample;
using testing::select_row;

// Opens the Topics view on the row of the given entity. The id carries its kind, as in
// "topic:/scan", while rates and edges in the session name the same topic as plain "/scan". With
// baseline set, the app shows the baseline side of the session instead of the current one.
TerminalApp topic_app(const json& session, const std::string& id, bool baseline = false) {
    auto app = make_app(session, ViewId::Topics, baseline);
    select_row(app, entity_row(app, id));
    return app;
}

TEST(TopicNodeText, SampleTopic) {
    const auto app = topic_app(sample(), "topic:/scan");
    // The general inspector must hand a topic selection over to the topic and node text unchanged,
    // so the exact text below pins both entry points.
    EXPECT_EQ(inspector_text(app), topic_node_inspector_text(app));
    EXPECT_EQ(topic_node_inspector_text(app),
              "topic:/scan\nGraph observed: 1767322800 s Unix wall time · discovery completeness unknown\n"
              "\nLIVE RATE  received at this observer · 5 s sample · best-effort, volatile QoS\n"
              "Rate: 10.0 Hz · expected 8–12 Hz · status: measured\nMessages: 50 in 5.00 s\n"
              "\nMESSAGE INSPECTION · i requests or retries bounded samples and shape\n"
              "No inspection for this selected topic and capture side.\n"
              "\nCONNECTIONS AND ENTITY METADATA\nConnection 1/2: /lidar  ──▶  /scan\nTab + ↑/↓ choose; Enter follows\n\n"
              "Observed endpoints: 1 publishers · 1 subscribers (discovery completeness unknown)\n"
              "publisher count: 1\nsubscriber count: 1\n"
              "\nSOURCE MAPPING\nUnknown: no source declaration linked to this captured entity.\n"
              "\nMESSAGE-TIME TF · t queries configured target\nNo observation for this selection.\n"
              "\n\nCONNECTIONS / captured QoS\n"
              "› /lidar  ──▶  /scan\n  Type: sensor_msgs/msg/LaserScan\n  QoS:\nreliability: best_effort\n\n"
              "  /scan  ──▶  /slam\n  Type: sensor_msgs/msg/LaserScan\n  QoS:\nreliability: reliable\n\n"
              "\nMessage/frame mapping: unknown\nTab, ↑/↓ select connection; Enter follows; Backspace returns.");
}

// Runs the live rate block through its outcomes: no publisher, no type, measured, limited by the
// observer, malformed values, skipped and not sampled. One-sided limits read "at most 20 Hz" or
// "at least 1.5 Hz", and a rate_note takes the place of the number in Hz.
TEST(TopicNodeText, RateBlock) {
    struct Case {
        const char* rates;  // replaces "current"."rates"
        std::string block;  // from the heading up to the message inspection
    };
    // Shared by the cases whose window_s is 2.5. The others spell out their heading, because a
    // window given as the string "2" is not taken as a number and reads as 1 s, and a topic
    // without a sample has no window in its heading at all.
    const std::string head = "LIVE RATE  received at this observer · 2.5 s sample · best-effort, volatile QoS\n";
    // Missing or odd fields have fixed outcomes. Without duration_s the message line falls back to
    // the window, so 2.5 gives "unknown in 2.50 s". Gaps need both ends, so min_gap_s alone prints
    // nothing. A stamp offset wins over stamp_note, and -0.0004 prints as -0.000. A line break
    // inside a reason becomes ↵, which keeps the reason on one line. An array in place of the
    // topic's record counts as not sampled.
    const std::vector<Case> cases = {
        {R"({"window_s":2.5,"topics":{"/scan":{"status":"no_publisher","count":1}},"plan":{"reasons":{"/scan":"selected"}}})",
         head + "No publisher in discovery; nothing to measure.\nSampled because: selected\n"},
        {R"({"window_s":2.5,"topics":{"/scan":{"status":"type_unavailable","reason":"no type\nsupport"}}})",
         head + "Not measured: no type↵support\n"},
        {R"({"window_s":2.5,"topics":{"/scan":{"status":"measured","mean_rate_hz":12.34}},"expected":{"/scan":{"max_hz":20}}})",
         head + "Rate: 12.3 Hz · expected at most 20 Hz · status: measured\nMessages: unknown in 2.50 s\n"},
        {R"({"window_s":2.5,"topics":{"/scan":{"status":"observer_limited","rate_note":"too fast","reason":"cpu bound",
              "count":7,"duration_s":1,"min_gap_s":0.0125,"max_gap_s":0.5,"mean_size_bytes":1200,"bytes_per_s":2400,
              "last_receipt_age_s":0.1,"stamp_note":"no header"}},"expected":{"/scan":{"min_hz":1.5}},
              "checks":{"/scan":{"samples":[9.5,"low"]}}})",
         head + "Rate: too fast · expected at least 1.5 Hz · status: observer_limited\n"
                "Recent samples against the declared rate: 9.5, low\n"
                "Messages: 7 in 1.00 s · gaps 0.013–0.500 s · 1200 B per message · 2.4 KB/s\n"
                "Last receipt: 0.10 s before the sample ended\nStamp: no header\ncpu bound\n"},
        {R"({"window_s":2.5,"topics":{"/scan":{"stamp_offset_unverified_s":-0.0004,"stamp_note":"x","min_gap_s":1}}})",
         head + "Rate: unknown · status: unknown\nMessages: unknown in 2.50 s\n"
                "Stamp offset (unverified): -0.000 s; a shared clock is not established\n"},
        {R"({"topics":{"/scan":{}},"window_s":"2"})",
         "LIVE RATE  received at this observer · 1 s sample · best-effort, volatile QoS\n"
         "Rate: unknown · status: unknown\nMessages: unknown in 1.00 s\n"},
        {R"({"topics":{"/other":{}},"plan":{"skipped":[{"topic":"/x"},{"topic":"/scan","reason":"budget"}]}})",
         "LIVE RATE  not sampled this refresh: budget\n"},
        {R"({"topics":{"/scan":[]}})", "LIVE RATE  not sampled this refresh; it is sampled on the next refresh while selected\n"},
    };
    for (const auto& c : cases) {
        json s = sample();
        // Replaces the whole rates object, so nothing from the sample's own rates, such as its
        // expected 8–12 Hz, can reach a case that leaves the field out.
        s["current"]["rates"] = json::parse(c.rates);
        // The first blank line ends the graph header and the inspection heading follows the rate
        // block, so the cut holds the rate block alone, including its last line break.
        EXPECT_EQ(between(topic_node_inspector_text(topic_app(s, "topic:/scan")), "\n\n", "\nMESSAGE INSPECTION"),
                  c.block)
            << c.rates;
    }
}

// With no rates in the session, the note must come from the topic itself: its name for
// infrastructure topics, its publisher count for the others.
TEST(TopicNodeText, NotSampledNotes) {
    json s = sample();
    s["current"].erase("rates");
    s["entities"].push_back({{"id", "topic:/idle"}, {"kind", "topic"}, {"details", {{"publisher_count", 0}}}});
    // The count must be an integer zero to prove that there is no publisher. The floating-point
    // 0.0 here does not, so this topic gets the same general note as /scan.
    s["entities"].push_back({{"id", "topic:/float"}, {"kind", "topic"}, {"details", {{"publisher_count", 0.0}}}});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"topic:/rosout", ": infrastructure topic; never sampled"},
        {"topic:/parameter_events", ": infrastructure topic; never sampled"},
        {"topic:/idle", ": no publisher in this capture; nothing to sample"},
        {"topic:/float", "; it is sampled on the next refresh while selected"},
        {"topic:/scan", "; it is sampled on the next refresh while selected"},
    };
    for (const auto& [id, note] : cases) {
        auto app = make_app(s, ViewId::Topics);
        // The id is set directly, without looking up a row, so the note depends on the id and not
        // on finding the topic in the list.
        app.selected_id = id;
        EXPECT_TRUE(contains(topic_node_inspector_text(app), "\n\nLIVE RATE  not sampled this refresh" + note + "\n"))
            << id;
    }
}

// Covers how the clock line picks its source: an answered value first, then a stale value, then a
// node that was asked but gave no answer, and last a node that was not read.
TEST(TopicNodeText, ClockBlock) {
    struct Case {
        const char* graph_patch;
        std::string node;
        std::string block;
    };
    // The first case leaves the sample as it is, where /slam has answered with true. A stale entry
    // without age_s prints as 0 s old. The /lidar node appears in four cases because the sample
    // holds no value for it, so the patch alone decides its line.
    const std::vector<Case> cases = {
        {R"({})", "node:/slam", "\nCLOCK  use_sim_time: true · read by Quorvelin (answered)\n"},
        {R"({"node_parameters":{"/slam":{"use_sim_time":false}},"parameters_status":null})", "node:/slam",
         "\nCLOCK  use_sim_time: false · read by Quorvelin (unknown)\n"},
        {R"({"parameters_queried":["/lidar"]})", "node:/lidar",
         "\nCLOCK  use_sim_time unknown: the node did not answer the parameter read\n"},
        {R"({"parameters_stale":{"age_s":12.5,"values":{"/lidar":{}}}})", "node:/lidar",
         "\nCLOCK  last value is stale (12.5 s old); not used for findings\n"},
        {R"({"parameters_stale":{"values":{"/lidar":{}}}})", "node:/lidar",
         "\nCLOCK  last value is stale (0 s old); not used for findings\n"},
        {R"({})", "node:/lidar", "\nCLOCK  not read for this node\n"},
    };
    for (const auto& c : cases) {
        json s = sample();
        // A merge patch merges objects, replaces arrays whole and removes a member whose patch
        // value is null. So "parameters_status": null deletes the status, which then reads
        // "(unknown)", while the other parts of the sample's graph stay.
        s["current"]["graph"].merge_patch(json::parse(c.graph_patch));
        auto app = make_app(s, ViewId::Nodes);
        select_row(app, entity_row(app, c.node));
        const std::string text = topic_node_inspector_text(app);
        EXPECT_EQ(between(text, "discovery completeness unknown\n", "\nCONNECTIONS AND ENTITY METADATA"), c.block)
            << c.graph_patch;
        // A node has no messages to inspect, and its observation block is the configuration diff
        // where a topic has message-time TF.
        EXPECT_FALSE(contains(text, "MESSAGE INSPECTION"));
        EXPECT_TRUE(contains(text, "\nCONFIGURATION DIFF · d compares selected node\nNo observation for this selection.\n"));
    }
}

// Live rates and development observations describe the current side. The sample has rates and
// message_tf names the selected topic, yet with the baseline shown neither may appear, and a
// sentence says why the observation is withheld.
TEST(TopicNodeText, BaselineHasNoMeasurementOrObservation) {
    json s = sample();
    s["message_tf"] = {{"topic", "/scan"}};
    const auto app = topic_app(s, "topic:/scan", true);
    const std::string text = topic_node_inspector_text(app);
    EXPECT_TRUE(contains(text, "discovery completeness unknown\n\nMESSAGE INSPECTION"));
    EXPECT_FALSE(contains(text, "LIVE RATE"));
    EXPECT_TRUE(contains(text, "\nDevelopment observations belong to the current selection only.\n\n\nCONNECTIONS"));
}

TEST(TopicNodeText, ObservationAndSourceMapping) {
    json s = sample();
    s["message_tf"] = {{"topic", "/scan"}, {"frames", {"map"}}};
    s["project"]["source_mappings"] = {{"topic:/scan", {{"file", "src/a.py"}}}};
    auto app = topic_app(s, "topic:/scan");
    std::string text = topic_node_inspector_text(app);
    // The members come out in key order, frames before topic, although the session was built with
    // topic first, because the JSON object sorts its keys.
    EXPECT_TRUE(contains(text, "\nSOURCE MAPPING\nfile: src/a.py\n\nMESSAGE-TIME TF · t queries configured target\n"
                               "frames: map\ntopic: /scan\n\n\nCONNECTIONS"));
    // The source_mappings entry from above is still in the session, so this also shows that a
    // mapping on the entity itself takes precedence over the project's table.
    s["entities"][0]["project_mapping"] = "declared in launch";
    app = topic_app(s, "topic:/scan");
    EXPECT_TRUE(contains(topic_node_inspector_text(app), "\nSOURCE MAPPING\ndeclared in launch\n"));
}

// A selection can outlive its entity. The row is made by hand with observation_unavailable set,
// and the text then gives the notice and the row's own evidence in place of connections and
// metadata.
TEST(TopicNodeText, UnavailableSelection) {
    auto app = make_app(sample(), ViewId::Nodes);
    select_row(app, NavRow{"node:/gone", "/gone", json::parse(R"({"observation_unavailable":true})")});
    EXPECT_EQ(topic_node_inspector_text(app),
              "node:/gone\nUnavailable in latest graph capture. Selection retained for comparison.\n"
              "Graph observed: 1767322800 s Unix wall time · discovery completeness unknown\n\n"
              "Prior row evidence: observation unavailable: true\n");
    // The row still names a node, so the inspection block that now appears is chosen by the view
    // and not by the kind of the id. No live rate is shown for an unavailable selection.
    app.view = ViewId::Topics;
    EXPECT_TRUE(contains(topic_node_inspector_text(app),
                         "unknown\n\nMESSAGE INSPECTION · i requests or retries bounded samples and shape\n"
                         "No inspection for this selected topic and capture side.\n\nPrior row evidence: "));
}

TEST(TopicNodeText, ConnectionMarker) {
    json s = sample();
    // A third edge with neither type nor QoS, which must print "unknown" for both. Its direction
    // "sub" puts the topic on the left of the arrow and the node on the right.
    s["current"]["graph"]["edges"].push_back({{"node", "/x"}, {"topic", "/scan"}, {"direction", "sub"}});
    auto app = topic_app(s, "topic:/scan");
    // The index counts from zero while the text counts from one: 1 marks the second connection
    // with › and reads "Connection 2/3".
    app.selected_connection = 1;
    const std::string text = topic_node_inspector_text(app);
    EXPECT_TRUE(contains(text, "\n  /lidar  ──▶  /scan\n  Type"));
    EXPECT_TRUE(contains(text, "\n› /scan  ──▶  /slam\n  Type"));
    EXPECT_TRUE(contains(text, "\n  /scan  ──▶  /x\n  Type: unknown\n  QoS:\nunknown\n"));
    EXPECT_TRUE(contains(text, "Connection 2/3: /scan  ──▶  /slam\n"));
}

// Puts the inspection into the sample session, reads the block for /scan and returns it without
// its heading, so the cases state only what varies. The heading check is an EXPECT because an
// ASSERT cannot be used in a function that returns a value.
std::string inspection_body(const json& inspection, bool baseline = false) {
    json s = sample();
    s["inspection"] = inspection;
    const std::string text = message_inspection_text(topic_app(s, "topic:/scan", baseline));
    const std::string head = "\nMESSAGE INSPECTION · i requests or retries bounded samples and shape\n";
    EXPECT_TRUE(text.starts_with(head));
    return text.substr(head.size());
}

// The sample count is the number of messages held, 4, and not the peek limit of 2. The frame line
// lists distinct string ids in sorted order: odom, map, odom and the number 4 give "map, odom",
// while the number still shows among the sampled values. The provenance part leaves the messages
// out, so they are not printed twice.
TEST(MessageInspectionText, MatchingInspection) {
    const json inspection = json::parse(R"({"entity_id":"topic:/scan","side":"current","status":"sampled",
        "requested_at":1,"started_at":2,"finished_at":3,"graph_observed_at":1767322800,
        "observations":{"peek":{"limit":2,"messages":[{"header":{"frame_id":"odom"}},{"header":{"frame_id":"map"}},
          {"header":{"frame_id":"odom"}},{"header":{"frame_id":4}}]}}})");
    EXPECT_EQ(inspection_body(inspection),
              "Outcome: sampled · sample count: 4 · frame: map, odom\n"
              "Inspection requested: 1 · started: 2 · finished: 3\n"
              "Graph observed: 1767322800 s Unix wall time (separate observation)\nDiscovery completeness: unknown\n"
              "\nSAMPLED VALUES\n•\n  header\n    frame id: odom\n•\n  header\n    frame id: map\n"
              "•\n  header\n    frame id: odom\n•\n  header\n    frame id: 4\n"
              "\nPROVENANCE AND BOUNDS\nentity id: topic:/scan\nfinished at: 3\ngraph observed at: 1767322800\n"
              "observations\n  peek\n    limit: 2\nrequested at: 1\nside: current\nstarted at: 2\nstatus: sampled\n");
}

// An inspection is shown when both its entity and its side match the selection; a missing side
// counts as a mismatch. An empty errors object gives no error heading, though its name stays under
// provenance. A peek that is plain text yields no samples, but is kept as provenance.
TEST(MessageInspectionText, ErrorsAndMismatches) {
    struct Case {
        const char* inspection;
        std::string body;
    };
    const std::string none = "No inspection for this selected topic and capture side.\n";
    // What a matching inspection without times or samples starts with. Its graph time stays
    // unknown even though the sample's capture has one, because the two are separate observations.
    const std::string head = "Outcome: unknown · sample count: 0 · frame: unknown\n"
                             "Inspection requested: unknown · started: unknown · finished: unknown\n"
                             "Graph observed: unknown (not recorded for this inspection) (separate observation)\n"
                             "Discovery completeness: unknown\n";
    // Kept apart from the heading because provenance is in key order, so "collection error" comes
    // before it in one case.
    const std::string ids = "entity id: topic:/scan\n";
    const std::vector<Case> cases = {
        {R"({"entity_id":"topic:/other","side":"current"})", none},
        {R"({"entity_id":"topic:/scan","side":"baseline"})", none},
        {R"({"entity_id":"topic:/scan"})", none},
        {R"({"entity_id":"topic:/scan","side":"current","errors":{}})",
         head + "\nPROVENANCE AND BOUNDS\n" + ids + "errors\nside: current\n"},
        {R"({"entity_id":"topic:/scan","side":"current","errors":["timeout"]})",
         head + "\nINSPECTION ERRORS\n• timeout\n\nPROVENANCE AND BOUNDS\n" + ids + "errors: timeout\nside: current\n"},
        {R"({"entity_id":"topic:/scan","side":"current","collection_error":"crashed","errors":{"peek":"x"}})",
         head + "\nINSPECTION ERRORS\nCollection worker: crashed\npeek: x\n\nPROVENANCE AND BOUNDS\n"
                "collection error: crashed\n" + ids + "errors\n  peek: x\nside: current\n"},
        {R"({"entity_id":"topic:/scan","side":"current","observations":{"peek":"raw"}})",
         head + "\nPROVENANCE AND BOUNDS\n" + ids + "observations\n  peek: raw\nside: current\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(inspection_body(json::parse(c.inspection)), c.body) << c.inspection;
    // The same baseline inspection that is refused above is accepted once the baseline is shown.
    // The first 16 characters are exactly "Outcome: unknown", enough to tell it from the "No
    // inspection" sentence.
    EXPECT_EQ(inspection_body(json::parse(R"({"entity_id":"topic:/scan","side":"baseline"})"), true).substr(0, 16),
              "Outcome: unknown");
}

}  // namespace
}  // namespace qv
