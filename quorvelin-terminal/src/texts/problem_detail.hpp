#pragma once
// The inspector text of one selected problem.
#include <string>

#include "model/json_util.hpp"

namespace qv {

std::string problem_detail_text(const json& problem);

}  // namespace qv
