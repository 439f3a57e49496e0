#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace qv {

// One navigator row: typed id ("topic:/scan", "frame:map", ...), label, and a copy of the
// session value the row stands for.
struct NavRow {
    std::string id;
    std::string label;
    nlohmann::json data;
};

}  // namespace qv
