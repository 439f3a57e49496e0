// Small pieces shared by the writers of the cache records.
#pragma once

#include <optional>
#include <string>

#include "protocol/json_reader.hpp"

namespace lw {

// Absent members are written as null, never left out.
inline Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace lw
