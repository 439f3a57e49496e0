/*
 * Turns a capture's transform edges into indented navigator rows. Listed frame names and both ends
 * of each edge go into one name set, beside a child map and a list of edges per frame. A
 * depth-first walk on an explicit stack, started from the names collect_frame_names returns, then
 * gives each distinct name one row, even when it has several parents or lies on a cycle.
 */
#include "model/tf_tree.hpp"

#include <map>
#include <utility>

#include "model/value_text.hpp"

namespace qv {

std::vector<std::string> collect_frame_names(const std::set<std::string>& names,
                                             const std::set<std::string>& children) {
    std::vector<std::string> out;
    out.reserve(names.size() * 2);
    for (const auto& n : names) {
        if (!children.contains(n)) out.push_back(n);
    }
    // A root thus comes twice in the result; build_tf_tree skips the second, as the frame is
    // listed by then.
    out.insert(out.end(), names.begin(), names.end());
    return out;
}

std::vector<NavRow> build_tf_tree(const json& tf) {
    std::set<std::string> names;
    std::map<std::string, std::set<std::string>, std::less<>> children_of;
    std::set<std::string> children;
    std::map<std::string, json, std::less<>> edges_of;  // frame -> array of its edges

    if (const json* frames = json_member(tf, "frames"); frames && frames->is_array()) {
        for (const auto& f : *frames) names.insert(id_text(&f));
    }
    const json* edges = json_member(tf, "edges");
    if (edges && !edges->is_array()) edges = nullptr;
    if (edges) {
        for (const auto& edge : *edges) {
            // A missing parent or child reads as "unknown", so such edges meet at a frame of that
            // name.
            std::string parent = id_text(json_member(edge, "parent"));
            std::string child = id_text(json_member(edge, "child"));
            names.insert(parent);
            names.insert(child);
            children_of[parent].insert(child);
            children.insert(child);
            auto push = [&](const std::string& frame) {
                json& list = edges_of[frame];
                if (!list.is_array()) list = json::array();
                list.push_back(edge);
            };
            push(parent);
            push(child);
        }
    }

    std::vector<NavRow> rows;
    rows.reserve(names.size());
    std::set<std::string, std::less<>> listed;
    std::vector<std::pair<std::string, std::size_t>> stack;
    for (const auto& start : collect_frame_names(names, children)) {
        if (listed.contains(start)) continue;
        stack.emplace_back(start, 0);
        while (!stack.empty()) {
            auto [name, depth] = std::move(stack.back());
            stack.pop_back();
            // A name can wait on the stack more than once, so it is marked when popped. With edges
            // A-B, A-C and B-C, C is placed under B at depth 2, and the entry A pushed for it is
            // dropped here.
            if (!listed.insert(name).second) continue;

            json frame_edges = json::array();
            // The list can be moved out because a name passes the check above only once.
            if (auto it = edges_of.find(name); it != edges_of.end()) frame_edges = std::move(it->second);

            std::string label(2 * std::min<std::size_t>(depth, 16), ' ');
            if (depth > 0) label += "\xE2\x94\x94\xE2\x94\x80 ";  // └─
            label += string_value_text(name);
            NavRow row(row_id(RowKind::Frame, name), std::move(label));
            row.data = json::object();
            row.data["edges"] = std::move(frame_edges);
            row.data["frame"] = name;
            row.data["publisher_attribution"] = kPublisherAttribution;
            rows.push_back(std::move(row));

            if (auto it = children_of.find(name); it != children_of.end()) {
                // Pushed in reverse, since the stack pops the last entry first and siblings should
                // appear in name order.
                for (auto c = it->second.rbegin(); c != it->second.rend(); ++c) {
                    if (!listed.contains(*c)) stack.emplace_back(*c, depth + 1);
                }
            }
        }
    }
    return rows;
}

}  // namespace qv
