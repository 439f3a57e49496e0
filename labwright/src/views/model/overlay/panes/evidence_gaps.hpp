// The Evidence gaps pane: what a retained result declares and what it leaves unproven.
// It never infers acceptance from absent data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/display_text.hpp"

namespace lw {

using Json = nlohmann::ordered_json;

std::vector<Shown> evidence_gap_lines(const std::optional<Json>& result);

}  // namespace lw
