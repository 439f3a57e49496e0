#pragma once
// Generated sessions that more than one benchmark program loads.
#include <string>

#include <nlohmann/json.hpp>

namespace qv::bench {

// 10,000 topics and 2,000 nodes (each with a 1,000-character note), 20,000 graph edges
// with QoS and 1,000 TF frames: about 20 MiB.
inline std::string topics_and_nodes_session() {
    using json = nlohmann::json;
    json doc;
    doc["schema"] = "quorvelin.terminal-session/1";
    json entities = json::array();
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
    doc["entities"] = std::move(entities);
    json edges = json::array();
    for (int i = 0; i < 20000; ++i) {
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
        if (i > 0) {
            tf_edges.push_back({{"parent", "frame_" + std::to_string((i - 1) / 3)},
                                {"child", "frame_" + std::to_string(i)},
                                {"rate_hz", 20.0},
                                {"static", i % 2 == 0}});
        }
    }
    doc["current"] = {{"graph", {{"generated_at", 1767322800}, {"edges", std::move(edges)}}},
                      {"tf", {{"frames", std::move(frames)}, {"edges", std::move(tf_edges)}}}};
    return doc.dump();
}

}  // namespace qv::bench
