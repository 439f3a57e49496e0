#pragma once
// Lists gathered from session arrays: each walks its input once, in order, and owns its
// result. A member that is absent or no array gives an empty list.
#include <string>
#include <vector>

#include "model/json_util.hpp"

namespace qv {

// value_text of "node" of the edges whose "direction" is exactly "pub" / "sub".
std::vector<std::string> collect_publisher_nodes(const std::vector<json>& edges);
std::vector<std::string> collect_subscriber_nodes(const std::vector<json>& edges);
// The frame names of a "multi_parent_frames" array (strings, or objects with a string "frame"),
// as written.
std::vector<std::string> collect_multi_parent_frames(const json& frames);
// "{detector} ({reason})" of each skipped check.
std::vector<std::string> collect_skipped_checks(const json& skipped);
// value_text of each element's "policy".
std::vector<std::string> collect_policy_texts(const json& policies);
// value_text of each run's "status" with A to Z lower-cased.
std::vector<std::string> collect_lowercase_statuses(const json& runs);
// The distinct "header"."frame_id" strings of the messages, in byte order.
std::vector<std::string> message_frame_ids(const json& messages);

}  // namespace qv
