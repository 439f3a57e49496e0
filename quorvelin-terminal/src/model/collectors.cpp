/*
 * Turns JSON arrays into owned lists of strings. Most collectors pass a small lambda to one shared
 * loop and let it append or skip for each element, while the two edge collectors filter a vector
 * of edges by direction. Nothing is kept between calls, and results follow input order except for
 * the message frame ids, which are sorted.
 */
#include "model/collectors.hpp"

#include <algorithm>

#include "model/sanitize.hpp"
#include "model/value_text.hpp"

namespace qv {

namespace {

template <class Fn>
std::vector<std::string> collect(const json& array, Fn&& element) {
    std::vector<std::string> out;
    if (!array.is_array()) return out;
    for (const auto& e : array) element(e, out);
    return out;
}

// An edge whose direction is missing or not a string is skipped. A matching edge always adds one
// entry, even without a node, as value_text is then handed a null pointer.
std::vector<std::string> nodes_with_direction(const std::vector<json>& edges, std::string_view direction) {
    std::vector<std::string> out;
    for (const auto& e : edges) {
        const std::string* d = json_string_member(e, "direction");
        if (d && *d == direction) out.push_back(value_text(json_member(e, "node")));
    }
    return out;
}

}  // namespace

std::vector<std::string> collect_publisher_nodes(const std::vector<json>& edges) {
    return nodes_with_direction(edges, "pub");
}

std::vector<std::string> collect_subscriber_nodes(const std::vector<json>& edges) {
    return nodes_with_direction(edges, "sub");
}

std::vector<std::string> collect_multi_parent_frames(const json& frames) {
    return collect(frames, [](const json& e, auto& out) {
        // An element without a frame name adds nothing, so the list can be shorter than the array.
        if (auto name = frame_name_of(e)) out.push_back(std::move(*name));
    });
}

std::vector<std::string> collect_skipped_checks(const json& skipped) {
    return collect(skipped, [](const json& e, auto& out) {
        out.push_back(value_text(json_member(e, "detector")) + " (" + value_text(json_member(e, "reason")) + ")");
    });
}

std::vector<std::string> collect_policy_texts(const json& policies) {
    return collect(policies, [](const json& e, auto& out) { out.push_back(value_text(json_member(e, "policy"))); });
}

std::vector<std::string> collect_lowercase_statuses(const json& runs) {
    return collect(runs, [](const json& e, auto& out) {
        out.push_back(ascii_lowercase(value_text(json_member(e, "status"))));
    });
}

std::vector<std::string> message_frame_ids(const json& messages) {
    auto ids = collect(messages, [](const json& e, auto& out) {
        if (const std::string* id = json_string(json_path(e, {"header", "frame_id"}))) out.push_back(*id);
    });
    // Sorting must come first because std::unique drops only adjacent repeats: odom, map, odom
    // becomes map, odom, odom and then map, odom.
    std::stable_sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace qv
