#pragma once
// The TF view's frame tree: one navigator row per frame, indented by depth.
#include <set>
#include <string>
#include <vector>

#include "model/json_util.hpp"
#include "model/nav_row.hpp"

namespace qv {

inline constexpr std::string_view kPublisherAttribution =
    "topic-level candidates only; not verified transform ownership";

// Start points of the tree walk: the roots (names nobody lists as child) in name order,
// then every name in name order, so that frames lying only on a cycle are still placed.
std::vector<std::string> collect_frame_names(const std::set<std::string>& names,
                                             const std::set<std::string>& children);

// Rows of a capture's "tf" value: id "frame:{name}" with the name as written, label indent +
// branch mark + the name's display form, data {"edges": [...], "frame": name,
// "publisher_attribution": ...}.
std::vector<NavRow> build_tf_tree(const json& tf);

}  // namespace qv
