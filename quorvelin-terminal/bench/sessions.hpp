/*
 * Builds synthetic session documents as JSON text whose content depends only on the arguments and
 * loop indices, so two runs measure the same bytes. Most builders fill arrays of entities, edges
 * or findings, move them into one document and dump it; session_at_the_bound() writes its text by
 * hand because it must hit an exact size. Edges, rates and findings refer to entities by name, so
 * the name patterns and the modulus used for each reference have to match the loops that create
 * the entities. launch_session() and findings_session() start from base_document() and add their
 * own section to it.
 */
#pragma once
// Generated sessions that more than one benchmark program loads.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

namespace qv::bench {

// 10,000 topics and 2,000 nodes (each with a 1,000-character note), 20,000 graph edges
// with QoS and 1,000 TF frames: about 20 MiB; with `rates`, a measured and an expected rate
// for every topic besides (as a live capture has them).
inline std::string topics_and_nodes_session(bool rates = false) {
    using json = nlohmann::json;
    json doc;
    doc["schema"] = "quorvelin.terminal-session/1";
    json entities = json::array();
    // With 12,000 entities carrying it, this note accounts for 12 MB of the result, so its length
    // largely sets the session's size.
    const std::string note(1000, 'n');
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "/robot/sensors/topic_" + std::to_string(i);
        entities.push_back({{"id", "topic:" + name},
                            {"kind", "topic"},
                            {"name", name},
                            {"details", {{"publisher_count", 1}, {"subscriber_count", 1}, {"type", "sensor_msgs/msg/LaserScan"}}},
                            {"project_mapping", {{"package", "robot_sensors"}, {"path", "/ws/src/robot_sensors/launch/sensors.launch.py"}}},
                            {"note", note}});
    }
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "/robot/node_" + std::to_string(i);
        entities.push_back({{"id", "node:" + name},
                            {"kind", "node"},
                            {"name", name},
                            {"details", {{"listed", true}, {"namespace", "/robot"}}},
                            {"note", note}});
    }
    // Moved rather than copied, as the array holds every entity and its note.
    doc["entities"] = std::move(entities);
    json edges = json::array();
    for (int i = 0; i < 20000; ++i) {
        // Node and topic indices wrap within the entities made above, so each edge has both ends.
        // Each node gets ten edges and each topic two. Because 10,000 is a multiple of 2,000 and
        // even, edge 10007 repeats edge 7: node_7, topic_7, "sub".
        edges.push_back({{"node", "/robot/node_" + std::to_string(i % 2000)},
                         {"topic", "/robot/sensors/topic_" + std::to_string(i % 10000)},
                         {"direction", i % 2 == 0 ? "pub" : "sub"},
                         {"type", "sensor_msgs/msg/LaserScan"},
                         {"qos", {{"reliability", "best_effort"}, {"durability", "volatile"}, {"depth", 10},
                                  {"history", "keep_last"}, {"liveliness", "automatic"}, {"deadline_s", 0.1}}}});
    }
    json frames = json::array();
    json tf_edges = json::array();
    for (int i = 0; i < 1000; ++i) {
        frames.push_back("frame_" + std::to_string(i));
        // Frame 0 is the root and gets no edge. Every other frame hangs under (i - 1) / 3, which
        // gives up to three children each: frames 1 to 3 go under 0, 4 to 6 under 1, and 999 under
        // 332. A parent's index is lower than its child's, so the 999 edges form one tree without
        // cycles.
        if (i > 0) {
            tf_edges.push_back({{"parent", "frame_" + std::to_string((i - 1) / 3)},
                                {"child", "frame_" + std::to_string(i)},
                                {"rate_hz", 20.0},
                                {"static", i % 2 == 0}});
        }
    }
    doc["current"] = {{"graph", {{"generated_at", 1767322800}, {"edges", std::move(edges)}}},
                      {"tf", {{"frames", std::move(frames)}, {"edges", std::move(tf_edges)}}}};
    // Has to follow the assignment to "current" above, which would replace a "rates" member set
    // earlier.
    if (rates) {
        json measured = json::object(), expected = json::object();
        for (int i = 0; i < 10000; ++i) {
            const std::string name = "/robot/sensors/topic_" + std::to_string(i);
            // Rates run from 10 to 16 Hz against an expected 8 to 12, so both outcomes occur:
            // topics with i % 7 of 0, 1 or 2 are in range, and those with 3 to 6 are too fast.
            measured[name] = {{"status", "measured"}, {"mean_rate_hz", 10.0 + i % 7}, {"count", 50}, {"duration_s", 5.0}};
            expected[name] = {{"min_hz", 8}, {"max_hz", 12}};
        }
        doc["current"]["rates"] = {{"window_s", 5}, {"topics", std::move(measured)}, {"expected", std::move(expected)}};
    }
    return doc.dump();
}

// `count` topics whose names hold a zero-width space ("/robot/t\u200b00042"), each with a
// measured rate, as a capture of names written with hidden characters has them.
inline std::string hidden_name_rates_session(int count) {
    using json = nlohmann::json;
    json doc;
    doc["schema"] = "quorvelin.terminal-session/1";
    json entities = json::array();
    json measured = json::object();
    for (int i = 0; i < count; ++i) {
        std::string digits = std::to_string(i);
        // Pads to five digits: "42" gets 5 - 2 = 3 zeros and becomes "00042". The min keeps the
        // unsigned subtraction from wrapping once an index has more than five digits, and such an
        // index is left unpadded.
        digits.insert(0, 5 - std::min<std::size_t>(digits.size(), 5), '0');
        // The three escaped bytes are the zero-width space in UTF-8. The same string serves as
        // entity name and as key in the rates, so both sides carry the hidden character and still
        // match.
        const std::string name = "/robot/t\xE2\x80\x8B" + digits;
        entities.push_back({{"id", "topic:" + name},
                            {"kind", "topic"},
                            {"name", name},
                            {"details", {{"publisher_count", 1}, {"subscriber_count", 1}}}});
        measured[name] = {{"status", "measured"}, {"mean_rate_hz", 10.0 + i % 7}, {"count", 50}, {"duration_s", 5.0}};
    }
    doc["entities"] = std::move(entities);
    doc["current"] = {{"graph", {{"edges", json::array()}}}, {"rates", {{"window_s", 5}, {"topics", std::move(measured)}}}};
    return doc.dump();
}

// 100 plain topics and one whose name is 8 MB of mixed-case text: its display form and its
// match form are made from the first 200,000 characters of a text far longer. `plain`: the
// same session with that name one segment long, the shape without the length.
inline std::string long_name_session(bool plain = false) {
    using json = nlohmann::json;
    json doc;
    doc["schema"] = "quorvelin.terminal-session/1";
    json entities = json::array();
    std::string long_name = "/Long/";
    // The body runs before the test, so `plain` stops after one segment. A segment is 9 bytes but
    // 8 characters, because its second letter takes two bytes in UTF-8; byte and character offsets
    // therefore drift apart along the name. The long form ends with the first segment that reaches
    // 8,388,608 bytes, at 8,388,609.
    do long_name += "S\xC3\xABgment_";
    while (!plain && long_name.size() < (8u << 20));
    for (int i = 0; i < 101; ++i) {
        // Index 50 is replaced rather than added, which leaves 100 plain topics with the long one
        // in the middle of the list.
        const std::string name = i == 50 ? long_name : "/robot/topic_" + std::to_string(i);
        // The name is stored in both "id" and "name", so the long form of the document is about
        // twice the name's size.
        entities.push_back({{"id", "topic:" + name},
                            {"kind", "topic"},
                            {"name", name},
                            {"details", {{"publisher_count", 1}, {"subscriber_count", 1}}}});
    }
    doc["entities"] = std::move(entities);
    doc["current"] = {{"graph", {{"edges", json::array()}}}};
    return doc.dump();
}

// 50,000 topics and 50,000 nodes with their details and 50,000 edges: about 20 MB.
inline std::string wide_graph_session() {
    using json = nlohmann::json;
    json doc;
    doc["schema"] = "quorvelin.terminal-session/1";
    json entities = json::array();
    json edges = json::array();
    for (int i = 0; i < 50000; ++i) {
        // Integer division puts 50 topics and 50 nodes under each of 1,000 robots: index 125 gives
        // /fleet/robot_2/topic_125 and /fleet/robot_2/node_125. The index stays in the last
        // segment, so names are unique across robots too.
        const std::string topic = "/fleet/robot_" + std::to_string(i / 50) + "/topic_" + std::to_string(i);
        const std::string node = "/fleet/robot_" + std::to_string(i / 50) + "/node_" + std::to_string(i);
        entities.push_back({{"id", "topic:" + topic}, {"kind", "topic"}, {"name", topic},
                            {"details", {{"publisher_count", 1}, {"subscriber_count", 1}, {"type", "std_msgs/msg/String"}}}});
        entities.push_back({{"id", "node:" + node}, {"kind", "node"}, {"name", node},
                            {"details", {{"listed", true}, {"namespace", "/fleet/robot_" + std::to_string(i / 50)}}}});
        // Each node publishes to the topic of its own index, so no entity has more than one edge.
        edges.push_back({{"node", node}, {"topic", topic}, {"direction", "pub"}, {"type", "std_msgs/msg/String"}});
    }
    doc["entities"] = std::move(entities);
    doc["current"] = {{"graph", {{"generated_at", 1767322800}, {"edges", std::move(edges)}}}};
    return doc.dump();
}

// Topics and nodes, half each, as many as fill 32 MiB, padded to exactly 33,554,432 bytes
// with spaces: a session at the size bound.
inline std::string session_at_the_bound() {
    // Leaves the object and the entities array open; the loop appends entities and the two
    // brackets are added after it.
    std::string out = R"({"schema":"quorvelin.terminal-session/1","entities":[)";
    const std::size_t bound = 33554432;
    for (std::size_t i = 0;; ++i) {
        const std::string kind = i % 2 == 0 ? "topic" : "node";
        // Starting at 1,000,000 keeps the number at seven digits, so the names have equal length
        // and two entities differ in size only through their kind and the leading comma.
        const std::string name = "/e_" + std::to_string(1000000 + i);
        std::string entity = (i ? "," : "") + std::string(R"({"id":")") + kind + ":" + name + R"(","kind":")" + kind +
                             R"(","name":")" + name + R"(","details":{"publisher_count":1,"subscriber_count":1}})";
        // The loop's only exit. The 2 reserves room for the closing "]}", so the finished text is
        // never longer than the bound and the resize below can only pad, not cut off the end.
        if (out.size() + entity.size() + 2 > bound) break;
        out += entity;
    }
    out += "]}";
    // Whitespace after the closing brace is valid JSON, so the padded text still parses.
    out.resize(bound, ' ');
    return out;
}

// The 2,000 topics, 500 nodes and 4,000 graph edges of a live capture that the two below add to.
inline nlohmann::json base_document() {
    using json = nlohmann::json;
    json doc;
    doc["schema"] = "quorvelin.terminal-session/1";
    doc["mode"] = "live";
    json entities = json::array();
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "/robot/topic_" + std::to_string(i);
        // The subscriber count cycles through 0, 1 and 2, so about a third of the topics claim no
        // subscriber. It is set apart from the edges below and need not agree with them.
        entities.push_back({{"id", "topic:" + name}, {"kind", "topic"}, {"name", name},
                            {"details", {{"publisher_count", 1}, {"subscriber_count", i % 3}}}});
    }
    for (int i = 0; i < 500; ++i) {
        const std::string name = "/robot/node_" + std::to_string(i);
        entities.push_back({{"id", "node:" + name}, {"kind", "node"}, {"name", name}, {"details", {{"listed", true}}}});
    }
    doc["entities"] = std::move(entities);
    json edges = json::array();
    for (int i = 0; i < 4000; ++i) {
        // Each node has eight edges and each topic two. Edge i + 2000 repeats edge i, direction
        // included, since 2,000 is even and a multiple of 500.
        edges.push_back({{"node", "/robot/node_" + std::to_string(i % 500)},
                         {"topic", "/robot/topic_" + std::to_string(i % 2000)},
                         {"direction", i % 2 == 0 ? "pub" : "sub"}});
    }
    doc["current"] = {{"label", "large capture"}, {"graph", {{"edges", std::move(edges)}}}};
    doc["runtime"] = {{"status", "Capture ready"}, {"updated_at", "2026-01-02T03:04:05Z"},
                      {"distribution", "demo"}, {"domain_id", 0}};
    return doc;
}

// 10,000 launch processes that each failed once and 10,000 child-failure log lines (half of
// them name a listed process), about 2.7 MB.
inline std::string launch_session() {
    using json = nlohmann::json;
    json doc = base_document();
    json processes = json::array();
    json children = json::array();
    for (int i = 0; i < 10000; ++i) {
        const int pid = 10000 + i;
        // The counters agree with one another: one failure, recorded for attempt 1, with the
        // process now on attempt 2. json::array is spelled out so that the single failure becomes
        // a list with one object in it.
        processes.push_back({{"name", "worker_" + std::to_string(i)},
                             {"state", i % 3 == 0 ? "finished" : "running"},
                             {"attempt", 2},
                             {"failure_count", 1},
                             {"exit_code", 1},
                             {"failures", json::array({{{"pid", pid}, {"exit_code", 1}, {"attempt", 1}}})}});
        // Half name a listed process (and are left to its problem), half a child of its own.
        const int named = i % 2 == 0 ? pid : 900000 + i;
        // Worker 4 yields "[worker_4-1] [pid 10004, 12.5] ...", which is the pid in its process
        // entry; worker 5 yields pid 900005. Listed pids run from 10000 to 19999, so an odd
        // worker's line can't match one by accident.
        children.push_back({{"text", "[worker_" + std::to_string(i) + "-1] [pid " + std::to_string(named) +
                                         ", 12.5] process has died [exit code 1]"}});
    }
    // Adds "launch" beside the runtime members that base_document() set. The text of first_error
    // is the same as the child line of worker 1, so one failure appears in both places.
    doc["runtime"]["launch"] = {
        {"state", "failed"},
        {"returncode", 1},
        {"log", "/ws/launch.log"},
        {"processes", {{"observed", "launch log"}, {"processes", std::move(processes)}}},
        {"log_summary",
         {{"first_error", {{"text", "[worker_1-1] [pid 900001, 12.5] process has died [exit code 1]"}}},
          {"child_failures", std::move(children)}}}};
    return doc.dump();
}

// 40,000 problem findings, about 23 MB.
inline std::string findings_session() {
    using json = nlohmann::json;
    json doc = base_document();
    static const char* const kSeverities[] = {"error", "warning", "unknown", "info"};
    json findings = json::array();
    for (int i = 0; i < 40000; ++i) {
        const std::string topic = "/robot/topic_" + std::to_string(i % 2000);
        // Each topic gets 20 findings, and the index at the end of the id keeps those apart. As
        // 2,000 is a multiple of 4, a topic keeps one severity throughout: topic_6 is "unknown" in
        // all of its findings. The subscriber is the node after the publisher, wrapping from
        // node_499 to node_0.
        findings.push_back(
            {{"id", "problem:qos:" + topic + ":" + std::to_string(i)},
             {"severity", kSeverities[i % 4]},
             {"title", "QoS mismatch on " + topic + " between /robot/node_" + std::to_string(i % 500)},
             {"detector", "qos"},
             {"target", "topic:" + topic},
             {"verify", "ros2 topic info --verbose " + topic},
             {"detail",
              {{"publisher", "/robot/node_" + std::to_string(i % 500)},
               {"subscriber", "/robot/node_" + std::to_string((i + 1) % 500)},
               {"publisher_profile", {{"durability", "volatile"}, {"reliability", "best_effort"}}},
               {"subscriber_profile", {{"durability", "volatile"}, {"reliability", "reliable"}}},
               {"policies", json::array({{{"policy", "reliability"}}})},
               {"unresolved_policies", json::array()}}},
             {"fix", "Make the subscriber best_effort."}});
    }
    doc["problems"] = {{"status", "complete"}, {"findings", std::move(findings)}};
    return doc.dump();
}

}  // namespace qv::bench
